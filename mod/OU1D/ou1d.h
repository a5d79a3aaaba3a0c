// The Ornstein-Uhlenbeck energy model OU1D: ln S_t = ln f(t) + X_t with the
// seasonal level f(t) = a1 + a2 sin(a3 t) (t from the valuation date) and
// dX = -kappa X dt + sigma dW, X_0 = ln S0 - ln f(0).
#ifndef QUORVEL_MOD_OU1D_OU1D_H
#define QUORVEL_MOD_OU1D_OU1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Ou1dParam {
  OU1D_CURRENT_DATE = 0,
  OU1D_SPOT = 1,
  OU1D_R = 2,
  OU1D_SPEED = 3,
  OU1D_SIGMA = 4,
  OU1D_A1 = 5,
  OU1D_A2 = 6,
  OU1D_A3 = 7,
  OU1D_NVAR = 8
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList ou1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Speed", QUORVEL_POSITIVETYPE, 0.301),
                  quorvel_real_var("Sigma", QUORVEL_POSITIVETYPE, 0.334),
                  quorvel_real_var("a1", QUORVEL_POSITIVETYPE, 100.0),
                  quorvel_real_var("a2", QUORVEL_POSITIVETYPE, 1.0),
                  quorvel_real_var("a3", QUORVEL_POSITIVETYPE, 1.0)});
static_assert(ou1d_model_params.n == OU1D_NVAR);
inline constexpr auto kOu1dCurrentDate =
    quorvel_param<double>(ou1d_model_params, OU1D_CURRENT_DATE, "Current Date");
inline constexpr auto kOu1dSpot = quorvel_param<double>(ou1d_model_params, OU1D_SPOT, "Spot");
inline constexpr auto kOu1dR =
    quorvel_param<double>(ou1d_model_params, OU1D_R, "Annual Interest Rate");
inline constexpr auto kOu1dSpeed = quorvel_param<double>(ou1d_model_params, OU1D_SPEED, "Speed");
inline constexpr auto kOu1dSigma = quorvel_param<double>(ou1d_model_params, OU1D_SIGMA, "Sigma");
inline constexpr auto kOu1dA1 = quorvel_param<double>(ou1d_model_params, OU1D_A1, "a1");
inline constexpr auto kOu1dA2 = quorvel_param<double>(ou1d_model_params, OU1D_A2, "a2");
inline constexpr auto kOu1dA3 = quorvel_param<double>(ou1d_model_params, OU1D_A3, "a3");

int OU1D_Init(Model *m);
extern Model OU1D_model;

#endif
