// The model LOCAL_VOL: a defaultable stock for the callable convertible
// bonds. Up to default the spot follows
//   dS = S ((r - q + lambda(S)) dt + sigma dW),  lambda(S) = 0.02 (S0/S)^1.2,
// and at default the stock loses the fraction eta of its value.
#ifndef QUORVEL_MOD_LOCAL_VOL_LOCAL_VOL_H
#define QUORVEL_MOD_LOCAL_VOL_LOCAL_VOL_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum LocalVolParam {
  LOCAL_VOL_SPOT = 0,
  LOCAL_VOL_INTEREST_RATE = 1,
  LOCAL_VOL_DIVIDEND_RATE = 2,
  LOCAL_VOL_FRACTIONAL_LOSS = 3,
  LOCAL_VOL_VOLATILITY = 4,
  LOCAL_VOL_NVAR = 5
};

extern Model LOCAL_VOL_model;

#endif
