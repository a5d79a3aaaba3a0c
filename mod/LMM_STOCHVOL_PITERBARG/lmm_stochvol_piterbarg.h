// The LIBOR market model with skew and stochastic volatility
// LMM_STOCHVOL_PITERBARG: one factor; every forward rate a displaced
// diffusion whose skew and volatility have the form (a (Tn - t) + b)
// exp(-c (Tn - t)) + d, scaled by a common mean-reverting variance; over an
// initial zero-coupon curve, flat or read from a file.
#ifndef QUORVEL_MOD_LMM_STOCHVOL_PITERBARG_LMM_STOCHVOL_PITERBARG_H
#define QUORVEL_MOD_LMM_STOCHVOL_PITERBARG_LMM_STOCHVOL_PITERBARG_H

#include "common/catalogue.h"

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

int LMM_STOCHVOL_PITERBARG_Init(Model *m);
// The flat yield ("Yield Value") and the curve file ("Yield Curve") of the
// model's parameter list, whichever key is chosen.
double LMM_STOCHVOL_PITERBARG_GetYield(const VAR *model_params);
char *LMM_STOCHVOL_PITERBARG_GetCurve(const VAR *model_params);
extern Model LMM_STOCHVOL_PITERBARG_model;

#endif
