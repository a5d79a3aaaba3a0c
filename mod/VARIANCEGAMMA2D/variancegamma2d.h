// The two-asset Variance Gamma model VARIANCEGAMMA2D: each log-price moves
// by the difference of two gamma variables of rates a+ (the positive part)
// and a- (the negative part) and shape lambda per unit of time; the share
// alpha of that shape is common to both assets, the rest is each asset's
// own.
#ifndef QUORVEL_MOD_VARIANCEGAMMA2D_VARIANCEGAMMA2D_H
#define QUORVEL_MOD_VARIANCEGAMMA2D_VARIANCEGAMMA2D_H

#include <cmath>

#include "common/catalogue.h"

// Positions of the model parameters.
enum VarianceGamma2dParam {
  VG2D_CURRENT_DATE = 0,
  VG2D_SPOT1 = 1,
  VG2D_SPOT2 = 2,
  VG2D_INTEREST = 3,
  VG2D_A_PLUS = 4,
  VG2D_A_MINUS = 5,
  VG2D_LAMBDA = 6,
  VG2D_ALPHA = 7,
  VG2D_NVAR = 8
};

// The model's inputs: spots, the continuous rate r = ln(1 + R/100), the
// gamma rates and shape, the common share and the current date.
struct Vg2dModelInputs {
  double S1, S2, r, a_plus, a_minus, lambda, alpha, t0;
};

inline Vg2dModelInputs vg2d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Vg2dModelInputs in;
  in.S1 = mod[VG2D_SPOT1].Vvalue.V_DOUBLE;
  in.S2 = mod[VG2D_SPOT2].Vvalue.V_DOUBLE;
  in.r = std::log(1.0 + mod[VG2D_INTEREST].Vvalue.V_DOUBLE / 100.0);
  in.a_plus = mod[VG2D_A_PLUS].Vvalue.V_DOUBLE;
  in.a_minus = mod[VG2D_A_MINUS].Vvalue.V_DOUBLE;
  in.lambda = mod[VG2D_LAMBDA].Vvalue.V_DOUBLE;
  in.alpha = mod[VG2D_ALPHA].Vvalue.V_DOUBLE;
  in.t0 = mod[VG2D_CURRENT_DATE].Vvalue.V_DOUBLE;
  return in;
}

int VARIANCEGAMMA2D_Init(Model *m);
extern Model VARIANCEGAMMA2D_model;

#endif
