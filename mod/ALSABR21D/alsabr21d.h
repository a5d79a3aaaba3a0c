// The ALSABR21D model: the spot is A0 h(Z) times a lognormal factor of
// volatility eta, Z a square-root factor of dimension a1 and mean reversion
// a2 started at z0, and h the scale function c1 M(alpha, a1/2, a2 z/2) +
// c2 U(alpha, a1/2, a2 z/2) with alpha = -mu/a2 (Kummer's M, Tricomi's U).
#ifndef QUORVEL_MOD_ALSABR21D_ALSABR21D_H
#define QUORVEL_MOD_ALSABR21D_ALSABR21D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Alsabr21dParam {
  ALSABR21D_CURRENT_DATE = 0,
  ALSABR21D_SPOT = 1,
  ALSABR21D_Z0 = 2,
  ALSABR21D_DIVIDEND = 3,
  ALSABR21D_INTEREST = 4,
  ALSABR21D_MU = 5,
  ALSABR21D_ETA = 6,
  ALSABR21D_A1 = 7,
  ALSABR21D_A2 = 8,
  ALSABR21D_C1 = 9,
  ALSABR21D_C2 = 10,
  ALSABR21D_NVAR = 11
};

int ALSABR21D_Init(Model *m);
extern Model ALSABR21D_model;

#endif
