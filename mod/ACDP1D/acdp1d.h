// The crisis time-change model ACDP1D: a Black-Scholes asset run on a random
// clock. Crises arrive as a Poisson process of intensity lambda; after each
// crisis the clock restarts and grows like c^2 s^(2D) in the time s since
// that crisis, so volatility bursts right after a crisis and calms down
// later. The clock scale c is chosen so that the long-run mean variance rate
// is v^2.
#ifndef QUORVEL_MOD_ACDP1D_ACDP1D_H
#define QUORVEL_MOD_ACDP1D_ACDP1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Acdp1dParam {
  ACDP1D_CURRENT_DATE = 0,
  ACDP1D_SPOT = 1,
  ACDP1D_INTEREST = 2,
  ACDP1D_V = 3,
  ACDP1D_LAMBDA = 4,
  ACDP1D_D = 5,
  ACDP1D_NVAR = 6
};

int ACDP1D_Init(Model *m);
extern Model ACDP1D_model;

#endif
