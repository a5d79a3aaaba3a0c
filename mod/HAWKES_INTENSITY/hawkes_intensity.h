// Credit portfolio whose default intensity is a self-exciting process.
#ifndef QUORVEL_MOD_HAWKES_INTENSITY_HAWKES_INTENSITY_H
#define QUORVEL_MOD_HAWKES_INTENSITY_HAWKES_INTENSITY_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum HawkesIntensityParam {
  // Scales the tranche points into strikes in units of loss: with 125 companies, a point of 0.03
  // becomes a strike of 3.75.
  HAWKES_INTENSITY_COMPANIES = 0,
  HAWKES_INTENSITY_LAMBDA_0 = 1,
  // The CDO pricing takes this as kappa, the rate of reversion, not as a variance: at the default
  // 2.0 and without events, the intensity's gap to its level shrinks like exp(-2 t).
  HAWKES_INTENSITY_LONG_RUN_VARIANCE = 2,
  // Taken as c, the level the intensity reverts to, not as a rate. The two slots are not
  // interchangeable: kappa also acts without c in the Riccati step.
  HAWKES_INTENSITY_MEAN_REVERSION = 3,
  // Taken as delta: at the default 1.0, a loss of 0.2 lifts the intensity by 0.2.
  HAWKES_INTENSITY_LOSS_IMPACT = 4,
  HAWKES_INTENSITY_INTEREST = 5,
  HAWKES_INTENSITY_NVAR = 6
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList hawkes_intensity_model_params =
    quorvel_list({quorvel_int_var("Number of Companies", QUORVEL_POSINTTYPE, 125),
                  quorvel_real_var("lambda_0", QUORVEL_REALTYPE, 1.0),
                  quorvel_real_var("Long-Run Variance", QUORVEL_REALTYPE, 2.0),
                  quorvel_real_var("Mean reversion", QUORVEL_REALTYPE, 1.0),
                  quorvel_real_var("Loss impact", QUORVEL_REALTYPE, 1.0),
                  quorvel_real_var("Interest Rate", QUORVEL_REALTYPE, 0.05)});
// Stops the build when the enum and the list differ in length; their order must be kept in step
// too.
static_assert(hawkes_intensity_model_params.n == HAWKES_INTENSITY_NVAR);
inline constexpr auto kHawkesIntensityCompanies = quorvel_param<int>(
    hawkes_intensity_model_params, HAWKES_INTENSITY_COMPANIES, "Number of Companies");
inline constexpr auto kHawkesIntensityLambda0 =
    quorvel_param<double>(hawkes_intensity_model_params, HAWKES_INTENSITY_LAMBDA_0, "lambda_0");
inline constexpr auto kHawkesIntensityLongRunVariance = quorvel_param<double>(
    hawkes_intensity_model_params, HAWKES_INTENSITY_LONG_RUN_VARIANCE, "Long-Run Variance");
inline constexpr auto kHawkesIntensityMeanReversion = quorvel_param<double>(
    hawkes_intensity_model_params, HAWKES_INTENSITY_MEAN_REVERSION, "Mean reversion");
inline constexpr auto kHawkesIntensityLossImpact = quorvel_param<double>(
    hawkes_intensity_model_params, HAWKES_INTENSITY_LOSS_IMPACT, "Loss impact");
inline constexpr auto kHawkesIntensityInterest = quorvel_param<double>(
    hawkes_intensity_model_params, HAWKES_INTENSITY_INTEREST, "Interest Rate");

extern Model HAWKES_INTENSITY_model;
int HAWKES_INTENSITY_Init(Model *m);

#endif
