// The one-factor squared-Gaussian short-rate model SG1D: r = y^2 / 2 with y a
// Gaussian mean-reverting state (speed a, volatility sigma), shifted in time
// so that the model reprices an initial zero-coupon curve, flat or read from
// a file.
#ifndef QUORVEL_MOD_SG1D_SG1D_H
#define QUORVEL_MOD_SG1D_SG1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Sg1dParam {
  SG1D_CURRENT_DATE = 0,
  SG1D_INITIAL_YIELD_CURVE = 1,
  SG1D_SPEED = 2,
  SG1D_VOLATILITY = 3,
  SG1D_NVAR = 4
};

// Keys of the "Initial Yield Curve" choice: a flat yield, or a curve file.
enum Sg1dCurveKey { SG1D_FLAT_CURVE = 0, SG1D_FILE_CURVE = 1 };

int SG1D_Init(Model *m);
// The flat yield ("Yield Value") and the curve file ("Yield Curve") of the
// model's parameter list.
double SG1D_GetYield(const VAR *model_params);
char *SG1D_GetCurve(const VAR *model_params);
extern Model SG1D_model;

#endif
