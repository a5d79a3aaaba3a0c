// The one-factor Vasicek short-rate model Vasicek1D:
// dr = a (b - r) dt + sigma dW.
#ifndef QUORVEL_MOD_VASICEK1D_VASICEK1D_H
#define QUORVEL_MOD_VASICEK1D_VASICEK1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters (the volatility is stored before the
// long-term mean).
enum Vasicek1dParam {
  VASICEK1D_CURRENT_DATE = 0,
  VASICEK1D_CURRENT_RATE = 1,
  VASICEK1D_SPEED = 2,
  VASICEK1D_VOLATILITY = 3,
  VASICEK1D_LONG_TERM_MEAN = 4,
  VASICEK1D_NVAR = 5
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList vasicek1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Current Rate", QUORVEL_NONNEGTYPE, 0.05),
                  quorvel_real_var("Speed of Mean Reversion", QUORVEL_POSITIVETYPE, 0.15),
                  quorvel_real_var("Volatility", QUORVEL_NONNEGTYPE, 0.1),
                  quorvel_real_var("Long Term Mean", QUORVEL_NONNEGTYPE, 0.05)});
static_assert(vasicek1d_model_params.n == VASICEK1D_NVAR);
inline constexpr auto kVasicek1dCurrentDate =
    quorvel_param<double>(vasicek1d_model_params, VASICEK1D_CURRENT_DATE, "Current Date");
inline constexpr auto kVasicek1dCurrentRate =
    quorvel_param<double>(vasicek1d_model_params, VASICEK1D_CURRENT_RATE, "Current Rate");
inline constexpr auto kVasicek1dSpeed =
    quorvel_param<double>(vasicek1d_model_params, VASICEK1D_SPEED, "Speed of Mean Reversion");
inline constexpr auto kVasicek1dVolatility =
    quorvel_param<double>(vasicek1d_model_params, VASICEK1D_VOLATILITY, "Volatility");
inline constexpr auto kVasicek1dLongTermMean =
    quorvel_param<double>(vasicek1d_model_params, VASICEK1D_LONG_TERM_MEAN, "Long Term Mean");

int Vasicek1D_Init(Model *m);
extern Model Vasicek1D_model;

#endif
