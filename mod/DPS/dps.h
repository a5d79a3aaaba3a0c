// The DPS model: Heston's stochastic variance with jumps in the price, jumps
// in the variance and simultaneous correlated jumps in both.
#ifndef QUORVEL_MOD_DPS_DPS_H
#define QUORVEL_MOD_DPS_DPS_H

#include "common/catalogue.h"
#include "common/param_binder.h"
#include "common/record_builder.h"

// Positions of the model parameters.
enum DpsParam {
  // These positions index both kDpsParams and the model's own array, so moving one means moving
  // its list entry as well.
  DPS_CURRENT_DATE = 0,
  DPS_SPOT = 1,
  DPS_DIVIDEND = 2,
  // An annual percentage, as is the dividend; dps_std_fourier turns both into continuous rates.
  DPS_INTEREST = 3,
  DPS_RHO = 4,
  // A variance, not a volatility: the default 0.01 corresponds to a volatility of 0.1.
  DPS_CURRENT_VARIANCE = 5,
  DPS_MEAN_REVERSION = 6,
  DPS_LONG_RUN_VARIANCE = 7,
  // The bounds in dps.cpp ask for a value that is not negative, but the Fourier methods also
  // refuse 0.
  DPS_VOL_OF_VOL = 8,
  // Positions 9 to 11 describe jumps in the price alone: intensity, mean and variance.
  DPS_LAMBDA_SPOT_JUMP = 9,
  DPS_MEAN_SPOT_JUMP = 10,
  DPS_VARIANCE_SPOT_JUMP = 11,
  // Jumps in the variance alone need just an intensity and a mean, since their size is
  // exponential. The default intensity is 0, so the default mean of 1.0 has no effect until the
  // intensity is raised.
  DPS_LAMBDA_VARIANCE_JUMP = 12,
  DPS_MEAN_VARIANCE_JUMP = 13,
  // Intensity of the simultaneous jumps, which positions 15 to 18 describe. It too defaults to 0,
  // which leaves those four without effect.
  DPS_LAMBDA_CORRELATED_JUMP = 14,
  DPS_MEAN_SPOT_JUMP_CORRELATED = 15,
  DPS_VARIANCE_SPOT_JUMP_CORRELATED = 16,
  DPS_MEAN_VARIANCE_JUMP_CORRELATED = 17,
  DPS_RHO_JUMP = 18,
  // The number of parameters, not a position. It sizes kDpsParams and the storage in dps.cpp, so
  // it must grow with each new entry. No assertion compares it with the length of the list, as the
  // double Heston header does for its own.
  DPS_NVAR = 19
};

// The model's parameter list, and a slot for each of its entries.
// Four names end with a blank: the names batch files match.
// More entries than a parameter list holds: a plain array.
inline constexpr VAR kDpsParams[DPS_NVAR] = {
    quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
    quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
    quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
    quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
    quorvel_real_var("Rho", QUORVEL_REALTYPE, 0.5),
    quorvel_real_var("Current Variance", QUORVEL_REALTYPE, 0.01),
    quorvel_real_var("Mean Reversion", QUORVEL_REALTYPE, 2.0),
    quorvel_real_var("Long-Run Variance", QUORVEL_REALTYPE, 0.01),
    quorvel_real_var("Volatility of Volatility", QUORVEL_REALTYPE, 0.2),
    quorvel_real_var("Lambda Spot Jump", QUORVEL_REALTYPE, 0.1382),
    quorvel_real_var("Mean Spot Jump", QUORVEL_REALTYPE, 0.1791),
    quorvel_real_var("Variance Spot Jump", QUORVEL_REALTYPE, 0.1346),
    quorvel_real_var("Lambda Variance Jump", QUORVEL_REALTYPE, 0.0),
    quorvel_real_var("Mean Variance Jump", QUORVEL_REALTYPE, 1.0),
    quorvel_real_var("Lambda Spot-Variance Jump correlated ", QUORVEL_REALTYPE, 0.0),
    quorvel_real_var("Mean Spot Jump correlated ", QUORVEL_REALTYPE, 0.1),
    quorvel_real_var("Variance Spot Jump correlated ", QUORVEL_REALTYPE, 0.16),
    quorvel_real_var("Mean Variance Jump correlated ", QUORVEL_REALTYPE, 0.1),
    quorvel_real_var("Rho_Jump", QUORVEL_REALTYPE, 0.5),
};
// Each accessor below pairs a position with the name of its entry and reads that value from a VAR
// array. The name is spelt both here and in the list, so the two must be changed together.
inline constexpr auto kDpsCurrentDate =
    quorvel_param<double>(kDpsParams, DPS_CURRENT_DATE, "Current Date");
