// The Heston model with a Vasicek short rate HESVASICEK1D: square-root
// variance, Gaussian mean-reverting short rate, a continuous dividend rate:
//   d ln S = (r - q - V/2) dt + sqrt(V) dW_S,
//   dV = kappa (theta - V) dt + gamma sqrt(V) dW_V,
//   dr = a (b - r) dt + sigma_r dW_r,
// with correlations rho_SV, rho_Sr and rho_rV. All rates are plain rates
// (0.04 is four per cent), all times in years.
#ifndef QUORVEL_MOD_HESVASICEK1D_HESVASICEK1D_H
#define QUORVEL_MOD_HESVASICEK1D_HESVASICEK1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Hesvasicek1dParam {
  HESVASICEK1D_CURRENT_DATE = 0,
  HESVASICEK1D_SPOT = 1,
  HESVASICEK1D_DIVIDEND = 2,          // q
  HESVASICEK1D_CURRENT_RATE = 3,      // r0
  HESVASICEK1D_RATE_SPEED = 4,        // a
  HESVASICEK1D_RATE_MEAN = 5,         // b
  HESVASICEK1D_RATE_VOLATILITY = 6,   // sigma_r
  HESVASICEK1D_CURRENT_VARIANCE = 7,  // V0
  HESVASICEK1D_VARIANCE_SPEED = 8,    // kappa
  HESVASICEK1D_VARIANCE_MEAN = 9,     // theta
  HESVASICEK1D_VOL_OF_VARIANCE = 10,  // gamma
  HESVASICEK1D_RHO_SR = 11,
  HESVASICEK1D_RHO_SV = 12,
  HESVASICEK1D_RHO_RV = 13,
  HESVASICEK1D_NVAR = 14
};

int HESVASICEK1D_Init(Model *m);
extern Model HESVASICEK1D_model;

#endif
