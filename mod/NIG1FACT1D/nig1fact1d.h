// The one-factor NIG energy model NIG1FACT1D: a forward price whose
// log-increments over equal periods are normal inverse Gaussian with
// parameters alpha, beta, delta and drift mu per unit time. "Annual
// Interest Rate", "Sigma" and "lambda" are carried by the model but read by
// none of its methods.
#ifndef QUORVEL_MOD_NIG1FACT1D_NIG1FACT1D_H
#define QUORVEL_MOD_NIG1FACT1D_NIG1FACT1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Nig1fact1dParam {
  NIG1FACT1D_CURRENT_DATE = 0,
  NIG1FACT1D_FORWARD = 1,
  NIG1FACT1D_INTEREST = 2,
  NIG1FACT1D_ALPHA = 3,
  NIG1FACT1D_BETA = 4,
  NIG1FACT1D_DELTA = 5,
  NIG1FACT1D_MU = 6,
  NIG1FACT1D_SIGMA = 7,
  NIG1FACT1D_LAMBDA = 8,
  NIG1FACT1D_NVAR = 9
};

int NIG1FACT1D_Init(Model *m);
extern Model NIG1FACT1D_model;

#endif
