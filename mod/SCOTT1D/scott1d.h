// The Scott model SCOTT1D: the logarithm of the volatility is an
// Ornstein-Uhlenbeck process correlated with the asset,
//   dS = (r - q) S dt + sigma S dW1,  sigma = exp(Y),
//   dY = kappa (theta - Y) dt + nu dW2,  d<W1, W2> = rho dt,
// with Y(0) = V0: "V0" is the initial log-volatility and "Long-Run of Vt"
// its long-run level. Parameter positions: OuSvParam.
#ifndef QUORVEL_MOD_SCOTT1D_SCOTT1D_H
#define QUORVEL_MOD_SCOTT1D_SCOTT1D_H

#include "common/catalogue.h"
#include "common/math/stochastic_vol/ou_stochastic_vol.h"

int SCOTT1D_Init(Model *m);
extern Model SCOTT1D_model;

#endif
