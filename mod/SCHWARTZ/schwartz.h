// The two-factor commodity model SCHWARTZ: the spot price and a
// mean-reverting second factor (the convenience yield) are correlated
// diffusions,
//   dS/S = (r - delta) dt + sigma_S dW1,
//   d delta = alpha (m - delta) dt + sigma_delta dW2,  d<W1, W2> = rho dt.
#ifndef QUORVEL_MOD_SCHWARTZ_SCHWARTZ_H
#define QUORVEL_MOD_SCHWARTZ_SCHWARTZ_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum SchwartzParam {
  SCHWARTZ_CURRENT_DATE = 0,
  SCHWARTZ_INTEREST = 1,     // annual rate in percent, r = ln(1 + R/100)
  SCHWARTZ_DIVIDEND = 2,     // annual rate in percent, d = ln(1 + R/100)
  SCHWARTZ_SIGMA_DELTA = 3,  // volatility of the second factor
  SCHWARTZ_SIGMA_S = 4,      // spot volatility
  SCHWARTZ_ALPHA = 5,        // reversion speed of the second factor
  SCHWARTZ_CORRELATION = 6,
  SCHWARTZ_NVAR = 7
};

extern Model SCHWARTZ_model;
int SCHWARTZ_Init(Model *m);

#endif
