// The Merton jump-diffusion model MER1D: the log-price moves by a Brownian
// part of volatility sigma and by jumps arriving at rate lambda whose sizes
// are normal with mean m and variance v. Under the pricing measure the
// log-price drift is r - d - sigma^2/2 - lambda k, k = exp(m + v/2) - 1.
#ifndef QUORVEL_MOD_MER1D_MER1D_H
#define QUORVEL_MOD_MER1D_MER1D_H

#include <cmath>

#include "common/catalogue.h"

// Positions of the model parameters.
enum Mer1dParam {
  MER1D_CURRENT_DATE = 0,
  MER1D_SPOT = 1,
  MER1D_TREND = 2,
  MER1D_VOLATILITY = 3,
  MER1D_DIVIDEND = 4,
  MER1D_INTEREST = 5,
  MER1D_LAMBDA = 6,
  MER1D_JUMP_MEAN = 7,
  MER1D_JUMP_VARIANCE = 8,
  MER1D_NVAR = 9
};

// The model's inputs as the pricing methods use them: spot, volatility,
// continuous rates r = ln(1 + R/100) and d = ln(1 + D/100), jump intensity,
// mean and variance of the log jump size, current date.
struct Mer1dModelInputs {
  double S, sigma, r, d, lambda, m, v, t0;
};

inline Mer1dModelInputs mer1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Mer1dModelInputs in;
  in.S = mod[MER1D_SPOT].Vvalue.V_DOUBLE;
  in.sigma = mod[MER1D_VOLATILITY].Vvalue.V_DOUBLE;
  in.r = std::log(1.0 + mod[MER1D_INTEREST].Vvalue.V_DOUBLE / 100.0);
  in.d = std::log(1.0 + mod[MER1D_DIVIDEND].Vvalue.V_DOUBLE / 100.0);
  in.lambda = mod[MER1D_LAMBDA].Vvalue.V_DOUBLE;
  in.m = mod[MER1D_JUMP_MEAN].Vvalue.V_DOUBLE;
  in.v = mod[MER1D_JUMP_VARIANCE].Vvalue.V_DOUBLE;
  in.t0 = mod[MER1D_CURRENT_DATE].Vvalue.V_DOUBLE;
  return in;
}

int MER1D_Init(Model *m);
extern Model MER1D_model;

#endif
