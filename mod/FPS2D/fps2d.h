// The FPS2D model: the volatility of the asset is e^(Y + Z), the exponential
// of a fast and a slow mean-reverting factor,
//   dS = (r - q) S dt + e^(Y + Z) S dW0,
//   dY = kappa_f (m_f - Y) dt + sigma_Y sqrt(2 kappa_f) dW1   (fast),
//   dZ = kappa_s (m_s - Z) dt + sigma_Z sqrt(2 kappa_s) dW2   (slow),
// corr(W0, W1) = rho1, corr(W0, W2) = rho2,
// corr(W1, W2) = rho1 rho2 + rho12 sqrt(1 - rho1^2).
#ifndef QUORVEL_MOD_FPS2D_FPS2D_H
#define QUORVEL_MOD_FPS2D_FPS2D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Fps2dParam {
  FPS2D_CURRENT_DATE = 0,
  FPS2D_SPOT = 1,
  FPS2D_DIVIDEND = 2,
  FPS2D_INTEREST = 3,
  FPS2D_CURRENT_Y = 4,
  FPS2D_CURRENT_Z = 5,
  FPS2D_SIGMA_Y = 6,
  FPS2D_SIGMA_Z = 7,
  FPS2D_KAPPA_SLOW = 8,
  FPS2D_KAPPA_FAST = 9,
  FPS2D_MEAN_SLOW = 10,
  FPS2D_MEAN_FAST = 11,
  FPS2D_RHO1 = 12,
  FPS2D_RHO2 = 13,
  FPS2D_RHO12 = 14,
  FPS2D_NVAR = 15
};

int FPS2D_Init(Model *m);
extern Model FPS2D_model;

#endif
