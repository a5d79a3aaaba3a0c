// The two-factor Hull-White short-rate model HullWhite2D:
//   dr = (theta(t) + u - a r) dt + sigma dW1,  du = -b u dt + eta dW2,
// d<W1, W2> = rho dt, theta fitted to an initial zero-coupon curve, flat or
// read from a file.
#ifndef QUORVEL_MOD_HULLWHITE2D_HULLWHITE2D_H
#define QUORVEL_MOD_HULLWHITE2D_HULLWHITE2D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum HullWhite2dParam {
  HW2D_CURRENT_DATE = 0,
  HW2D_INITIAL_YIELD_CURVE = 1,
  HW2D_INITIAL_U = 2,
  HW2D_SPEED_R = 3,
  HW2D_VOLATILITY_R = 4,
  HW2D_SPEED_U = 5,
  HW2D_VOLATILITY_U = 6,
  HW2D_RHO = 7,
  HW2D_NVAR = 8
};

// Keys of the "Initial Yield Curve" choice: a flat yield, or a curve file.
enum HullWhite2dCurveKey { HW2D_FLAT_CURVE = 0, HW2D_FILE_CURVE = 1 };

int HullWhite2D_Init(Model *m);
// The flat yield ("Initial r") and the curve file ("Yield Curve") of the
// model's parameter list, whichever key is chosen.
double HullWhite2D_GetYield(const VAR *model_params);
char *HullWhite2D_GetCurve(const VAR *model_params);
extern Model HullWhite2D_model;

#endif
