// The BNS model: the variance is an Ornstein-Uhlenbeck process driven by a
// compound Poisson process with exponential jumps (intensity alpha, jump
// rate beta, mean reversion lambda), and every jump of the driving process
// also moves the log-price by rho times its size.
#ifndef QUORVEL_MOD_BNS_BNS_H
#define QUORVEL_MOD_BNS_BNS_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum BnsParam {
  BNS_CURRENT_DATE = 0,
  BNS_SPOT = 1,
  BNS_DIVIDEND = 2,
  BNS_INTEREST = 3,
  BNS_CURRENT_VARIANCE = 4,
  BNS_LAMBDA = 5,
  BNS_RHO = 6,
  BNS_BETA = 7,
  BNS_ALPHA = 8,
  BNS_NVAR = 9
};

int BNS_Init(Model *m);
extern Model BNS_model;

#endif
