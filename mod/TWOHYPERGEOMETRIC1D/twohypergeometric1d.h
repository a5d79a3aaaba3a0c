// The two-hypergeometric volatility model TWOHYPERGEOMETRIC1D: no interest
// rate, the log-volatility Y (Y(0) = y0, variance V = e^{2Y}) has a
// mean-reverting drift, for which at eps = 0 the variance follows
// dV/dt = 2a V - c V^2, and a noise eta eps dW2 correlated (rho) with the
// spot's noise.
#ifndef QUORVEL_MOD_TWOHYPERGEOMETRIC1D_TWOHYPERGEOMETRIC1D_H
#define QUORVEL_MOD_TWOHYPERGEOMETRIC1D_TWOHYPERGEOMETRIC1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum TwoHyperGeometric1dParam {
  TWOHYPERGEOMETRIC1D_CURRENT_DATE = 0,
  TWOHYPERGEOMETRIC1D_SPOT = 1,
  TWOHYPERGEOMETRIC1D_Y0 = 2,
  TWOHYPERGEOMETRIC1D_A = 3,
  TWOHYPERGEOMETRIC1D_C = 4,
  TWOHYPERGEOMETRIC1D_EPSILON = 5,
  TWOHYPERGEOMETRIC1D_ETA = 6,
  TWOHYPERGEOMETRIC1D_RHO = 7,
  TWOHYPERGEOMETRIC1D_NVAR = 8
};

int TWOHYPERGEOMETRIC1D_Init(Model *m);
extern Model TWOHYPERGEOMETRIC1D_model;

#endif
