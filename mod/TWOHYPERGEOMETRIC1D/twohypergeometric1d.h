// The two-hypergeometric volatility model TWOHYPERGEOMETRIC1D: no interest
// rate, the log-volatility Y (Y(0) = y0, variance V = e^{2Y}) has a
// mean-reverting drift, for which at eps = 0 the variance follows
// dV/dt = 2a V - c V^2, and a noise eta eps dW2 correlated (rho) with the
// spot's noise.
#ifndef QUORVEL_MOD_TWOHYPERGEOMETRIC1D_TWOHYPERGEOMETRIC1D_H
#define QUORVEL_MOD_TWOHYPERGEOMETRIC1D_TWOHYPERGEOMETRIC1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum TwoHyperGeometric1dParam {
  TWOHYPERGEOMETRIC1D_CURRENT_DATE = 0,
  TWOHYPERGEOMETRIC1D_SPOT = 1,
  TWOHYPERGEOMETRIC1D_Y0 = 2,
  TWOHYPERGEOMETRIC1D_A = 3,
  TWOHYPERGEOMETRIC1D_C = 4,
  TWOHYPERGEOMETRIC1D_EPSILON = 5,
  TWOHYPERGEOMETRIC1D_ETA = 6,
  TWOHYPERGEOMETRIC1D_RHO = 7,
  TWOHYPERGEOMETRIC1D_NVAR = 8
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList twohypergeometric1d_model_params = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
     quorvel_real_var("Initial volatility", QUORVEL_REALTYPE, 5.9),
     quorvel_real_var("a", QUORVEL_REALTYPE, 1.0), quorvel_real_var("c", QUORVEL_REALTYPE, 2.0),
     quorvel_real_var("epsilon", QUORVEL_REALTYPE, 0.01),
     quorvel_real_var("eta", QUORVEL_REALTYPE, 2.0),
     quorvel_real_var("Rho", QUORVEL_REALTYPE, -0.5)});
static_assert(twohypergeometric1d_model_params.n == TWOHYPERGEOMETRIC1D_NVAR);
inline constexpr auto kTwohypergeometric1dCurrentDate = quorvel_param<double>(
    twohypergeometric1d_model_params, TWOHYPERGEOMETRIC1D_CURRENT_DATE, "Current Date");
inline constexpr auto kTwohypergeometric1dSpot =
    quorvel_param<double>(twohypergeometric1d_model_params, TWOHYPERGEOMETRIC1D_SPOT, "Spot");
inline constexpr auto kTwohypergeometric1dY0 = quorvel_param<double>(
    twohypergeometric1d_model_params, TWOHYPERGEOMETRIC1D_Y0, "Initial volatility");
inline constexpr auto kTwohypergeometric1dA =
    quorvel_param<double>(twohypergeometric1d_model_params, TWOHYPERGEOMETRIC1D_A, "a");
inline constexpr auto kTwohypergeometric1dC =
    quorvel_param<double>(twohypergeometric1d_model_params, TWOHYPERGEOMETRIC1D_C, "c");
inline constexpr auto kTwohypergeometric1dEpsilon =
    quorvel_param<double>(twohypergeometric1d_model_params, TWOHYPERGEOMETRIC1D_EPSILON, "epsilon");
inline constexpr auto kTwohypergeometric1dEta =
    quorvel_param<double>(twohypergeometric1d_model_params, TWOHYPERGEOMETRIC1D_ETA, "eta");
inline constexpr auto kTwohypergeometric1dRho =
    quorvel_param<double>(twohypergeometric1d_model_params, TWOHYPERGEOMETRIC1D_RHO, "Rho");

int TWOHYPERGEOMETRIC1D_Init(Model *m);
extern Model TWOHYPERGEOMETRIC1D_model;

#endif
