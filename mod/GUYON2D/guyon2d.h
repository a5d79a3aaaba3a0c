// The two-dimensional model GUYON2D, without rates: two assets with the
// local volatilities sigma_1(x) = 0.2 + 0.05 x/(x + 1) and
// sigma_2(x) = 0.3 + 0.05 x/(x + 1), coupled by a stochastic correlation
// chosen so that the ratio X = S1/S2 keeps the local volatility
// sigma_X(x) = 0.2 + 0.05 x/(x + 1).
#ifndef QUORVEL_MOD_GUYON2D_GUYON2D_H
#define QUORVEL_MOD_GUYON2D_GUYON2D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Guyon2dParam {
  GUYON2D_CURRENT_DATE = 0,
  GUYON2D_SPOT1 = 1,
  GUYON2D_SPOT2 = 2,
  GUYON2D_FREQUENCY = 3,
  GUYON2D_NVAR = 4
};

// The model's fixed local volatilities.
inline double guyon2d_sigma1(double x) { return 0.2 + 0.05 * x / (x + 1); }
inline double guyon2d_sigma2(double x) { return 0.3 + 0.05 * x / (x + 1); }
inline double guyon2d_sigma_ratio(double x) { return 0.2 + 0.05 * x / (x + 1); }

int GUYON2D_Init(Model *m);
extern Model GUYON2D_model;

#endif
