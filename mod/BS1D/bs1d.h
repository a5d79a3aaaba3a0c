// The one-dimensional Black-Scholes model BS1D: one asset with constant
// volatility, a continuous dividend yield and a constant interest rate.
#ifndef QUORVEL_MOD_BS1D_H
#define QUORVEL_MOD_BS1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Bs1dParam {
  BS1D_CURRENT_DATE = 0,
  BS1D_SPOT = 1,
  BS1D_TREND = 2,
  BS1D_VOLATILITY = 3,
  BS1D_DIVIDEND = 4,
  BS1D_INTEREST = 5,
  BS1D_NVAR = 6
};

int BS1D_Init(Model *m);
extern Model BS1D_model;

#endif
