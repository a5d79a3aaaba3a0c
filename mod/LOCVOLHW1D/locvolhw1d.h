// The model LOCVOLHW1D: a power-law local volatility for the stock and a
// mean-reverting Gaussian short rate on a flat forward curve,
//   dS = S (r dt + v S^(beta - 1) dW_S),
//   dr = kappa (theta(t) - r) dt + xi dW_r,  d<W_S, W_r> = rho dt,
// with theta fitted to the flat instantaneous forward rate f.
#ifndef QUORVEL_MOD_LOCVOLHW1D_LOCVOLHW1D_H
#define QUORVEL_MOD_LOCVOLHW1D_LOCVOLHW1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Locvolhw1dParam {
  LOCVOLHW1D_CURRENT_DATE = 0,
  LOCVOLHW1D_SPOT = 1,
  LOCVOLHW1D_CSI = 2,
  LOCVOLHW1D_KAPPA = 3,
  LOCVOLHW1D_V = 4,
  LOCVOLHW1D_BETA = 5,
  LOCVOLHW1D_RHO = 6,
  LOCVOLHW1D_FORWARD_RATE = 7,
  LOCVOLHW1D_NVAR = 8
};

extern Model LOCVOLHW1D_model;

#endif
