// The Heston model with a Vasicek short rate HESVASICEK1D: square-root
// variance, Gaussian mean-reverting short rate, a continuous dividend rate:
//   d ln S = (r - q - V/2) dt + sqrt(V) dW_S,
//   dV = kappa (theta - V) dt + gamma sqrt(V) dW_V,
//   dr = a (b - r) dt + sigma_r dW_r,
// with correlations rho_SV, rho_Sr and rho_rV. All rates are plain rates
// (0.04 is four per cent), all times in years.
#ifndef QUORVEL_MOD_HESVASICEK1D_HESVASICEK1D_H
#define QUORVEL_MOD_HESVASICEK1D_HESVASICEK1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Hesvasicek1dParam {
  HESVASICEK1D_CURRENT_DATE = 0,
  HESVASICEK1D_SPOT = 1,
  HESVASICEK1D_DIVIDEND = 2,          // q
  HESVASICEK1D_CURRENT_RATE = 3,      // r0
  HESVASICEK1D_RATE_SPEED = 4,        // a
  HESVASICEK1D_RATE_MEAN = 5,         // b
  HESVASICEK1D_RATE_VOLATILITY = 6,   // sigma_r
  HESVASICEK1D_CURRENT_VARIANCE = 7,  // V0
  HESVASICEK1D_VARIANCE_SPEED = 8,    // kappa
  HESVASICEK1D_VARIANCE_MEAN = 9,     // theta
  HESVASICEK1D_VOL_OF_VARIANCE = 10,  // gamma
  HESVASICEK1D_RHO_SR = 11,
  HESVASICEK1D_RHO_SV = 12,
  HESVASICEK1D_RHO_RV = 13,
  HESVASICEK1D_NVAR = 14
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList hesvasicek1d_model_params = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
     quorvel_real_var("Compound Dividend Rate", QUORVEL_NONNEGTYPE, 0.0),
     quorvel_real_var("Current Interest Rate", QUORVEL_NONNEGTYPE, 0.04),
     quorvel_real_var("Interest Rate Speed of Mean Reversion", QUORVEL_NONNEGTYPE, 1.0),
     quorvel_real_var("Interest Rate Long Term Mean", QUORVEL_NONNEGTYPE, 0.04),
     quorvel_real_var("Interest Rate Volatility", QUORVEL_NONNEGTYPE, 0.3),
     quorvel_real_var("Current Variance", QUORVEL_REALTYPE, 0.2),
     quorvel_real_var("Speed of Mean Reversion Variance", QUORVEL_REALTYPE, 2.0),
     quorvel_real_var("Long-Run Variance", QUORVEL_REALTYPE, 0.2),
     quorvel_real_var("Volatility of Variance", QUORVEL_REALTYPE, 0.3),
     quorvel_real_var("Rho S r", QUORVEL_PLUSMINUSONETYPE, 0.0),
     quorvel_real_var("Rho S V", QUORVEL_PLUSMINUSONETYPE, 0.0),
     quorvel_real_var("Rho r V", QUORVEL_PLUSMINUSONETYPE, 0.0)});
static_assert(hesvasicek1d_model_params.n == HESVASICEK1D_NVAR);
inline constexpr auto kHesvasicek1dCurrentDate =
    quorvel_param<double>(hesvasicek1d_model_params, HESVASICEK1D_CURRENT_DATE, "Current Date");
inline constexpr auto kHesvasicek1dSpot =
    quorvel_param<double>(hesvasicek1d_model_params, HESVASICEK1D_SPOT, "Spot");
inline constexpr auto kHesvasicek1dDividend = quorvel_param<double>(
    hesvasicek1d_model_params, HESVASICEK1D_DIVIDEND, "Compound Dividend Rate");
inline constexpr auto kHesvasicek1dCurrentRate = quorvel_param<double>(
    hesvasicek1d_model_params, HESVASICEK1D_CURRENT_RATE, "Current Interest Rate");
inline constexpr auto kHesvasicek1dRateSpeed = quorvel_param<double>(
    hesvasicek1d_model_params, HESVASICEK1D_RATE_SPEED, "Interest Rate Speed of Mean Reversion");
inline constexpr auto kHesvasicek1dRateMean = quorvel_param<double>(
    hesvasicek1d_model_params, HESVASICEK1D_RATE_MEAN, "Interest Rate Long Term Mean");
inline constexpr auto kHesvasicek1dRateVolatility = quorvel_param<double>(
    hesvasicek1d_model_params, HESVASICEK1D_RATE_VOLATILITY, "Interest Rate Volatility");
inline constexpr auto kHesvasicek1dCurrentVariance = quorvel_param<double>(
    hesvasicek1d_model_params, HESVASICEK1D_CURRENT_VARIANCE, "Current Variance");
inline constexpr auto kHesvasicek1dVarianceSpeed = quorvel_param<double>(
    hesvasicek1d_model_params, HESVASICEK1D_VARIANCE_SPEED, "Speed of Mean Reversion Variance");
inline constexpr auto kHesvasicek1dVarianceMean = quorvel_param<double>(
    hesvasicek1d_model_params, HESVASICEK1D_VARIANCE_MEAN, "Long-Run Variance");
inline constexpr auto kHesvasicek1dVolOfVariance = quorvel_param<double>(
    hesvasicek1d_model_params, HESVASICEK1D_VOL_OF_VARIANCE, "Volatility of Variance");
inline constexpr auto kHesvasicek1dRhoSr =
    quorvel_param<double>(hesvasicek1d_model_params, HESVASICEK1D_RHO_SR, "Rho S r");
inline constexpr auto kHesvasicek1dRhoSv =
    quorvel_param<double>(hesvasicek1d_model_params, HESVASICEK1D_RHO_SV, "Rho S V");
inline constexpr auto kHesvasicek1dRhoRv =
    quorvel_param<double>(hesvasicek1d_model_params, HESVASICEK1D_RHO_RV, "Rho r V");

int HESVASICEK1D_Init(Model *m);
extern Model HESVASICEK1D_model;

#endif
