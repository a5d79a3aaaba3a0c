// The two-asset Black-Scholes model BS2D: two correlated assets, each with
// constant volatility and a continuous dividend yield, and a constant
// interest rate.
#ifndef QUORVEL_MOD_BS2D_BS2D_H
#define QUORVEL_MOD_BS2D_BS2D_H

#include <cmath>

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Bs2dParam {
  // These positions index both bs2d_model_params and the VAR array that bs2d_model_inputs reads,
  // so a new parameter needs its place in the enum and the list together.
  BS2D_CURRENT_DATE = 0,
  BS2D_SPOT1 = 1,
  BS2D_TREND1 = 2,
  BS2D_VOLATILITY1 = 3,
  BS2D_DIVIDEND1 = 4,
  BS2D_SPOT2 = 5,
  BS2D_TREND2 = 6,
  BS2D_VOLATILITY2 = 7,
  BS2D_DIVIDEND2 = 8,
  BS2D_CORRELATION = 9,
  BS2D_INTEREST = 10,
  BS2D_NVAR = 11
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList bs2d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot 1", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Trend 1", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Volatility 1", QUORVEL_NONNEGTYPE, 0.2),
                  quorvel_real_var("Annual Dividend Rate 1", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Spot 2", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Trend 2", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Volatility 2", QUORVEL_NONNEGTYPE, 0.2),
                  quorvel_real_var("Annual Dividend Rate 2", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Correlation", QUORVEL_PLUSMINUSONETYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 5.0)});
// Compares the counts only: an entry added to just one side stops the build here, while two
// swapped entries still pass this line.
static_assert(bs2d_model_params.n == BS2D_NVAR);
// Each accessor ties a position to a value type and a label; the label repeats the list's text and
// is to be kept equal to it.
inline constexpr auto kBs2dCurrentDate =
    quorvel_param<double>(bs2d_model_params, BS2D_CURRENT_DATE, "Current Date");
inline constexpr auto kBs2dSpot1 = quorvel_param<double>(bs2d_model_params, BS2D_SPOT1, "Spot 1");
inline constexpr auto kBs2dTrend1 =
    quorvel_param<double>(bs2d_model_params, BS2D_TREND1, "Trend 1");
inline constexpr auto kBs2dVolatility1 =
    quorvel_param<double>(bs2d_model_params, BS2D_VOLATILITY1, "Volatility 1");
inline constexpr auto kBs2dDividend1 =
    quorvel_param<double>(bs2d_model_params, BS2D_DIVIDEND1, "Annual Dividend Rate 1");
inline constexpr auto kBs2dSpot2 = quorvel_param<double>(bs2d_model_params, BS2D_SPOT2, "Spot 2");
inline constexpr auto kBs2dTrend2 =
    quorvel_param<double>(bs2d_model_params, BS2D_TREND2, "Trend 2");
inline constexpr auto kBs2dVolatility2 =
    quorvel_param<double>(bs2d_model_params, BS2D_VOLATILITY2, "Volatility 2");
inline constexpr auto kBs2dDividend2 =
    quorvel_param<double>(bs2d_model_params, BS2D_DIVIDEND2, "Annual Dividend Rate 2");
inline constexpr auto kBs2dCorrelation =
    quorvel_param<double>(bs2d_model_params, BS2D_CORRELATION, "Correlation");
inline constexpr auto kBs2dInterest =
    quorvel_param<double>(bs2d_model_params, BS2D_INTEREST, "Annual Interest Rate");

// The model's inputs as the pricing methods use them: spots, volatilities,
// correlation, continuous rates r = ln(1 + R/100), q_k = ln(1 + D_k/100),
// real-world trends and the current date.
struct Bs2dModelInputs {
  // mu1 and mu2 are the trends entered for the model, not the risk-neutral drifts that the product
  // tree computes under the same names from r, q1 and q2.
  double S1, S2, sigma1, sigma2, rho, r, q1, q2, mu1, mu2, t0;
};

// Mod is the parameter array itself, not a Model; the cast is unchecked, so the caller must pass
// VAR entries laid out in Bs2dParam order.
inline Bs2dModelInputs bs2d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Bs2dModelInputs in;
  in.S1 = kBs2dSpot1(mod);
  in.S2 = kBs2dSpot2(mod);
  in.sigma1 = kBs2dVolatility1(mod);
  in.sigma2 = kBs2dVolatility2(mod);
  in.rho = kBs2dCorrelation(mod);
  // An entry of 5 gives r = ln 1.05 = 0.04879, so that exp(-r) = 1/1.05 over one year. The entry
  // must be above -100 for the logarithm to be finite; the same holds for both dividend rates.
  in.r = std::log(1.0 + kBs2dInterest(mod) / 100.0);
  in.q1 = std::log(1.0 + kBs2dDividend1(mod) / 100.0);
  in.q2 = std::log(1.0 + kBs2dDividend2(mod) / 100.0);
  // Trends are copied as entered, without the percent conversion applied to the rates.
  in.mu1 = kBs2dTrend1(mod);
  in.mu2 = kBs2dTrend2(mod);
  in.t0 = kBs2dCurrentDate(mod);
  return in;
}

int BS2D_Init(Model *m);
extern Model BS2D_model;

#endif
