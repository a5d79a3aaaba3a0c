// The one-factor Hull-White short-rate model HullWhite1D:
// dr = (theta(t) - a r) dt + sigma dW, theta fitted to an initial
// zero-coupon curve, flat or read from a file.
#ifndef QUORVEL_MOD_HULLWHITE1D_HULLWHITE1D_H
#define QUORVEL_MOD_HULLWHITE1D_HULLWHITE1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum HullWhite1dParam {
  HW1D_CURRENT_DATE = 0,
  HW1D_INITIAL_YIELD_CURVE = 1,
  HW1D_SPEED = 2,
  HW1D_VOLATILITY = 3,
  HW1D_NVAR = 4
};

// Keys of the "Initial Yield Curve" choice: a flat yield, or a curve file.
enum HullWhite1dCurveKey { HW1D_FLAT_CURVE = 0, HW1D_FILE_CURVE = 1 };

int HullWhite1D_Init(Model *m);
// The flat yield ("Yield Value") and the curve file ("Yield Curve") of the
// model's parameter list, whichever key is chosen.
double HullWhite1D_GetYield(const VAR *model_params);
char *HullWhite1D_GetCurve(const VAR *model_params);
extern Model HullWhite1D_model;

#endif
