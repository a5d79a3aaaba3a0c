// The one-factor Vasicek short-rate model Vasicek1D:
// dr = a (b - r) dt + sigma dW.
#ifndef QUORVEL_MOD_VASICEK1D_VASICEK1D_H
#define QUORVEL_MOD_VASICEK1D_VASICEK1D_H

#include "common/catalogue.h"

// Positions of the model parameters (the volatility is stored before the
// long-term mean).
enum Vasicek1dParam {
  VASICEK1D_CURRENT_DATE = 0,
  VASICEK1D_CURRENT_RATE = 1,
  VASICEK1D_SPEED = 2,
  VASICEK1D_VOLATILITY = 3,
  VASICEK1D_LONG_TERM_MEAN = 4,
  VASICEK1D_NVAR = 5
};

int Vasicek1D_Init(Model *m);
extern Model Vasicek1D_model;

#endif
