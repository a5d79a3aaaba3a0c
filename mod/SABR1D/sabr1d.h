// The SABR model SABR1D: a forward F with stochastic volatility sigma,
//   dF = sigma F^beta dW1,  dsigma = alpha sigma dW2,  d<W1, W2> = rho dt,
// no interest rate and no discounting.
#ifndef QUORVEL_MOD_SABR1D_SABR1D_H
#define QUORVEL_MOD_SABR1D_SABR1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Sabr1dParam {
  SABR1D_CURRENT_DATE = 0,
  SABR1D_SPOT = 1,
  SABR1D_SIGMA0 = 2,
  SABR1D_BETA = 3,
  SABR1D_ALPHA = 4,
  SABR1D_RHO = 5,
  SABR1D_NVAR = 6
};

int SABR1D_Init(Model *m);
extern Model SABR1D_model;

#endif
