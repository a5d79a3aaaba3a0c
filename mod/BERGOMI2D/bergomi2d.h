// The BERGOMI2D model: a forward-variance model with a flat initial curve
// V0 driven by two mean-reverting factors of weights theta and 1 - theta
// and speeds k1 and k2, a common vol of vol nu, and correlations rho1 and
// rho2 between the spot and the factors.
#ifndef QUORVEL_MOD_BERGOMI2D_BERGOMI2D_H
#define QUORVEL_MOD_BERGOMI2D_BERGOMI2D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Bergomi2dParam {
  BERGOMI2D_CURRENT_DATE = 0,
  BERGOMI2D_SPOT = 1,
  BERGOMI2D_DIVIDEND = 2,
  BERGOMI2D_INTEREST = 3,
  BERGOMI2D_V0 = 4,
  BERGOMI2D_NU = 5,
  BERGOMI2D_THETA = 6,
  BERGOMI2D_K1 = 7,
  BERGOMI2D_K2 = 8,
  BERGOMI2D_RHO1 = 9,
  BERGOMI2D_RHO2 = 10,
  BERGOMI2D_NVAR = 11
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList bergomi2d_model_params = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
     quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
     quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 4.0),
     quorvel_real_var("Initial Variance", QUORVEL_NONNEGTYPE, 0.1),
     quorvel_real_var("Vol of Vol", QUORVEL_NONNEGTYPE, 0.2),
     quorvel_real_var("Theta", QUORVEL_NONNEGTYPE, 0.3),
     quorvel_real_var("Mean Reversion Speed 1", QUORVEL_NONNEGTYPE, 0.3),
     quorvel_real_var("Mean Reversion Speed 2", QUORVEL_NONNEGTYPE, 8.0),
     quorvel_real_var("Correlation between stock and factor 1", QUORVEL_PLUSMINUSONETYPE, -0.6),
     quorvel_real_var("Correlation between stock and factor 2", QUORVEL_PLUSMINUSONETYPE, -0.7)});
static_assert(bergomi2d_model_params.n == BERGOMI2D_NVAR);
inline constexpr auto kBergomi2dCurrentDate =
    quorvel_param<double>(bergomi2d_model_params, BERGOMI2D_CURRENT_DATE, "Current Date");
inline constexpr auto kBergomi2dSpot =
    quorvel_param<double>(bergomi2d_model_params, BERGOMI2D_SPOT, "Spot");
inline constexpr auto kBergomi2dDividend =
    quorvel_param<double>(bergomi2d_model_params, BERGOMI2D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kBergomi2dInterest =
    quorvel_param<double>(bergomi2d_model_params, BERGOMI2D_INTEREST, "Annual Interest Rate");
inline constexpr auto kBergomi2dV0 =
    quorvel_param<double>(bergomi2d_model_params, BERGOMI2D_V0, "Initial Variance");
inline constexpr auto kBergomi2dNu =
    quorvel_param<double>(bergomi2d_model_params, BERGOMI2D_NU, "Vol of Vol");
inline constexpr auto kBergomi2dTheta =
    quorvel_param<double>(bergomi2d_model_params, BERGOMI2D_THETA, "Theta");
inline constexpr auto kBergomi2dK1 =
    quorvel_param<double>(bergomi2d_model_params, BERGOMI2D_K1, "Mean Reversion Speed 1");
inline constexpr auto kBergomi2dK2 =
    quorvel_param<double>(bergomi2d_model_params, BERGOMI2D_K2, "Mean Reversion Speed 2");
inline constexpr auto kBergomi2dRho1 = quorvel_param<double>(
    bergomi2d_model_params, BERGOMI2D_RHO1, "Correlation between stock and factor 1");
inline constexpr auto kBergomi2dRho2 = quorvel_param<double>(
    bergomi2d_model_params, BERGOMI2D_RHO2, "Correlation between stock and factor 2");

int BERGOMI2D_Init(Model *m);
extern Model BERGOMI2D_model;

#endif
