// The LIBOR market model LMM1D_CGMY: one factor, the forward LIBORs of the
// tenor grid all start from one flat value and move multiplicatively with
// the jumps of one CGMY Levy process, each with its own loading. The Levy
// measure is C e^(-M x) x^(-1-Y) dx for x > 0 and C e^(-G |x|) |x|^(-1-Y) dx
// for x < 0.
#ifndef QUORVEL_MOD_LMM1D_CGMY_LMM1D_CGMY_H
#define QUORVEL_MOD_LMM1D_CGMY_LMM1D_CGMY_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum Lmm1dCgmyParam {
  LMM1D_CGMY_CURRENT_DATE = 0,
  LMM1D_CGMY_FLAT_INITIAL_RATE = 1,
  LMM1D_CGMY_FLAT_VOLATILITY = 2,
  LMM1D_CGMY_C = 3,
  LMM1D_CGMY_G = 4,
  LMM1D_CGMY_M = 5,
  LMM1D_CGMY_Y = 6,
  LMM1D_CGMY_NVAR = 7
};

int LMM1D_CGMY_Init(Model *m);
extern Model LMM1D_CGMY_model;

#endif
