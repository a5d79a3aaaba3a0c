// The two-asset Wishart model WISHART2D: the instantaneous covariance of the
// two log-prices is driven by a 2 x 2 Wishart matrix process with alpha
// degrees of freedom, drift matrix b, volatility matrix Q and initial matrix
// X0 (the matrices are entered row by row as four-entry vectors).
#ifndef QUORVEL_MOD_WISHART2D_H
#define QUORVEL_MOD_WISHART2D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Wishart2dParam {
  WISHART2D_CURRENT_DATE = 0,
  WISHART2D_SPOT = 1,      // vector of 2
  WISHART2D_INTEREST = 2,  // percent
  WISHART2D_DIVIDEND = 3,  // vector of 2, used as entered
  WISHART2D_ALPHA = 4,
  WISHART2D_B = 5,   // vector of 4, row by row
  WISHART2D_X0 = 6,  // vector of 4, row by row
  WISHART2D_Q = 7,   // vector of 4, row by row
  WISHART2D_NVAR = 8
};

extern Model WISHART2D_model;

// Writes the defaults on first use and re-creates any vector parameter that
// went missing. Returns 0, or MEMORY_ALLOCATION_FAILURE when a vector cannot
// be created.
int WISHART2D_Init(Model *m);

// A 2 x 2 matrix stored row by row: a[0] a[1] / a[2] a[3].
using Wishart2dMat = double[4];

// The model's inputs as the methods use them.
struct Wishart2dInputs {
  double t0 = 0;
  double S0[2] = {0, 0};
  double r = 0;  // log(1 + R/100)
  double q[2] = {0, 0};
  double alpha = 0;
  double b[4] = {0, 0, 0, 0};
  double X0[4] = {0, 0, 0, 0};
  double Q[4] = {0, 0, 0, 0};
};

// Reads the model parameters. Returns 0, or COMPUTATION_FAILED with a message
// when a vector parameter is missing or has the wrong number of entries.
int wishart2d_inputs(const VAR *mod, Wishart2dInputs *in);

#endif
