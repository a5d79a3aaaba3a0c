// Credit portfolio whose default intensity is a self-exciting process.
#ifndef QUORVEL_MOD_HAWKES_INTENSITY_HAWKES_INTENSITY_H
#define QUORVEL_MOD_HAWKES_INTENSITY_HAWKES_INTENSITY_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum HawkesIntensityParam {
  HAWKES_INTENSITY_COMPANIES = 0,
  HAWKES_INTENSITY_LAMBDA_0 = 1,
  HAWKES_INTENSITY_LONG_RUN_VARIANCE = 2,
  HAWKES_INTENSITY_MEAN_REVERSION = 3,
  HAWKES_INTENSITY_LOSS_IMPACT = 4,
  HAWKES_INTENSITY_INTEREST = 5,
  HAWKES_INTENSITY_NVAR = 6
};

extern Model HAWKES_INTENSITY_model;
int HAWKES_INTENSITY_Init(Model *m);

#endif
