// The crisis time-change model ACDP1D: a Black-Scholes asset run on a random
// clock. Crises arrive as a Poisson process of intensity lambda; after each
// crisis the clock restarts and grows like c^2 s^(2D) in the time s since
// that crisis, so volatility bursts right after a crisis and calms down
// later. The clock scale c is chosen so that the long-run mean variance rate
// is v^2.
#ifndef QUORVEL_MOD_ACDP1D_ACDP1D_H
#define QUORVEL_MOD_ACDP1D_ACDP1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Acdp1dParam {
  ACDP1D_CURRENT_DATE = 0,
  ACDP1D_SPOT = 1,
  ACDP1D_INTEREST = 2,
  ACDP1D_V = 3,
  ACDP1D_LAMBDA = 4,
  ACDP1D_D = 5,
  ACDP1D_NVAR = 6
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList acdp1d_model_params = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
     quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.5),
     quorvel_real_var("Mean Volatility v", QUORVEL_REALTYPE, 0.19),
     quorvel_real_var("Intensity of Poisson : Frequency of the Crisis", QUORVEL_REALTYPE, 0.005),
     quorvel_real_var("D : ", QUORVEL_UPTOHALFTYPE, 0.16)});
static_assert(acdp1d_model_params.n == ACDP1D_NVAR);
inline constexpr auto kAcdp1dCurrentDate =
    quorvel_param<double>(acdp1d_model_params, ACDP1D_CURRENT_DATE, "Current Date");
inline constexpr auto kAcdp1dSpot = quorvel_param<double>(acdp1d_model_params, ACDP1D_SPOT, "Spot");
inline constexpr auto kAcdp1dInterest =
    quorvel_param<double>(acdp1d_model_params, ACDP1D_INTEREST, "Annual Interest Rate");
inline constexpr auto kAcdp1dV =
    quorvel_param<double>(acdp1d_model_params, ACDP1D_V, "Mean Volatility v");
inline constexpr auto kAcdp1dLambda = quorvel_param<double>(
    acdp1d_model_params, ACDP1D_LAMBDA, "Intensity of Poisson : Frequency of the Crisis");
inline constexpr auto kAcdp1dD = quorvel_param<double>(acdp1d_model_params, ACDP1D_D, "D : ");

int ACDP1D_Init(Model *m);
extern Model ACDP1D_model;

#endif
