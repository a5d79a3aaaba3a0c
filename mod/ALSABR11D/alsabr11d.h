// The ALSABR11D model: given the terminal value z of a square-root factor
// Z, started at z0, the spot is lognormal; gamma sets the factor's
// dimension 2 (gamma - 1)/gamma and, with eta, its mean reversion
// eta^2 (2 - gamma)/gamma. Below gamma = 1 the factor can be absorbed at 0.
#ifndef QUORVEL_MOD_ALSABR11D_ALSABR11D_H
#define QUORVEL_MOD_ALSABR11D_ALSABR11D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Alsabr11dParam {
  ALSABR11D_CURRENT_DATE = 0,
  ALSABR11D_SPOT = 1,
  ALSABR11D_Z0 = 2,
  ALSABR11D_GAMMA = 3,
  ALSABR11D_ETA = 4,
  ALSABR11D_DIVIDEND = 5,
  ALSABR11D_INTEREST = 6,
  ALSABR11D_NVAR = 7
};

int ALSABR11D_Init(Model *m);
extern Model ALSABR11D_model;

#endif
