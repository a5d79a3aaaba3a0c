// The affine LIBOR model LIBOR_AFFINE_GOU1D: forward LIBOR rates on a tenor
// grid as ratios of martingales E[exp(u_k X_TN) | X_t], driven by one Gamma
// Ornstein-Uhlenbeck factor X (x0, mean reversion lambda, and the stationary
// Gamma law's rate alpha and shape beta) and fitted to an initial
// zero-coupon curve, flat or read from a file.
#ifndef QUORVEL_MOD_LIBOR_AFFINE_GOU1D_LIBOR_AFFINE_GOU1D_H
#define QUORVEL_MOD_LIBOR_AFFINE_GOU1D_LIBOR_AFFINE_GOU1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum LiborAffineGou1dParam {
  LIBAFFGOU1D_CURRENT_DATE = 0,
  LIBAFFGOU1D_INITIAL_YIELD_CURVE = 1,
  LIBAFFGOU1D_X0 = 2,
  LIBAFFGOU1D_LAMBDA = 3,
  LIBAFFGOU1D_ALPHA = 4,
  LIBAFFGOU1D_BETA = 5,
  LIBAFFGOU1D_NVAR = 6
};

// Keys of the "Initial Yield Curve" choice: a flat yield, or a curve file.
enum LiborAffineGou1dCurveKey { LIBAFFGOU1D_FLAT_CURVE = 0, LIBAFFGOU1D_FILE_CURVE = 1 };

int LIBOR_AFFINE_GOU1D_Init(Model *m);
// The flat yield ("Yield Value") and the curve file ("Yield Curve") of the
// model's parameter list, whichever key is chosen.
double LIBOR_AFFINE_GOU1D_GetYield(const VAR *model_params);
char *LIBOR_AFFINE_GOU1D_GetCurve(const VAR *model_params);
extern Model LIBOR_AFFINE_GOU1D_model;

#endif
