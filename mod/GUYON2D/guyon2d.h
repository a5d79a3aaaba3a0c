// The two-dimensional model GUYON2D, without rates: two assets with the
// local volatilities sigma_1(x) = 0.2 + 0.05 x/(x + 1) and
// sigma_2(x) = 0.3 + 0.05 x/(x + 1), coupled by a stochastic correlation
// chosen so that the ratio X = S1/S2 keeps the local volatility
// sigma_X(x) = 0.2 + 0.05 x/(x + 1).
#ifndef QUORVEL_MOD_GUYON2D_GUYON2D_H
#define QUORVEL_MOD_GUYON2D_GUYON2D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Guyon2dParam {
  GUYON2D_CURRENT_DATE = 0,
  GUYON2D_SPOT1 = 1,
  GUYON2D_SPOT2 = 2,
  GUYON2D_FREQUENCY = 3,
  GUYON2D_NVAR = 4
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList guyon2d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot 1", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Spot 2", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_int_var("Number of Frequency of Monitoring", QUORVEL_INTEGERTYPE, 12)});
static_assert(guyon2d_model_params.n == GUYON2D_NVAR);
inline constexpr auto kGuyon2dCurrentDate =
    quorvel_param<double>(guyon2d_model_params, GUYON2D_CURRENT_DATE, "Current Date");
inline constexpr auto kGuyon2dSpot1 =
    quorvel_param<double>(guyon2d_model_params, GUYON2D_SPOT1, "Spot 1");
inline constexpr auto kGuyon2dSpot2 =
    quorvel_param<double>(guyon2d_model_params, GUYON2D_SPOT2, "Spot 2");
inline constexpr auto kGuyon2dFrequency = quorvel_param<int>(
    guyon2d_model_params, GUYON2D_FREQUENCY, "Number of Frequency of Monitoring");

// The model's fixed local volatilities.
inline double guyon2d_sigma1(double x) { return 0.2 + 0.05 * x / (x + 1); }
inline double guyon2d_sigma2(double x) { return 0.3 + 0.05 * x / (x + 1); }
inline double guyon2d_sigma_ratio(double x) { return 0.2 + 0.05 * x / (x + 1); }

int GUYON2D_Init(Model *m);
extern Model GUYON2D_model;

#endif
