// The Heston model with two Hull-White short rates HESHW2D: Heston variance,
// a domestic rate r_d and a foreign rate r_f (which takes the place of a
// dividend yield), each fitted to its own initial zero-coupon curve (flat or
// from a file):
//   d ln S = (r_d - r_f - V/2) dt + sqrt(V) dW_S,
//   dV = kappa_V (theta - V) dt + sigma_V sqrt(V) dW_V,
//   r_d = sigma_d Y_d + phi_d(t),  dY_d = -kappa_d Y_d dt + dW_d,  Y_d(0) = 0,
//   r_f = sigma_f Y_f + phi_f(t),  dY_f = -kappa_f Y_f dt + dW_f,  Y_f(0) = 0,
// with six correlations between the four Brownian motions. The shifts are
// fitted by each method to the curves.
#ifndef QUORVEL_MOD_HESHW2D_HESHW2D_H
#define QUORVEL_MOD_HESHW2D_HESHW2D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Heshw2dParam {
  HESHW2D_CURRENT_DATE = 0,
  HESHW2D_SPOT = 1,
  HESHW2D_CURVE_RD = 2,
  HESHW2D_CURVE_RF = 3,
  HESHW2D_SPEEDS = 4,
  HESHW2D_V0 = 5,
  HESHW2D_THETA = 6,
  HESHW2D_SIGMAS = 7,
  HESHW2D_CORRELATIONS = 8,
  HESHW2D_NVAR = 9
};

// Slots of the three vectors (the model's source checks them against its
// list).
inline constexpr QuorvelParam<KovaVect *> kHeshw2dSpeeds{HESHW2D_SPEEDS, "Speed k : V r rf"};
inline constexpr QuorvelParam<KovaVect *> kHeshw2dSigmas{HESHW2D_SIGMAS, "Sigma : V r rf"};
inline constexpr QuorvelParam<KovaVect *> kHeshw2dCorrelations{
    HESHW2D_CORRELATIONS, "rhoSv rhoSr rhoSrf rhovr rhovrf rhorrf"};

// Keys of the two curve choices: a flat yield, or a curve file.
enum Heshw2dCurveKey { HESHW2D_FLAT_CURVE = 0, HESHW2D_FILE_CURVE = 1 };

// Entries of the vectors "Speed k : V r rf" and "Sigma : V r rf".
enum Heshw2dFactor {
  HESHW2D_VARIANCE = 0,
  HESHW2D_DOMESTIC = 1,
  HESHW2D_FOREIGN = 2,
  HESHW2D_NFACTOR = 3
};
// Entries of the correlation vector, in the order of its label.
enum Heshw2dCorrelation {
  HESHW2D_RHO_SV = 0,
  HESHW2D_RHO_SD = 1,
  HESHW2D_RHO_SF = 2,
  HESHW2D_RHO_VD = 3,
  HESHW2D_RHO_VF = 4,
  HESHW2D_RHO_DF = 5,
  HESHW2D_NCORRELATION = 6
};

// The flat yields ("Yield Value RD", "Yield Value RF") and the curve files
// ("Yield Curve RD", "Yield Curve RF") of the model's parameter list,
// whichever keys are chosen. The two curve choices have member parameters
// of this model alone: initialising another model that offers a flat or
// file curve leaves them unchanged, and the reverse.
double HESHW2D_GetYield_rd(const VAR *model_params);
char *HESHW2D_GetCurve_rd(const VAR *model_params);
double HESHW2D_GetYield_rf(const VAR *model_params);
char *HESHW2D_GetCurve_rf(const VAR *model_params);

// The model's values as the methods read them, without conversion.
struct Heshw2dModelInputs {
  double t0 = 0.0, S0 = 0.0, V0 = 0.0, theta = 0.0;
  int rd_choice = 0, rf_choice = 0;
  double y_d = 0.0, y_f = 0.0;
  const char *rd_path = nullptr, *rf_path = nullptr;
  // kappa_V, kappa_d, kappa_f; sigma_V, sigma_d, sigma_f; the six
  // correlations. valid is false when a vector is missing or too short
  // (the other values are then 0).
  double speed[HESHW2D_NFACTOR] = {}, sigma[HESHW2D_NFACTOR] = {};
  double rho[HESHW2D_NCORRELATION] = {};
  bool valid = false;
};
Heshw2dModelInputs heshw2d_model_inputs(const VAR *model_params);

extern Model HESHW2D_model;

#endif
