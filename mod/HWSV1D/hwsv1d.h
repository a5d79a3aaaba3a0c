// The Hull-White stochastic-variance equity model: the spot's variance V
// follows a geometric Brownian motion with drift mu and volatility xi,
// correlated with the spot's noise by rho:
//   dS = S ((r - q) dt + sqrt(V) dW1),  dV = V (mu dt + xi dW2),  d<W1, W2> = rho dt.
// Its sources use the prefix HWSV1D (HW1D_ names the short-rate model
// HULLWHITE1D's parameters); its records keep the identifiers HW1D, HW1D_STD
// and HW1D_VOL that the menus, batch files and help documents name.
#ifndef QUORVEL_MOD_HWSV1D_HWSV1D_H
#define QUORVEL_MOD_HWSV1D_HWSV1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum HwSv1dParam {
  HWSV1D_CURRENT_DATE = 0,
  HWSV1D_SPOT = 1,
  HWSV1D_DIVIDEND = 2,
  HWSV1D_INTEREST = 3,
  HWSV1D_CURRENT_VARIANCE = 4,
  HWSV1D_MEAN = 5,
  HWSV1D_VOL_OF_VOL = 6,
  HWSV1D_RHO = 7,
  HWSV1D_NVAR = 8
};

int HWSV1D_Init(Model *m);
extern Model HWSV1D_model;

#endif
