// The Hawkes order-flow model HAWKES_TRADING for optimal execution. Market
// orders of other participants arrive as a two-dimensional Hawkes process:
// buy and sell intensities relax to a baseline at the average speed and
// jump at each order, by the self excitation on the order's side and by the
// cross excitation on the other. Each order of exponential size moves the
// price by a permanent part and a transient part that relaxes at the initial
// speed. A trader liquidates a position before maturity in blocks whose own
// impact is split between permanent and transient parts, against a market
// of the given depth.
#ifndef QUORVEL_MOD_HAWKES_TRADING_HAWKES_TRADING_H
#define QUORVEL_MOD_HAWKES_TRADING_HAWKES_TRADING_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum HawkesTradingParam {
  HAWKES_TRADING_RHO = 0,
  HAWKES_TRADING_MU = 1,
  HAWKES_TRADING_M = 2,
  HAWKES_TRADING_KAPPA = 3,
  HAWKES_TRADING_PSI = 4,
  HAWKES_TRADING_PHI = 5,
  HAWKES_TRADING_NU = 6,
  HAWKES_TRADING_D0 = 7,
  HAWKES_TRADING_P0 = 8,
  HAWKES_TRADING_LB0 = 9,
  HAWKES_TRADING_LS0 = 10,
  HAWKES_TRADING_EPS = 11,
  HAWKES_TRADING_Q = 12,
  HAWKES_TRADING_NVAR = 13
};

int HAWKES_TRADING_Init(Model *m);
extern Model HAWKES_TRADING_model;

#endif
