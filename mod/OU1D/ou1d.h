// The Ornstein-Uhlenbeck energy model OU1D: ln S_t = ln f(t) + X_t with the
// seasonal level f(t) = a1 + a2 sin(a3 t) (t from the valuation date) and
// dX = -kappa X dt + sigma dW, X_0 = ln S0 - ln f(0).
#ifndef QUORVEL_MOD_OU1D_OU1D_H
#define QUORVEL_MOD_OU1D_OU1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Ou1dParam {
  OU1D_CURRENT_DATE = 0,
  OU1D_SPOT = 1,
  OU1D_R = 2,
  OU1D_SPEED = 3,
  OU1D_SIGMA = 4,
  OU1D_A1 = 5,
  OU1D_A2 = 6,
  OU1D_A3 = 7,
  OU1D_NVAR = 8
};

int OU1D_Init(Model *m);
extern Model OU1D_model;

#endif
