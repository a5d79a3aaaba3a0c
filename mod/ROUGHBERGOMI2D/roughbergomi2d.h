// The rough Bergomi model ROUGHBERGOMI2D: one asset whose variance is driven
// by a Riemann-Liouville fractional Brownian motion, with a forward variance,
// a volatility of volatility, a spot-volatility correlation and a Hurst
// parameter.
#ifndef QUORVEL_MOD_ROUGHBERGOMI2D_ROUGHBERGOMI2D_H
#define QUORVEL_MOD_ROUGHBERGOMI2D_ROUGHBERGOMI2D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum RoughBergomi2dParam {
  ROUGHBERGOMI2D_CURRENT_DATE = 0,
  ROUGHBERGOMI2D_SPOT = 1,
  ROUGHBERGOMI2D_FORWARD_VARIANCE = 2,
  ROUGHBERGOMI2D_VOL_OF_VOL = 3,
  ROUGHBERGOMI2D_CORRELATION = 4,
  ROUGHBERGOMI2D_HURST = 5,
  ROUGHBERGOMI2D_NVAR = 6
};

extern Model ROUGHBERGOMI2D_model;

// Writes the defaults on first use; returns 0.
int ROUGHBERGOMI2D_Init(Model *m);

#endif
