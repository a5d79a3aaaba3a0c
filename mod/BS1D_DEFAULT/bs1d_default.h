// One-dimensional Black-Scholes model whose counterparty defaults at a
// constant intensity (counterparty-risk class).
#ifndef QUORVEL_MOD_BS1D_DEFAULT_BS1D_DEFAULT_H
#define QUORVEL_MOD_BS1D_DEFAULT_BS1D_DEFAULT_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Bs1dDefaultParam {
  BS1D_DEFAULT_SPOT = 0,
  BS1D_DEFAULT_INTEREST,
  BS1D_DEFAULT_VOLATILITY,
  BS1D_DEFAULT_INTENSITY,
  BS1D_DEFAULT_RECOVERY,
  BS1D_DEFAULT_PROVISION,
  BS1D_DEFAULT_NVAR
};

extern Model BS1D_DEFAULT_model;

int BS1D_DEFAULT_Init(Model *m);

#endif
