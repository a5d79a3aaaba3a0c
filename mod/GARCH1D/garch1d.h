// The GARCH(1,1) model of one asset in daily steps: under the pricing
// measure the log-return of day t is sigma_t z_t - sigma_t^2/2 + r/252 with
// sigma_t^2 = alpha0 + alpha1 sigma_(t-1)^2 (z_(t-1) - lambda)^2
//             + beta1 sigma_(t-1)^2.
#ifndef QUORVEL_MOD_GARCH1D_GARCH1D_H
#define QUORVEL_MOD_GARCH1D_GARCH1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Garch1dParam {
  GARCH1D_CURRENT_DATE = 0,
  GARCH1D_SPOT = 1,
  GARCH1D_INTEREST = 2,
  GARCH1D_ALPHA0 = 3,
  GARCH1D_ALPHA1 = 4,
  GARCH1D_LAMBDA = 5,
  GARCH1D_BETA1 = 6,
  GARCH1D_NVAR = 7
};

int GARCH1D_Init(Model *m);
extern Model GARCH1D_model;

#endif
