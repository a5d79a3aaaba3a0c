// The 4/2 stochastic-volatility model HES4over2: square-root variance and a
// spot volatility a sqrt(V) + b / sqrt(V),
//   dS = S ((r - q) dt + (a sqrt(V) + b / sqrt(V)) dW),
//   dV = kappa (theta - V) dt + sigma sqrt(V) dB,  d<W, B> = rho dt.
#ifndef QUORVEL_MOD_HES4OVER2_HES4OVER2_H
#define QUORVEL_MOD_HES4OVER2_HES4OVER2_H

#include <cmath>

#include "common/catalogue.h"

// Positions of the model parameters.
enum Hes4over2Param {
  HES4OVER2_CURRENT_DATE = 0,
  HES4OVER2_SPOT = 1,
  HES4OVER2_DIVIDEND = 2,
  HES4OVER2_INTEREST = 3,
  HES4OVER2_A = 4,
  HES4OVER2_B = 5,
  HES4OVER2_CURRENT_VARIANCE = 6,
  HES4OVER2_MEAN_REVERSION = 7,
  HES4OVER2_LONG_RUN_VARIANCE = 8,
  HES4OVER2_VOL_OF_VARIANCE = 9,
  HES4OVER2_RHO = 10,
  HES4OVER2_NVAR = 11
};

// The model's inputs as the pricing reads them: r = ln(1 + R/100) and
// q = ln(1 + D/100).
struct Hes4over2Inputs {
  double t0, S0, q, r, a, b, V0, kappa, theta, sigma, rho;
};

inline Hes4over2Inputs hes4over2_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  const auto at = [&](int i) { return mod[i].Vvalue.V_DOUBLE; };
  return Hes4over2Inputs{at(HES4OVER2_CURRENT_DATE),
                         at(HES4OVER2_SPOT),
                         std::log(1.0 + at(HES4OVER2_DIVIDEND) / 100.0),
                         std::log(1.0 + at(HES4OVER2_INTEREST) / 100.0),
                         at(HES4OVER2_A),
                         at(HES4OVER2_B),
                         at(HES4OVER2_CURRENT_VARIANCE),
                         at(HES4OVER2_MEAN_REVERSION),
                         at(HES4OVER2_LONG_RUN_VARIANCE),
                         at(HES4OVER2_VOL_OF_VARIANCE),
                         at(HES4OVER2_RHO)};
}

int HES4over2_Init(Model *m);
extern Model HES4over2_model;

#endif
