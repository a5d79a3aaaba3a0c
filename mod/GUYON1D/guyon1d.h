// The one-dimensional local-stochastic-volatility model GUYON1D, without
// rates: dS = sigma_LV (a_t / sqrt(E[a_t^2 | S_t])) S dW, where the
// stochastic volatility a_t is "Sigma Lower" when the spot has risen over the
// last monitoring period and "Sigma Upper" otherwise. The leverage keeps the
// flat local volatility sigma_LV ("Sigma Loc Vol (BS)").
#ifndef QUORVEL_MOD_GUYON1D_GUYON1D_H
#define QUORVEL_MOD_GUYON1D_GUYON1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Guyon1dParam {
  GUYON1D_CURRENT_DATE = 0,
  GUYON1D_SPOT = 1,
  GUYON1D_SIGMA_LOWER = 2,
  GUYON1D_SIGMA_UPPER = 3,
  GUYON1D_SIGMA_LOC_VOL = 4,
  GUYON1D_FREQUENCY = 5,
  GUYON1D_NVAR = 6
};

int GUYON1D_Init(Model *m);
extern Model GUYON1D_model;

#endif
