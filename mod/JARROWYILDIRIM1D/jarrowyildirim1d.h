// The Jarrow-Yildirim inflation model JarrowYildirim1D: a one-factor
// Gaussian (Hull-White type) nominal short rate, a one-factor Gaussian real
// short rate and a lognormal consumer price index, correlated. The initial
// nominal and real curves come from the inflation market files.
#ifndef QUORVEL_MOD_JARROWYILDIRIM1D_JARROWYILDIRIM1D_H
#define QUORVEL_MOD_JARROWYILDIRIM1D_JARROWYILDIRIM1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum JarrowYildirim1dParam {
  JY1D_CURRENT_DATE = 0,
  JY1D_CURRENT_CPI = 1,
  JY1D_A_NOMINAL = 2,      // a_n, mean reversion of the nominal rate
  JY1D_A_REAL = 3,         // a_r, mean reversion of the real rate
  JY1D_SIGMA_NOMINAL = 4,  // sigma_n
  JY1D_SIGMA_REAL = 5,     // sigma_r
  JY1D_SIGMA_CPI = 6,      // sigma_I
  JY1D_RHO_NR = 7,         // nominal and real rates
  JY1D_RHO_NI = 8,         // nominal rate and index
  JY1D_RHO_RI = 9,         // real rate and index
  JY1D_NVAR = 10
};

int JarrowYildirim1D_Init(Model *m);
extern Model JarrowYildirim1D_model;

#endif
