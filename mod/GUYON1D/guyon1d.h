// The one-dimensional local-stochastic-volatility model GUYON1D, without
// rates: dS = sigma_LV (a_t / sqrt(E[a_t^2 | S_t])) S dW, where the
// stochastic volatility a_t is "Sigma Lower" when the spot has risen over the
// last monitoring period and "Sigma Upper" otherwise. The leverage keeps the
// flat local volatility sigma_LV ("Sigma Loc Vol (BS)").
#ifndef QUORVEL_MOD_GUYON1D_GUYON1D_H
#define QUORVEL_MOD_GUYON1D_GUYON1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Guyon1dParam {
  GUYON1D_CURRENT_DATE = 0,
  GUYON1D_SPOT = 1,
  GUYON1D_SIGMA_LOWER = 2,
  GUYON1D_SIGMA_UPPER = 3,
  GUYON1D_SIGMA_LOC_VOL = 4,
  GUYON1D_FREQUENCY = 5,
  GUYON1D_NVAR = 6
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList guyon1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Sigma Lower", QUORVEL_REALTYPE, 0.08),
                  quorvel_real_var("Sigma Upper", QUORVEL_REALTYPE, 0.32),
                  quorvel_real_var("Sigma Loc Vol (BS)", QUORVEL_REALTYPE, 0.2),
                  quorvel_int_var("Number of Frequency of Monitoring", QUORVEL_INTEGERTYPE, 12)});
static_assert(guyon1d_model_params.n == GUYON1D_NVAR);
inline constexpr auto kGuyon1dCurrentDate =
    quorvel_param<double>(guyon1d_model_params, GUYON1D_CURRENT_DATE, "Current Date");
inline constexpr auto kGuyon1dSpot =
    quorvel_param<double>(guyon1d_model_params, GUYON1D_SPOT, "Spot");
inline constexpr auto kGuyon1dSigmaLower =
    quorvel_param<double>(guyon1d_model_params, GUYON1D_SIGMA_LOWER, "Sigma Lower");
inline constexpr auto kGuyon1dSigmaUpper =
    quorvel_param<double>(guyon1d_model_params, GUYON1D_SIGMA_UPPER, "Sigma Upper");
inline constexpr auto kGuyon1dSigmaLocVol =
    quorvel_param<double>(guyon1d_model_params, GUYON1D_SIGMA_LOC_VOL, "Sigma Loc Vol (BS)");
inline constexpr auto kGuyon1dFrequency = quorvel_param<int>(
    guyon1d_model_params, GUYON1D_FREQUENCY, "Number of Frequency of Monitoring");

int GUYON1D_Init(Model *m);
extern Model GUYON1D_model;

#endif
