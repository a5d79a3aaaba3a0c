// The one-dimensional Dupire local-volatility model DUP1D: the spot follows
// dS = (r - q) S dt + sigma(t, S) S dW, with sigma one of two built-in
// surfaces chosen by "Volatility type" (quorvel_local_vol). The time t of
// the surface is the time elapsed since the pricing date.
#ifndef QUORVEL_MOD_DUP1D_DUP1D_H
#define QUORVEL_MOD_DUP1D_DUP1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Dup1dParam {
  DUP1D_CURRENT_DATE = 0,
  DUP1D_SPOT = 1,
  DUP1D_TREND = 2,
  DUP1D_VOLATILITY_TYPE = 3,
  DUP1D_DIVIDEND = 4,
  DUP1D_INTEREST = 5,
  DUP1D_NVAR = 6
};

int DUP1D_Init(Model *m);
extern Model DUP1D_model;

#endif