inline constexpr auto kDpsSpot = quorvel_param<double>(kDpsParams, DPS_SPOT, "Spot");
inline constexpr auto kDpsDividend =
    quorvel_param<double>(kDpsParams, DPS_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kDpsInterest =
    quorvel_param<double>(kDpsParams, DPS_INTEREST, "Annual Interest Rate");
inline constexpr auto kDpsRho = quorvel_param<double>(kDpsParams, DPS_RHO, "Rho");
// dps_std_fourier takes the square root of this value, hence its own test for a negative one.
inline constexpr auto kDpsCurrentVariance =
    quorvel_param<double>(kDpsParams, DPS_CURRENT_VARIANCE, "Current Variance");
inline constexpr auto kDpsMeanReversion =
    quorvel_param<double>(kDpsParams, DPS_MEAN_REVERSION, "Mean Reversion");
// Reaches the Fourier kit as eta.
inline constexpr auto kDpsLongRunVariance =
    quorvel_param<double>(kDpsParams, DPS_LONG_RUN_VARIANCE, "Long-Run Variance");
// Reaches the Fourier kit as theta, not as a sigma.
inline constexpr auto kDpsVolOfVol =
    quorvel_param<double>(kDpsParams, DPS_VOL_OF_VOL, "Volatility of Volatility");
inline constexpr auto kDpsLambdaSpotJump =
    quorvel_param<double>(kDpsParams, DPS_LAMBDA_SPOT_JUMP, "Lambda Spot Jump");
inline constexpr auto kDpsMeanSpotJump =
    quorvel_param<double>(kDpsParams, DPS_MEAN_SPOT_JUMP, "Mean Spot Jump");
inline constexpr auto kDpsVarianceSpotJump =
    quorvel_param<double>(kDpsParams, DPS_VARIANCE_SPOT_JUMP, "Variance Spot Jump");
inline constexpr auto kDpsLambdaVarianceJump =
    quorvel_param<double>(kDpsParams, DPS_LAMBDA_VARIANCE_JUMP, "Lambda Variance Jump");
inline constexpr auto kDpsMeanVarianceJump =
    quorvel_param<double>(kDpsParams, DPS_MEAN_VARIANCE_JUMP, "Mean Variance Jump");
// The blank before the closing quote is part of the name, here and in the three accessors for the
// other correlated jump entries.
inline constexpr auto kDpsLambdaCorrelatedJump = quorvel_param<double>(
    kDpsParams, DPS_LAMBDA_CORRELATED_JUMP, "Lambda Spot-Variance Jump correlated ");
inline constexpr auto kDpsMeanSpotJumpCorrelated =
    quorvel_param<double>(kDpsParams, DPS_MEAN_SPOT_JUMP_CORRELATED, "Mean Spot Jump correlated ");
inline constexpr auto kDpsVarianceSpotJumpCorrelated = quorvel_param<double>(
    kDpsParams, DPS_VARIANCE_SPOT_JUMP_CORRELATED, "Variance Spot Jump correlated ");
inline constexpr auto kDpsMeanVarianceJumpCorrelated = quorvel_param<double>(
    kDpsParams, DPS_MEAN_VARIANCE_JUMP_CORRELATED, "Mean Variance Jump correlated ");
// This name is spelt with an underscore, unlike the other entries, which use blanks.
inline constexpr auto kDpsRhoJump = quorvel_param<double>(kDpsParams, DPS_RHO_JUMP, "Rho_Jump");

// Has no effect on a model whose init is already 1.
int DPS_Init(Model *m);
extern Model DPS_model;

#endif
