// The 4/2 stochastic-volatility model HES4over2: square-root variance and a
// spot volatility a sqrt(V) + b / sqrt(V),
//   dS = S ((r - q) dt + (a sqrt(V) + b / sqrt(V)) dW),
//   dV = kappa (theta - V) dt + sigma sqrt(V) dB,  d<W, B> = rho dt.
#ifndef QUORVEL_MOD_HES4OVER2_HES4OVER2_H
#define QUORVEL_MOD_HES4OVER2_HES4OVER2_H

#include <cmath>

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Hes4over2Param {
  // These values index the model's VAR array through the accessors below, so they must follow the
  // order of the entries in hes4over2_model_params.
  HES4OVER2_CURRENT_DATE = 0,
  HES4OVER2_SPOT = 1,
  HES4OVER2_DIVIDEND = 2,
  HES4OVER2_INTEREST = 3,
  HES4OVER2_A = 4,
  HES4OVER2_B = 5,
  HES4OVER2_CURRENT_VARIANCE = 6,
  HES4OVER2_MEAN_REVERSION = 7,
  HES4OVER2_LONG_RUN_VARIANCE = 8,
  HES4OVER2_VOL_OF_VARIANCE = 9,
  HES4OVER2_RHO = 10,
  // Count of the parameters, not a position; the VAR array in hes4over2.cpp is sized one larger.
  HES4OVER2_NVAR = 11
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList hes4over2_model_params = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
     quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
     quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
     quorvel_real_var("a", QUORVEL_REALTYPE, 0.5), quorvel_real_var("b", QUORVEL_REALTYPE, 0.005),
     quorvel_real_var("Current Variance", QUORVEL_REALTYPE, 0.01),
     quorvel_real_var("Mean Reversion", QUORVEL_REALTYPE, 2.0),
     quorvel_real_var("Long-Run Variance", QUORVEL_REALTYPE, 0.04),
     quorvel_real_var("Volatility of Variance", QUORVEL_REALTYPE, 0.3),
     quorvel_real_var("Rho", QUORVEL_PLUSMINUSONETYPE, -0.5)});
// Catches an entry added to the list or the enum alone. It compares counts only, so two swapped
// entries still pass it.
static_assert(hes4over2_model_params.n == HES4OVER2_NVAR);
inline constexpr auto kHes4over2CurrentDate =
    quorvel_param<double>(hes4over2_model_params, HES4OVER2_CURRENT_DATE, "Current Date");
inline constexpr auto kHes4over2Spot =
    quorvel_param<double>(hes4over2_model_params, HES4OVER2_SPOT, "Spot");
inline constexpr auto kHes4over2Dividend =
    quorvel_param<double>(hes4over2_model_params, HES4OVER2_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kHes4over2Interest =
    quorvel_param<double>(hes4over2_model_params, HES4OVER2_INTEREST, "Annual Interest Rate");
// With the defaults a = 0.5, b = 0.005 and V = 0.01, the spot volatility is 0.5 * 0.1 + 0.005 /
// 0.1 = 0.10, half from each term.
inline constexpr auto kHes4over2A = quorvel_param<double>(hes4over2_model_params, HES4OVER2_A, "a");
inline constexpr auto kHes4over2B = quorvel_param<double>(hes4over2_model_params, HES4OVER2_B, "b");
inline constexpr auto kHes4over2CurrentVariance =
    quorvel_param<double>(hes4over2_model_params, HES4OVER2_CURRENT_VARIANCE, "Current Variance");
inline constexpr auto kHes4over2MeanReversion =
    quorvel_param<double>(hes4over2_model_params, HES4OVER2_MEAN_REVERSION, "Mean Reversion");
inline constexpr auto kHes4over2LongRunVariance =
    quorvel_param<double>(hes4over2_model_params, HES4OVER2_LONG_RUN_VARIANCE, "Long-Run Variance");
// MCAlfonsi4over2 needs sigma^2 <= 2 kappa theta; the defaults meet it, as 0.09 <= 2 * 2 * 0.04 =
// 0.16.
inline constexpr auto kHes4over2VolOfVariance = quorvel_param<double>(
    hes4over2_model_params, HES4OVER2_VOL_OF_VARIANCE, "Volatility of Variance");
inline constexpr auto kHes4over2Rho =
    quorvel_param<double>(hes4over2_model_params, HES4OVER2_RHO, "Rho");

// The model's inputs as the pricing reads them: r = ln(1 + R/100) and
// q = ln(1 + D/100).
struct Hes4over2Inputs {
  // The fields are filled by position in hes4over2_model_inputs, with q ahead of r. All are
  // doubles, so a changed order would compile and silently swap values.
  double t0, S0, q, r, a, b, V0, kappa, theta, sigma, rho;
};

// Mod must point to the model's VAR array, since the cast checks nothing. The rates are entered in
// percent per year and become continuous ones: 10 gives r = ln(1.1) = 0.0953, so exp(-r) discounts
// one year by exactly 1/1.1. An entered rate must exceed -100 for the logarithm to be finite.
inline Hes4over2Inputs hes4over2_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  return Hes4over2Inputs{kHes4over2CurrentDate(mod),
                         kHes4over2Spot(mod),
                         std::log(1.0 + kHes4over2Dividend(mod) / 100.0),
                         std::log(1.0 + kHes4over2Interest(mod) / 100.0),
                         kHes4over2A(mod),
                         kHes4over2B(mod),
                         kHes4over2CurrentVariance(mod),
                         kHes4over2MeanReversion(mod),
                         kHes4over2LongRunVariance(mod),
                         kHes4over2VolOfVariance(mod),
                         kHes4over2Rho(mod)};
}

// Returns 0 in every case; the help name is set only when quorvel_model_defaults returns true.
int HES4over2_Init(Model *m);
extern Model HES4over2_model;

#endif
