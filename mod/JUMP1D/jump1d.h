// The jump model JUMP1D of the energy asset class: a one-asset jump
// diffusion of volatility sigma whose jumps, arriving at rate lambda, all
// have the same size ("Jump Size"), priced for swing options.
#ifndef QUORVEL_MOD_JUMP1D_JUMP1D_H
#define QUORVEL_MOD_JUMP1D_JUMP1D_H

#include <cmath>

#include "common/catalogue.h"

// Positions of the model parameters.
enum Jump1dParam {
  JUMP1D_CURRENT_DATE = 0,
  JUMP1D_SPOT = 1,
  JUMP1D_TREND = 2,
  JUMP1D_VOLATILITY = 3,
  JUMP1D_DIVIDEND = 4,
  JUMP1D_INTEREST = 5,
  JUMP1D_LAMBDA = 6,
  JUMP1D_JUMP_SIZE = 7,
  JUMP1D_NVAR = 8
};

// The model's inputs as the pricing methods use them: spot, volatility,
// continuous rates r = ln(1 + R/100) and d = ln(1 + D/100), jump intensity,
// jump size and current date.
struct Jump1dModelInputs {
  double S, sigma, r, d, lambda, jump, t0;
};

inline Jump1dModelInputs jump1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Jump1dModelInputs in;
  in.S = mod[JUMP1D_SPOT].Vvalue.V_DOUBLE;
  in.sigma = mod[JUMP1D_VOLATILITY].Vvalue.V_DOUBLE;
  in.r = std::log(1.0 + mod[JUMP1D_INTEREST].Vvalue.V_DOUBLE / 100.0);
  in.d = std::log(1.0 + mod[JUMP1D_DIVIDEND].Vvalue.V_DOUBLE / 100.0);
  in.lambda = mod[JUMP1D_LAMBDA].Vvalue.V_DOUBLE;
  in.jump = mod[JUMP1D_JUMP_SIZE].Vvalue.V_DOUBLE;
  in.t0 = mod[JUMP1D_CURRENT_DATE].Vvalue.V_DOUBLE;
  return in;
}

int JUMP1D_Init(Model *m);
extern Model JUMP1D_model;

#endif
