// The LIBOR market model with Heston volatility, LMM_HESTON1D: flat initial
// forward LIBORs whose factor volatilities (the flat level on the first
// factor, a fixed hump function on the second) are scaled by the square root
// of one variance of square-root type, correlated with the first factor.
#ifndef QUORVEL_MOD_LMM_HESTON1D_LMM_HESTON1D_H
#define QUORVEL_MOD_LMM_HESTON1D_LMM_HESTON1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum LmmHeston1dParam {
  LMM_HESTON1D_CURRENT_DATE = 0,
  LMM_HESTON1D_NUMBER_OF_FACTORS = 1,
  LMM_HESTON1D_FLAT_INITIAL_RATE = 2,
  LMM_HESTON1D_FLAT_VOLATILITY = 3,
  LMM_HESTON1D_CURRENT_VARIANCE = 4,
  LMM_HESTON1D_MEAN_REVERSION = 5,
  LMM_HESTON1D_LONG_RUN_VARIANCE = 6,
  LMM_HESTON1D_VOL_OF_VOL = 7,
  LMM_HESTON1D_RHO1 = 8,
  LMM_HESTON1D_RHO2 = 9,
  LMM_HESTON1D_NVAR = 10
};

// Keys of the factor-count choice.
enum LmmHeston1dFactorKey { LMM_HESTON1D_ONE_FACTOR = 1, LMM_HESTON1D_TWO_FACTORS = 2 };

// The factor-count choice.
extern QuorvelEnum nbfacthes;

int LMM_HESTON1D_Init(Model *m);
extern Model LMM_HESTON1D_model;

#endif
