// The one-asset jump model BMSPECTRALY_NEGATIVE1D: a Brownian motion with
// volatility "Sigma" plus a spectrally negative (downward only) tempered
// stable jump part of index "AlphaMinus", tempering "LambdaMinus" and scale
// "Cminus". No pricing method is built on it yet.
#ifndef QUORVEL_MOD_BMSPECTRALY_NEGATIVE1D_BMSPECTRALY_NEGATIVE1D_H
#define QUORVEL_MOD_BMSPECTRALY_NEGATIVE1D_BMSPECTRALY_NEGATIVE1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum BmSpectralyNegative1dParam {
  BMSN1D_CURRENT_DATE = 0,
  BMSN1D_SPOT = 1,
  BMSN1D_DIVIDEND = 2,
  BMSN1D_INTEREST = 3,
  BMSN1D_SIGMA = 4,
  BMSN1D_ALPHA_MINUS = 5,
  BMSN1D_LAMBDA_MINUS = 6,
  BMSN1D_C_MINUS = 7,
  BMSN1D_NVAR = 8
};

extern Model BMSPECTRALY_NEGATIVE1D_model;
int BMSPECTRALY_NEGATIVE1D_Init(Model *m);

#endif
