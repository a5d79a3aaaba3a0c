// The Heston model with a CIR short rate HESCIR1D: square-root variance and
// square-root short rate, the three Brownian motions pairwise correlated:
//   dS = r S dt + sqrt(V) S dW_S,
//   dV = kappa_v (theta_v - V) dt + sigma_v sqrt(V) dW_V,
//   dr = kappa_r (theta_r - r) dt + sigma_r sqrt(r) dW_r,
// with d<W_S, W_r> = rho_Sr dt, d<W_S, W_V> = rho_SV dt and
// d<W_r, W_V> = rho_rV dt. There is no dividend yield. All rates are plain
// rates (0.04 is four per cent), all times in years.
#ifndef QUORVEL_MOD_HESCIR1D_HESCIR1D_H
#define QUORVEL_MOD_HESCIR1D_HESCIR1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Hescir1dParam {
  HESCIR1D_CURRENT_DATE = 0,
  HESCIR1D_SPOT = 1,
  HESCIR1D_CURRENT_RATE = 2,      // r0
  HESCIR1D_RATE_SPEED = 3,        // kappa_r
  HESCIR1D_RATE_MEAN = 4,         // theta_r
  HESCIR1D_RATE_VOLATILITY = 5,   // sigma_r
  HESCIR1D_CURRENT_VARIANCE = 6,  // V0
  HESCIR1D_VARIANCE_SPEED = 7,    // kappa_v
  HESCIR1D_VARIANCE_MEAN = 8,     // theta_v
  HESCIR1D_VOL_OF_VARIANCE = 9,   // sigma_v
  HESCIR1D_RHO_SR = 10,
  HESCIR1D_RHO_SV = 11,
  HESCIR1D_RHO_RV = 12,
  HESCIR1D_NVAR = 13
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList hescir1d_model_params = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
     quorvel_real_var("Current Interest Rate", QUORVEL_NONNEGTYPE, 0.04),
     quorvel_real_var("Interest Rate Speed of Mean Reversion", QUORVEL_NONNEGTYPE, 0.3),
     quorvel_real_var("Interest Rate Long Term Mean", QUORVEL_NONNEGTYPE, 0.04),
     quorvel_real_var("Interest Rate Volatility", QUORVEL_NONNEGTYPE, 0.1),
     quorvel_real_var("Current Variance", QUORVEL_REALTYPE, 0.1),
     quorvel_real_var("Speed of Mean Reversion Variance", QUORVEL_REALTYPE, 1.5),
     quorvel_real_var("Long-Run Variance", QUORVEL_REALTYPE, 0.02),
     quorvel_real_var("Volatility of Variance", QUORVEL_REALTYPE, 0.2),
     quorvel_real_var("Rho S r", QUORVEL_PLUSMINUSONETYPE, 0.1),
     quorvel_real_var("Rho S V", QUORVEL_PLUSMINUSONETYPE, 0.0),
     quorvel_real_var("Rho r V", QUORVEL_PLUSMINUSONETYPE, 0.0)});
static_assert(hescir1d_model_params.n == HESCIR1D_NVAR);
inline constexpr auto kHescir1dCurrentDate =
    quorvel_param<double>(hescir1d_model_params, HESCIR1D_CURRENT_DATE, "Current Date");
inline constexpr auto kHescir1dSpot =
    quorvel_param<double>(hescir1d_model_params, HESCIR1D_SPOT, "Spot");
inline constexpr auto kHescir1dCurrentRate =
    quorvel_param<double>(hescir1d_model_params, HESCIR1D_CURRENT_RATE, "Current Interest Rate");
inline constexpr auto kHescir1dRateSpeed = quorvel_param<double>(
    hescir1d_model_params, HESCIR1D_RATE_SPEED, "Interest Rate Speed of Mean Reversion");
inline constexpr auto kHescir1dRateMean = quorvel_param<double>(
    hescir1d_model_params, HESCIR1D_RATE_MEAN, "Interest Rate Long Term Mean");
inline constexpr auto kHescir1dRateVolatility = quorvel_param<double>(
    hescir1d_model_params, HESCIR1D_RATE_VOLATILITY, "Interest Rate Volatility");
inline constexpr auto kHescir1dCurrentVariance =
    quorvel_param<double>(hescir1d_model_params, HESCIR1D_CURRENT_VARIANCE, "Current Variance");
inline constexpr auto kHescir1dVarianceSpeed = quorvel_param<double>(
    hescir1d_model_params, HESCIR1D_VARIANCE_SPEED, "Speed of Mean Reversion Variance");
inline constexpr auto kHescir1dVarianceMean =
    quorvel_param<double>(hescir1d_model_params, HESCIR1D_VARIANCE_MEAN, "Long-Run Variance");
inline constexpr auto kHescir1dVolOfVariance = quorvel_param<double>(
    hescir1d_model_params, HESCIR1D_VOL_OF_VARIANCE, "Volatility of Variance");
inline constexpr auto kHescir1dRhoSr =
    quorvel_param<double>(hescir1d_model_params, HESCIR1D_RHO_SR, "Rho S r");
inline constexpr auto kHescir1dRhoSv =
    quorvel_param<double>(hescir1d_model_params, HESCIR1D_RHO_SV, "Rho S V");
inline constexpr auto kHescir1dRhoRv =
    quorvel_param<double>(hescir1d_model_params, HESCIR1D_RHO_RV, "Rho r V");

// The model's inputs as the pricing methods read them.
struct Hescir1dInputs {
  double t0, S0, r0, kappa_r, theta_r, sigma_r, V0, kappa_v, theta_v, sigma_v;
  double rho_Sr, rho_SV, rho_rV;
};

inline Hescir1dInputs hescir1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  return Hescir1dInputs{kHescir1dCurrentDate(mod),
                        kHescir1dSpot(mod),
                        kHescir1dCurrentRate(mod),
                        kHescir1dRateSpeed(mod),
                        kHescir1dRateMean(mod),
                        kHescir1dRateVolatility(mod),
                        kHescir1dCurrentVariance(mod),
                        kHescir1dVarianceSpeed(mod),
                        kHescir1dVarianceMean(mod),
                        kHescir1dVolOfVariance(mod),
                        kHescir1dRhoSr(mod),
                        kHescir1dRhoSv(mod),
                        kHescir1dRhoRv(mod)};
}

int HESCIR1D_Init(Model *m);
extern Model HESCIR1D_model;

#endif
