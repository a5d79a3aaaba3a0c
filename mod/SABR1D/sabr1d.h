// The SABR model SABR1D: a forward F with stochastic volatility sigma,
//   dF = sigma F^beta dW1,  dsigma = alpha sigma dW2,  d<W1, W2> = rho dt,
// no interest rate and no discounting.
#ifndef QUORVEL_MOD_SABR1D_SABR1D_H
#define QUORVEL_MOD_SABR1D_SABR1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Sabr1dParam {
  SABR1D_CURRENT_DATE = 0,
  SABR1D_SPOT = 1,
  SABR1D_SIGMA0 = 2,
  SABR1D_BETA = 3,
  SABR1D_ALPHA = 4,
  SABR1D_RHO = 5,
  SABR1D_NVAR = 6
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList sabr1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Sigma0", QUORVEL_REALTYPE, 0.4),
                  quorvel_real_var("Sabr Exponent", QUORVEL_REALTYPE, 0.4),
                  quorvel_real_var("Volatility of Sigma", QUORVEL_REALTYPE, 0.8),
                  quorvel_real_var("Rho", QUORVEL_REALTYPE, -0.6)});
static_assert(sabr1d_model_params.n == SABR1D_NVAR);
inline constexpr auto kSabr1dCurrentDate =
    quorvel_param<double>(sabr1d_model_params, SABR1D_CURRENT_DATE, "Current Date");
inline constexpr auto kSabr1dSpot = quorvel_param<double>(sabr1d_model_params, SABR1D_SPOT, "Spot");
inline constexpr auto kSabr1dSigma0 =
    quorvel_param<double>(sabr1d_model_params, SABR1D_SIGMA0, "Sigma0");
inline constexpr auto kSabr1dBeta =
    quorvel_param<double>(sabr1d_model_params, SABR1D_BETA, "Sabr Exponent");
inline constexpr auto kSabr1dAlpha =
    quorvel_param<double>(sabr1d_model_params, SABR1D_ALPHA, "Volatility of Sigma");
inline constexpr auto kSabr1dRho = quorvel_param<double>(sabr1d_model_params, SABR1D_RHO, "Rho");

int SABR1D_Init(Model *m);
extern Model SABR1D_model;

#endif
