// The FPS1D model: the volatility of the asset is an exponential of a
// mean-reverting Ornstein-Uhlenbeck factor Y,
//   dS = (r - q) S dt + f(Y) S (sqrt(1 - rho^2) dW + rho dB),  f(y) = sigma_F e^y,
//   dY = -alpha Y dt + nu sqrt(2 alpha) dB,
// W and B independent; nu is the stationary standard deviation of Y.
#ifndef QUORVEL_MOD_FPS1D_FPS1D_H
#define QUORVEL_MOD_FPS1D_FPS1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Fps1dParam {
  FPS1D_CURRENT_DATE = 0,
  FPS1D_SPOT = 1,
  FPS1D_DIVIDEND = 2,
  FPS1D_INTEREST = 3,
  FPS1D_CURRENT_Y = 4,
  FPS1D_ALPHA = 5,
  FPS1D_NU = 6,
  FPS1D_RHO = 7,
  FPS1D_SIGMA_F = 8,
  FPS1D_NVAR = 9
};

int FPS1D_Init(Model *m);
extern Model FPS1D_model;

#endif
