// The DPS model: Heston's stochastic variance with jumps in the price, jumps
// in the variance and simultaneous correlated jumps in both.
#ifndef QUORVEL_MOD_DPS_DPS_H
#define QUORVEL_MOD_DPS_DPS_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum DpsParam {
  DPS_CURRENT_DATE = 0,
  DPS_SPOT = 1,
  DPS_DIVIDEND = 2,
  DPS_INTEREST = 3,
  DPS_RHO = 4,
  DPS_CURRENT_VARIANCE = 5,
  DPS_MEAN_REVERSION = 6,
  DPS_LONG_RUN_VARIANCE = 7,
  DPS_VOL_OF_VOL = 8,
  DPS_LAMBDA_SPOT_JUMP = 9,
  DPS_MEAN_SPOT_JUMP = 10,
  DPS_VARIANCE_SPOT_JUMP = 11,
  DPS_LAMBDA_VARIANCE_JUMP = 12,
  DPS_MEAN_VARIANCE_JUMP = 13,
  DPS_LAMBDA_CORRELATED_JUMP = 14,
  DPS_MEAN_SPOT_JUMP_CORRELATED = 15,
  DPS_VARIANCE_SPOT_JUMP_CORRELATED = 16,
  DPS_MEAN_VARIANCE_JUMP_CORRELATED = 17,
  DPS_RHO_JUMP = 18,
  DPS_NVAR = 19
};

int DPS_Init(Model *m);
extern Model DPS_model;

#endif
