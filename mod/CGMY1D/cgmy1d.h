// The CGMY model CGMY1D: a pure-jump Levy model of the log-price with Levy
// density C e^(-G |x|)/|x|^(1+Y) for x < 0 and C e^(-M x)/x^(1+Y) for x > 0.
// Under the pricing measure ln S(t0 + t) = ln S0 + (r - q + omega) t + X(t),
// with omega the martingale correction
//   omega = -C Gamma(-Y) [(M - 1)^Y - M^Y + (G + 1)^Y - G^Y]   (Y != 1),
//   omega = C [M ln M - (M - 1) ln(M - 1) + G ln G - (G + 1) ln(G + 1)] (Y = 1).
#ifndef QUORVEL_MOD_CGMY1D_CGMY1D_H
#define QUORVEL_MOD_CGMY1D_CGMY1D_H

#include <cmath>

#include "common/catalogue.h"

// Positions of the model parameters.
enum Cgmy1dParam {
  CGMY1D_CURRENT_DATE = 0,
  CGMY1D_SPOT = 1,
  CGMY1D_TREND = 2,
  CGMY1D_DIVIDEND = 3,
  CGMY1D_INTEREST = 4,
  CGMY1D_C = 5,
  CGMY1D_G = 6,
  CGMY1D_M = 7,
  CGMY1D_Y = 8,
  CGMY1D_NVAR = 9
};

// The model's inputs as the pricing methods use them: spot, continuous
// rates r = ln(1 + R/100) and q = ln(1 + D/100), the four shape parameters
// and the current date.
struct Cgmy1dModelInputs {
  double S, r, q, C, G, M, Y, t0;
};

inline Cgmy1dModelInputs cgmy1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Cgmy1dModelInputs in;
  in.S = mod[CGMY1D_SPOT].Vvalue.V_DOUBLE;
  in.r = std::log(1.0 + mod[CGMY1D_INTEREST].Vvalue.V_DOUBLE / 100.0);
  in.q = std::log(1.0 + mod[CGMY1D_DIVIDEND].Vvalue.V_DOUBLE / 100.0);
  in.C = mod[CGMY1D_C].Vvalue.V_DOUBLE;
  in.G = mod[CGMY1D_G].Vvalue.V_DOUBLE;
  in.M = mod[CGMY1D_M].Vvalue.V_DOUBLE;
  in.Y = mod[CGMY1D_Y].Vvalue.V_DOUBLE;
  in.t0 = mod[CGMY1D_CURRENT_DATE].Vvalue.V_DOUBLE;
  return in;
}

int CGMY1D_Init(Model *m);
extern Model CGMY1D_model;

#endif
