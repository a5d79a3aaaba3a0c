// The Merton jump-diffusion model MER1D: the log-price moves by a Brownian
// part of volatility sigma and by jumps arriving at rate lambda whose sizes
// are normal with mean m and variance v. Under the pricing measure the
// log-price drift is r - d - sigma^2/2 - lambda k, k = exp(m + v/2) - 1.
#ifndef QUORVEL_MOD_MER1D_MER1D_H
#define QUORVEL_MOD_MER1D_MER1D_H

#include <cmath>

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Mer1dParam {
  MER1D_CURRENT_DATE = 0,
  MER1D_SPOT = 1,
  MER1D_TREND = 2,
  MER1D_VOLATILITY = 3,
  MER1D_DIVIDEND = 4,
  MER1D_INTEREST = 5,
  MER1D_LAMBDA = 6,
  MER1D_JUMP_MEAN = 7,
  MER1D_JUMP_VARIANCE = 8,
  MER1D_NVAR = 9
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList mer1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Trend", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Volatility", QUORVEL_NONNEGTYPE, 0.2),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Lambda", QUORVEL_NONNEGTYPE, 0.1),
                  quorvel_real_var("Mean of Jumps", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Variance of Jumps", QUORVEL_NONNEGTYPE, 0.16)});
static_assert(mer1d_model_params.n == MER1D_NVAR);
inline constexpr auto kMer1dCurrentDate =
    quorvel_param<double>(mer1d_model_params, MER1D_CURRENT_DATE, "Current Date");
inline constexpr auto kMer1dSpot = quorvel_param<double>(mer1d_model_params, MER1D_SPOT, "Spot");
inline constexpr auto kMer1dTrend = quorvel_param<double>(mer1d_model_params, MER1D_TREND, "Trend");
inline constexpr auto kMer1dVolatility =
    quorvel_param<double>(mer1d_model_params, MER1D_VOLATILITY, "Volatility");
inline constexpr auto kMer1dDividend =
    quorvel_param<double>(mer1d_model_params, MER1D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kMer1dInterest =
    quorvel_param<double>(mer1d_model_params, MER1D_INTEREST, "Annual Interest Rate");
inline constexpr auto kMer1dLambda =
    quorvel_param<double>(mer1d_model_params, MER1D_LAMBDA, "Lambda");
inline constexpr auto kMer1dJumpMean =
    quorvel_param<double>(mer1d_model_params, MER1D_JUMP_MEAN, "Mean of Jumps");
inline constexpr auto kMer1dJumpVariance =
    quorvel_param<double>(mer1d_model_params, MER1D_JUMP_VARIANCE, "Variance of Jumps");

// The model's inputs as the pricing methods use them: spot, volatility,
// continuous rates r = ln(1 + R/100) and d = ln(1 + D/100), jump intensity,
// mean and variance of the log jump size, current date.
struct Mer1dModelInputs {
  double S, sigma, r, d, lambda, m, v, t0;
};

inline Mer1dModelInputs mer1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Mer1dModelInputs in;
  in.S = kMer1dSpot(mod);
  in.sigma = kMer1dVolatility(mod);
  in.r = std::log(1.0 + kMer1dInterest(mod) / 100.0);
  in.d = std::log(1.0 + kMer1dDividend(mod) / 100.0);
  in.lambda = kMer1dLambda(mod);
  in.m = kMer1dJumpMean(mod);
  in.v = kMer1dJumpVariance(mod);
  in.t0 = kMer1dCurrentDate(mod);
  return in;
}

int MER1D_Init(Model *m);
extern Model MER1D_model;

#endif
