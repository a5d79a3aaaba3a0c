// The LIBOR market model with skew and stochastic volatility
// LMM_STOCHVOL_PITERBARG: one factor; every forward rate a displaced
// diffusion whose skew and volatility have the form (a (Tn - t) + b)
// exp(-c (Tn - t)) + d, scaled by a common mean-reverting variance; over an
// initial zero-coupon curve, flat or read from a file.
#ifndef QUORVEL_MOD_LMM_STOCHVOL_PITERBARG_LMM_STOCHVOL_PITERBARG_H
#define QUORVEL_MOD_LMM_STOCHVOL_PITERBARG_LMM_STOCHVOL_PITERBARG_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum LmmStochVolPiterbargParam {
  LMMPIT_CURRENT_DATE = 0,
  LMMPIT_INITIAL_YIELD_CURVE = 1,
  LMMPIT_VAR_SPEED = 2,
  LMMPIT_VAR_VOLATILITY = 3,
  LMMPIT_SKEW_A = 4,
  LMMPIT_SKEW_B = 5,
  LMMPIT_SKEW_C = 6,
  LMMPIT_SKEW_D = 7,
  LMMPIT_VOL_A = 8,
  LMMPIT_VOL_B = 9,
  LMMPIT_VOL_C = 10,
  LMMPIT_VOL_D = 11,
  LMMPIT_NVAR = 12
};

// Keys of the "Initial Yield Curve" choice: a flat yield, or a curve file.
enum LmmStochVolPiterbargCurveKey { LMMPIT_FLAT_CURVE = 0, LMMPIT_FILE_CURVE = 1 };

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList lmm_stochvol_piterbarg_model_params = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_enum_var("Initial Yield Curve", &QuorvelEnumFlat, LMMPIT_FLAT_CURVE),
     quorvel_real_var("Variance Speed of Mean Reversion", QUORVEL_REALTYPE, 2.0),
     quorvel_real_var("Variance Volatility", QUORVEL_REALTYPE, 0.1),
     quorvel_real_var("Skews:(a(Tn-t)+b)exp(-c(Tn-t))+d : a", QUORVEL_REALTYPE, 0.1),
     quorvel_real_var("b", QUORVEL_REALTYPE, 0.1), quorvel_real_var("c", QUORVEL_REALTYPE, 0.1),
     quorvel_real_var("d", QUORVEL_REALTYPE, 0.1),
     quorvel_real_var("Vols:(a(Tn-t)+b)exp(-c(Tn-t))+d : a", QUORVEL_REALTYPE, 0.1),
     quorvel_real_var("b", QUORVEL_REALTYPE, 0.1), quorvel_real_var("c", QUORVEL_REALTYPE, 0.1),
     quorvel_real_var("d", QUORVEL_REALTYPE, 0.1)});
static_assert(lmm_stochvol_piterbarg_model_params.n == LMMPIT_NVAR);
inline constexpr auto kLmmPitCurrentDate =
    quorvel_param<double>(lmm_stochvol_piterbarg_model_params, LMMPIT_CURRENT_DATE, "Current Date");
inline constexpr auto kLmmPitInitialYieldCurve = quorvel_param<int>(
    lmm_stochvol_piterbarg_model_params, LMMPIT_INITIAL_YIELD_CURVE, "Initial Yield Curve");
inline constexpr auto kLmmPitVarSpeed = quorvel_param<double>(
    lmm_stochvol_piterbarg_model_params, LMMPIT_VAR_SPEED, "Variance Speed of Mean Reversion");
inline constexpr auto kLmmPitVarVolatility = quorvel_param<double>(
    lmm_stochvol_piterbarg_model_params, LMMPIT_VAR_VOLATILITY, "Variance Volatility");
inline constexpr auto kLmmPitSkewA = quorvel_param<double>(
    lmm_stochvol_piterbarg_model_params, LMMPIT_SKEW_A, "Skews:(a(Tn-t)+b)exp(-c(Tn-t))+d : a");
inline constexpr auto kLmmPitSkewB =
    quorvel_param<double>(lmm_stochvol_piterbarg_model_params, LMMPIT_SKEW_B, "b");
inline constexpr auto kLmmPitSkewC =
    quorvel_param<double>(lmm_stochvol_piterbarg_model_params, LMMPIT_SKEW_C, "c");
inline constexpr auto kLmmPitSkewD =
    quorvel_param<double>(lmm_stochvol_piterbarg_model_params, LMMPIT_SKEW_D, "d");
inline constexpr auto kLmmPitVolA = quorvel_param<double>(
    lmm_stochvol_piterbarg_model_params, LMMPIT_VOL_A, "Vols:(a(Tn-t)+b)exp(-c(Tn-t))+d : a");
inline constexpr auto kLmmPitVolB =
    quorvel_param<double>(lmm_stochvol_piterbarg_model_params, LMMPIT_VOL_B, "b");
inline constexpr auto kLmmPitVolC =
    quorvel_param<double>(lmm_stochvol_piterbarg_model_params, LMMPIT_VOL_C, "c");
inline constexpr auto kLmmPitVolD =
    quorvel_param<double>(lmm_stochvol_piterbarg_model_params, LMMPIT_VOL_D, "d");

int LMM_STOCHVOL_PITERBARG_Init(Model *m);
// The flat yield ("Yield Value") and the curve file ("Yield Curve") of the
// model's parameter list, whichever key is chosen.
double LMM_STOCHVOL_PITERBARG_GetYield(const VAR *model_params);
char *LMM_STOCHVOL_PITERBARG_GetCurve(const VAR *model_params);
extern Model LMM_STOCHVOL_PITERBARG_model;

#endif
