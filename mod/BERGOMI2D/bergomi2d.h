// The BERGOMI2D model: a forward-variance model with a flat initial curve
// V0 driven by two mean-reverting factors of weights theta and 1 - theta
// and speeds k1 and k2, a common vol of vol nu, and correlations rho1 and
// rho2 between the spot and the factors.
#ifndef QUORVEL_MOD_BERGOMI2D_BERGOMI2D_H
#define QUORVEL_MOD_BERGOMI2D_BERGOMI2D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Bergomi2dParam {
  BERGOMI2D_CURRENT_DATE = 0,
  BERGOMI2D_SPOT = 1,
  BERGOMI2D_DIVIDEND = 2,
  BERGOMI2D_INTEREST = 3,
  BERGOMI2D_V0 = 4,
  BERGOMI2D_NU = 5,
  BERGOMI2D_THETA = 6,
  BERGOMI2D_K1 = 7,
  BERGOMI2D_K2 = 8,
  BERGOMI2D_RHO1 = 9,
  BERGOMI2D_RHO2 = 10,
  BERGOMI2D_NVAR = 11
};

int BERGOMI2D_Init(Model *m);
extern Model BERGOMI2D_model;

#endif
