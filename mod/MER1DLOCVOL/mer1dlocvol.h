// The Merton local-volatility model MER1DLOCVOL: the price has a diffusion
// part with the power local volatility nu S^(beta - 1) and Merton's
// lognormal jumps arriving at rate lambda, whose log-sizes are normal with
// mean m and variance v. Under the pricing measure
//   dS/S- = (r - q - lambda k) dt + nu S^(beta - 1) dW + (e^J - 1) dN,
// k = exp(m + v/2) - 1.
#ifndef QUORVEL_MOD_MER1DLOCVOL_MER1DLOCVOL_H
#define QUORVEL_MOD_MER1DLOCVOL_MER1DLOCVOL_H

#include <cmath>

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Mer1dLocVolParam {
  MER1DLOCVOL_CURRENT_DATE = 0,
  MER1DLOCVOL_SPOT = 1,
  MER1DLOCVOL_TREND = 2,
  MER1DLOCVOL_DIVIDEND = 3,
  MER1DLOCVOL_INTEREST = 4,
  MER1DLOCVOL_LAMBDA = 5,
  MER1DLOCVOL_JUMP_MEAN = 6,
  MER1DLOCVOL_JUMP_VARIANCE = 7,
  MER1DLOCVOL_BETA = 8,
  MER1DLOCVOL_VEGA = 9,
  MER1DLOCVOL_NVAR = 10
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList mer1dlocvol_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Trend", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Lambda", QUORVEL_REALTYPE, 0.1),
                  quorvel_real_var("Mean of Jumps", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Variance of Jumps", QUORVEL_REALTYPE, 0.16),
                  quorvel_real_var("beta", QUORVEL_REALTYPE, 1.0),
                  quorvel_real_var("vega", QUORVEL_REALTYPE, 0.25)});
static_assert(mer1dlocvol_model_params.n == MER1DLOCVOL_NVAR);
inline constexpr auto kMer1dlocvolCurrentDate =
    quorvel_param<double>(mer1dlocvol_model_params, MER1DLOCVOL_CURRENT_DATE, "Current Date");
inline constexpr auto kMer1dlocvolSpot =
    quorvel_param<double>(mer1dlocvol_model_params, MER1DLOCVOL_SPOT, "Spot");
inline constexpr auto kMer1dlocvolTrend =
    quorvel_param<double>(mer1dlocvol_model_params, MER1DLOCVOL_TREND, "Trend");
inline constexpr auto kMer1dlocvolDividend =
    quorvel_param<double>(mer1dlocvol_model_params, MER1DLOCVOL_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kMer1dlocvolInterest =
    quorvel_param<double>(mer1dlocvol_model_params, MER1DLOCVOL_INTEREST, "Annual Interest Rate");
inline constexpr auto kMer1dlocvolLambda =
    quorvel_param<double>(mer1dlocvol_model_params, MER1DLOCVOL_LAMBDA, "Lambda");
inline constexpr auto kMer1dlocvolJumpMean =
    quorvel_param<double>(mer1dlocvol_model_params, MER1DLOCVOL_JUMP_MEAN, "Mean of Jumps");
inline constexpr auto kMer1dlocvolJumpVariance =
    quorvel_param<double>(mer1dlocvol_model_params, MER1DLOCVOL_JUMP_VARIANCE, "Variance of Jumps");
inline constexpr auto kMer1dlocvolBeta =
    quorvel_param<double>(mer1dlocvol_model_params, MER1DLOCVOL_BETA, "beta");
inline constexpr auto kMer1dlocvolVega =
    quorvel_param<double>(mer1dlocvol_model_params, MER1DLOCVOL_VEGA, "vega");

// The model's inputs as the pricing methods use them: spot, continuous
// rates r = ln(1 + R/100) and q = ln(1 + D/100), jump intensity, mean and
// variance of the log jump size, elasticity beta, scale nu, current date.
struct Mer1dLocVolModelInputs {
  double S, r, q, lambda, m, v, beta, nu, t0;
};

inline Mer1dLocVolModelInputs mer1dlocvol_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Mer1dLocVolModelInputs in;
  in.S = kMer1dlocvolSpot(mod);
  in.r = std::log(1.0 + kMer1dlocvolInterest(mod) / 100.0);
  in.q = std::log(1.0 + kMer1dlocvolDividend(mod) / 100.0);
  in.lambda = kMer1dlocvolLambda(mod);
  in.m = kMer1dlocvolJumpMean(mod);
  in.v = kMer1dlocvolJumpVariance(mod);
  in.beta = kMer1dlocvolBeta(mod);
  in.nu = kMer1dlocvolVega(mod);
  in.t0 = kMer1dlocvolCurrentDate(mod);
  return in;
}

int MER1DLOCVOL_Init(Model *m);
extern Model MER1DLOCVOL_model;

#endif
