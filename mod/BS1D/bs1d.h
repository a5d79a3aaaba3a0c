// The one-dimensional Black-Scholes model BS1D: one asset with constant
// volatility, a continuous dividend yield and a constant interest rate.
#ifndef QUORVEL_MOD_BS1D_BS1D_H
#define QUORVEL_MOD_BS1D_BS1D_H

#include <cmath>

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Bs1dParam {
  BS1D_CURRENT_DATE = 0,
  BS1D_SPOT = 1,
  BS1D_TREND = 2,
  BS1D_VOLATILITY = 3,
  BS1D_DIVIDEND = 4,
  BS1D_INTEREST = 5,
  BS1D_NVAR = 6
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList bs1d_model_params = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
     quorvel_real_var("Trend", QUORVEL_REALTYPE, 0.0),
     quorvel_real_var("Volatility", QUORVEL_POSITIVETYPE, 0.2),  // a zero volatility has no tree
     quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
     quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0)});
static_assert(bs1d_model_params.n == BS1D_NVAR);
inline constexpr auto kBs1dCurrentDate =
    quorvel_param<double>(bs1d_model_params, BS1D_CURRENT_DATE, "Current Date");
inline constexpr auto kBs1dSpot = quorvel_param<double>(bs1d_model_params, BS1D_SPOT, "Spot");
inline constexpr auto kBs1dTrend = quorvel_param<double>(bs1d_model_params, BS1D_TREND, "Trend");
inline constexpr auto kBs1dVolatility =
    quorvel_param<double>(bs1d_model_params, BS1D_VOLATILITY, "Volatility");
inline constexpr auto kBs1dDividend =
    quorvel_param<double>(bs1d_model_params, BS1D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kBs1dInterest =
    quorvel_param<double>(bs1d_model_params, BS1D_INTEREST, "Annual Interest Rate");

// The model's inputs as the pricing methods use them: spot, volatility,
// continuous rates r = ln(1 + R/100) and q = ln(1 + D/100), current date.
struct Bs1dModelInputs {
  double S, sigma, r, q, t0;
};

inline Bs1dModelInputs bs1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Bs1dModelInputs in;
  in.S = kBs1dSpot(mod);
  in.sigma = kBs1dVolatility(mod);
  in.r = std::log(1.0 + kBs1dInterest(mod) / 100.0);
  in.q = std::log(1.0 + kBs1dDividend(mod) / 100.0);
  in.t0 = kBs1dCurrentDate(mod);
  return in;
}

// The eight Monte Carlo results: the price and delta estimates, their
// standard errors, and the bounds z standard errors either side.
inline void bs1d_mc_store_results(VAR *res, double price, double delta, double err_price,
                                  double err_delta, double z) {
  kResPrice(res) = price;
  kResDelta(res) = delta;
  kResErrorPrice(res) = err_price;
  kResErrorDelta(res) = err_delta;
  kResInfPrice(res) = price - z * err_price;
  kResSupPrice(res) = price + z * err_price;
  kResInfDelta(res) = delta - z * err_delta;
  kResSupDelta(res) = delta + z * err_delta;
}

int BS1D_Init(Model *m);
extern Model BS1D_model;

#endif
