// The LIBOR market model with flat initial rates, LMM1D: forward LIBOR rates
// on the tenor grid of the option, all starting from one value, driven by
// one or two Brownian factors with deterministic volatility (the flat level
// on the first factor, a fixed hump function on the second).
#ifndef QUORVEL_MOD_LMM1D_LMM1D_H
#define QUORVEL_MOD_LMM1D_LMM1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Lmm1dParam {
  LMM1D_CURRENT_DATE = 0,
  LMM1D_NUMBER_OF_FACTORS = 1,
  LMM1D_FLAT_INITIAL_RATE = 2,
  LMM1D_FLAT_VOLATILITY = 3,
  LMM1D_NVAR = 4
};

// Keys of the factor-count choice.
enum Lmm1dFactorKey { LMM1D_ONE_FACTOR = 1, LMM1D_TWO_FACTORS = 2 };

// The factor-count choice.
extern QuorvelEnum nbfact;

int LMM1D_Init(Model *m);
extern Model LMM1D_model;

#endif
