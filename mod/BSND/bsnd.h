// N-dimensional Black-Scholes model: a basket of assets with their own spots,
// volatilities and dividend yields, one correlation and one interest rate.
#ifndef QUORVEL_MOD_BSND_H
#define QUORVEL_MOD_BSND_H

#include "common/catalogue.h"
#include "common/record_builder.h"

// Positions of the model parameters.
enum BsndParam {
  BSND_SIZE = 0,
  BSND_CURRENT_DATE = 1,
  BSND_SPOT = 2,        // one value per asset
  BSND_VOLATILITY = 3,  // one value per asset
  BSND_DIVIDEND = 4,    // one value per asset
  BSND_CORRELATION = 5,
  BSND_INTEREST = 6,
  BSND_NVAR = 7
};

extern Model BSND_model;

int BSND_Init(Model *m);
// Setter of "Model Size": resizes the three per-asset vectors to the new
// size and refills them with their defaults.
void set_Model_Size(VAR *params);

// The parameters at their defaults, in the order above; the per-asset
// vectors are created by bsnd_asset_vectors.
inline constexpr QuorvelVarList bsnd_params = quorvel_list(
    {quorvel_with_setter(quorvel_int_var("Model Size", QUORVEL_POSINTTYPE, 3, QUORVEL_FIXED),
                         set_Model_Size),
     quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_storage_var("Spot", QUORVEL_VECTORTYPE),
     quorvel_storage_var("Volatility", QUORVEL_VECTORTYPE),
     quorvel_storage_var("Annual Dividend Rate", QUORVEL_VECTORTYPE),
     quorvel_real_var("Correlation", QUORVEL_PLUSMINUSONETYPE, 0.0),
     quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 5.0)});
static_assert(bsnd_params.n == BSND_NVAR);
// Creates the per-asset vectors that params (laid out as above) lacks, at
// the size params[BSND_SIZE] holds, filled with their defaults. Returns 0, or
// 1 when a vector cannot be created.
int bsnd_asset_vectors(VAR *params);

#endif
