// The Stein-Stein model STEIN1D: the volatility itself is an
// Ornstein-Uhlenbeck process correlated with the asset,
//   dS = (r - q) S dt + sigma S dW1,
//   dsigma = kappa (theta - sigma) dt + nu dW2,  d<W1, W2> = rho dt,
// sigma(0) = V0. Parameter positions: OuSvParam.
#ifndef QUORVEL_MOD_STEIN1D_STEIN1D_H
#define QUORVEL_MOD_STEIN1D_STEIN1D_H

#include "common/catalogue.h"
#include "common/math/stochastic_vol/ou_stochastic_vol.h"

int STEIN1D_Init(Model *m);
extern Model STEIN1D_model;

#endif
