// The time-dependent Heston model TIMEHES1D:
//   dS = (r - q) S dt + sqrt(V) S dW1,
//   dV = kappa (theta(t) - V) dt + xi(t) sqrt(V) dW2,  d<W1, W2> = rho(t) dt,
// with theta, xi and rho constant on the intervals [i D, (i + 1) D) and read
// from a data file (row i: theta_i, xi_i, rho_i; further columns ignored).
#ifndef QUORVEL_MOD_TIMEHES1D_TIMEHES1D_H
#define QUORVEL_MOD_TIMEHES1D_TIMEHES1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum TimeHes1dParam {
  TIMEHES1D_CURRENT_DATE = 0,
  TIMEHES1D_SPOT = 1,
  TIMEHES1D_DIVIDEND = 2,
  TIMEHES1D_INTEREST = 3,
  TIMEHES1D_CURRENT_VARIANCE = 4,
  TIMEHES1D_MEAN_REVERSION = 5,
  TIMEHES1D_PARAMETER_FILE = 6,
  TIMEHES1D_INTERVAL = 7,
  TIMEHES1D_NVAR = 8
};

// Returns 0, or MEMORY_ALLOCATION_FAILURE when the file-name buffer cannot
// be allocated.
int TIMEHES1D_Init(Model *m);
extern Model TIMEHES1D_model;

#endif
