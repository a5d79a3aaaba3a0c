// The inflation LIBOR market model with Heston volatility
// INFLATION_LMM_HESTON1D: forward consumer-price-index rates and nominal
// forward LIBOR rates that share one stochastic variance of Heston type.
// The initial nominal and index curves come from the inflation market files.
#ifndef QUORVEL_MOD_INFLATION_LMM_HESTON1D_INFLATION_LMM_HESTON1D_H
#define QUORVEL_MOD_INFLATION_LMM_HESTON1D_INFLATION_LMM_HESTON1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum InflationLmmHeston1dParam {
  ILMMH_CURRENT_DATE = 0,
  ILMMH_INITIAL_CPI_FORWARD = 1,
  ILMMH_SIGMA_CPI = 2,  // sigma_I, volatility of the index forwards
  ILMMH_INITIAL_NOMINAL_RATE = 3,
  ILMMH_SIGMA_NOMINAL = 4,  // sigma_F, volatility of the nominal forward rates
  ILMMH_V0 = 5,             // current variance
  ILMMH_KAPPA = 6,          // speed of mean reversion of the variance
  ILMMH_THETA = 7,          // long-run variance
  ILMMH_SIGMA_V = 8,        // volatility of the variance
  ILMMH_RHO_FI = 9,         // nominal forward rates and index forwards
  ILMMH_RHO_FV = 10,        // nominal forward rates and variance
  ILMMH_RHO_IV = 11,        // index forwards and variance
  ILMMH_RHO_I = 12,         // successive index forwards
  ILMMH_NVAR = 13
};

int INFLATION_LMM_HESTON1D_Init(Model *m);
extern Model INFLATION_LMM_HESTON1D_model;

#endif
