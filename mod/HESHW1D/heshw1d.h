// The Heston-Hull-White model HESHW1D: Heston variance and a Hull-White
// short rate fitted to an initial zero-coupon curve (flat or from a file),
//   dS = S ((r - q) dt + sqrt(V) dW_S),
//   dV = kappa_V (theta_V - V) dt + sigma_V sqrt(V) dW_V,
//   r = sigma_r Y + phi(t),  dY = -kappa_r Y dt + dW_r,  Y(0) = 0,
// with correlations rho_Sr, rho_SV and rho_rV between the three Brownian
// motions. The shift phi is fitted by each method to the curve.
#ifndef QUORVEL_MOD_HESHW1D_HESHW1D_H
#define QUORVEL_MOD_HESHW1D_HESHW1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Heshw1dParam {
  HESHW1D_CURRENT_DATE = 0,
  HESHW1D_SPOT = 1,
  HESHW1D_DIVIDEND = 2,
  HESHW1D_INITIAL_YIELD_CURVE = 3,
  HESHW1D_RATE_SPEED = 4,
  HESHW1D_RATE_VOLATILITY = 5,
  HESHW1D_CURRENT_VARIANCE = 6,
  HESHW1D_VARIANCE_SPEED = 7,
  HESHW1D_LONG_RUN_VARIANCE = 8,
  HESHW1D_VOL_OF_VARIANCE = 9,
  HESHW1D_RHO_SR = 10,
  HESHW1D_RHO_SV = 11,
  HESHW1D_RHO_RV = 12,
  HESHW1D_NVAR = 13
};

// Keys of the "Initial Yield Curve" choice: a flat yield, or a curve file.
enum Heshw1dCurveKey { HESHW1D_FLAT_CURVE = 0, HESHW1D_FILE_CURVE = 1 };

// The model's values as the pricing methods read them, all without
// conversion (q is a continuous rate).
struct Heshw1dModelInputs {
  double t0, S, q;
  int curve_key;
  double y;                // "Yield Value", whatever the choice
  const char *curve_path;  // "Yield Curve", whatever the choice (may be null)
  double kappa_r, sigma_r, V0, kappa_V, theta_V, sigma_V, rho_Sr, rho_SV, rho_rV;
};

Heshw1dModelInputs heshw1d_model_inputs(const VAR *model_params);

// The flat yield ("Yield Value") and the curve file ("Yield Curve") of the
// model's parameter list, whichever key is chosen. The curve choice of this
// model has its own member parameters: setting them, or initialising
// another model that offers the same choice, leaves the other's unchanged.
double HESHW1D_GetYield(const VAR *model_params);
char *HESHW1D_GetCurve(const VAR *model_params);
extern Model HESHW1D_model;

#endif
