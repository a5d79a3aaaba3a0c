// The Bhar-Chiarella one-factor forward-rate model: the forward rate f(t, T)
// has volatility (alpha0 + alphar r + alphaf f(t, tau))^gamma e^(-lambda (T - t)),
// a level of the short rate r and of the forward rate of one fixed maturity
// tau; the initial forward curve is beta0 + beta1 (1 - e^(-eta s)).
#ifndef QUORVEL_MOD_BHARCHIARELLA1D_BHARCHIARELLA1D_H
#define QUORVEL_MOD_BHARCHIARELLA1D_BHARCHIARELLA1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum BharChiarella1dParam {
  BC1D_CURRENT_DATE = 0,
  BC1D_ALPHA0 = 1,
  BC1D_ALPHAR = 2,
  BC1D_ALPHAF = 3,
  BC1D_GAMMA = 4,
  BC1D_TAU = 5,
  BC1D_LAMBDA = 6,
  BC1D_BETA0 = 7,
  BC1D_BETA1 = 8,
  BC1D_ETA = 9,
  BC1D_NVAR = 10
};

int BharChiarella1D_Init(Model *m);
extern Model BharChiarella1D_model;

#endif
