// The model BSHW1D: one equity under Black-Scholes dynamics with a
// continuous dividend yield, and a Hull-White short rate fitted to an
// initial zero-coupon curve (flat or read from a file), the equity and rate
// Brownian motions being correlated.
#ifndef QUORVEL_MOD_BSHW1D_BSHW1D_H
#define QUORVEL_MOD_BSHW1D_BSHW1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Bshw1dParam {
  BSHW1D_CURRENT_DATE = 0,
  BSHW1D_SPOT = 1,
  BSHW1D_DIVIDEND = 2,
  BSHW1D_VOLATILITY = 3,
  BSHW1D_INITIAL_YIELD_CURVE = 4,
  BSHW1D_SPEED = 5,
  BSHW1D_RATE_VOLATILITY = 6,
  BSHW1D_RHO = 7,
  BSHW1D_NVAR = 8
};

// Keys of the "Initial Yield Curve" choice: a flat yield, or a curve file.
enum Bshw1dCurveKey { BSHW1D_FLAT_CURVE = 0, BSHW1D_FILE_CURVE = 1 };

// The model's values as the pricing methods read them. q_percent is the
// "Annual Dividend Rate" as entered; the methods use the continuous rate
// log(1 + q_percent/100).
struct Bshw1dModelInputs {
  double t0, S0, q_percent, sigma;
  int curve_key;
  double r0;               // "Yield Value"
  const char *curve_path;  // "Yield Curve" (may be null)
  double a, sigma_r, rho;
};

Bshw1dModelInputs bshw1d_model_inputs(const VAR *model_params);

int BSHW1D_Init(Model *m);
// The flat yield ("Yield Value") and the curve file ("Yield Curve") of the
// model's parameter list, whichever key is chosen.
double BSHW1D_GetYield(const VAR *model_params);
char *BSHW1D_GetCurve(const VAR *model_params);
extern Model BSHW1D_model;

#endif
