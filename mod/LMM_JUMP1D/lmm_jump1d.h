// The jump LIBOR market model, LMM_JUMP1D: flat initial forward LIBORs with
// one Brownian factor of flat volatility and lognormal jumps that arrive with
// a piecewise-constant intensity and move every LIBOR not yet reset by a
// power of one common lognormal variable.
#ifndef QUORVEL_MOD_LMM_JUMP1D_LMM_JUMP1D_H
#define QUORVEL_MOD_LMM_JUMP1D_LMM_JUMP1D_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum LmmJump1dParam {
  LMM_JUMP1D_CURRENT_DATE = 0,
  LMM_JUMP1D_FLAT_INITIAL_RATE = 1,
  LMM_JUMP1D_FLAT_VOLATILITY = 2,
  LMM_JUMP1D_NVAR = 3
};

int LMM_JUMP1D_Init(Model *m);
extern Model LMM_JUMP1D_model;

#endif
