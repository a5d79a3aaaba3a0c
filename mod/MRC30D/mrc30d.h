// Thirty stocks with local volatilities and a random correlation matrix.
#ifndef QUORVEL_MOD_MRC30D_MRC30D_H
#define QUORVEL_MOD_MRC30D_MRC30D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Mrc30dParam {
  MRC30D_SIZE = 0,
  MRC30D_CURRENT_DATE = 1,
  MRC30D_INTEREST = 2,
  MRC30D_KAPPA = 3,
  MRC30D_ETA = 4,
  MRC30D_GAMMA = 5,
  MRC30D_A = 6,
  MRC30D_INITIAL_WEIGHTS = 7,           // data file
  MRC30D_LOCAL_VOLATILITIES = 8,        // data file
  MRC30D_BASKET_CORRELATION = 9,        // data file
  MRC30D_BASKET_LOCAL_VOLATILITY = 10,  // data file
  MRC30D_NVAR = 11
};

extern Model MRC30D_model;

// Fills the parameters on first use; every call allocates the file-name
// buffers that are missing. Returns 0, or 2 when a buffer cannot be
// allocated.
int MRC30D_Init(Model *m);

#endif
