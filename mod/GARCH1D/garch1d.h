// The GARCH(1,1) model of one asset in daily steps: under the pricing
// measure the log-return of day t is sigma_t z_t - sigma_t^2/2 + r/252 with
// sigma_t^2 = alpha0 + alpha1 sigma_(t-1)^2 (z_(t-1) - lambda)^2
//             + beta1 sigma_(t-1)^2.
#ifndef QUORVEL_MOD_GARCH1D_GARCH1D_H
#define QUORVEL_MOD_GARCH1D_GARCH1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Garch1dParam {
  GARCH1D_CURRENT_DATE = 0,
  GARCH1D_SPOT = 1,
  GARCH1D_INTEREST = 2,
  GARCH1D_ALPHA0 = 3,
  GARCH1D_ALPHA1 = 4,
  GARCH1D_LAMBDA = 5,
  GARCH1D_BETA1 = 6,
  GARCH1D_NVAR = 7
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList garch1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("alpha0", QUORVEL_REALTYPE, 0.00001),
                  quorvel_real_var("alpha1", QUORVEL_REALTYPE, 0.2),
                  quorvel_real_var("lambda", QUORVEL_REALTYPE, 0.01),
                  quorvel_real_var("beta1", QUORVEL_REALTYPE, 0.7)});
static_assert(garch1d_model_params.n == GARCH1D_NVAR);
inline constexpr auto kGarch1dCurrentDate =
    quorvel_param<double>(garch1d_model_params, GARCH1D_CURRENT_DATE, "Current Date");
inline constexpr auto kGarch1dSpot =
    quorvel_param<double>(garch1d_model_params, GARCH1D_SPOT, "Spot");
inline constexpr auto kGarch1dInterest =
    quorvel_param<double>(garch1d_model_params, GARCH1D_INTEREST, "Annual Interest Rate");
inline constexpr auto kGarch1dAlpha0 =
    quorvel_param<double>(garch1d_model_params, GARCH1D_ALPHA0, "alpha0");
inline constexpr auto kGarch1dAlpha1 =
    quorvel_param<double>(garch1d_model_params, GARCH1D_ALPHA1, "alpha1");
inline constexpr auto kGarch1dLambda =
    quorvel_param<double>(garch1d_model_params, GARCH1D_LAMBDA, "lambda");
inline constexpr auto kGarch1dBeta1 =
    quorvel_param<double>(garch1d_model_params, GARCH1D_BETA1, "beta1");

int GARCH1D_Init(Model *m);
extern Model GARCH1D_model;

#endif
