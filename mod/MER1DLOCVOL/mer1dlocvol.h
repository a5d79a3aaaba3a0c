// The Merton local-volatility model MER1DLOCVOL: the price has a diffusion
// part with the power local volatility nu S^(beta - 1) and Merton's
// lognormal jumps arriving at rate lambda, whose log-sizes are normal with
// mean m and variance v. Under the pricing measure
//   dS/S- = (r - q - lambda k) dt + nu S^(beta - 1) dW + (e^J - 1) dN,
// k = exp(m + v/2) - 1.
#ifndef QUORVEL_MOD_MER1DLOCVOL_MER1DLOCVOL_H
#define QUORVEL_MOD_MER1DLOCVOL_MER1DLOCVOL_H

#include <cmath>

#include "common/catalogue.h"

// Positions of the model parameters.
enum Mer1dLocVolParam {
  MER1DLOCVOL_CURRENT_DATE = 0,
  MER1DLOCVOL_SPOT = 1,
  MER1DLOCVOL_TREND = 2,
  MER1DLOCVOL_DIVIDEND = 3,
  MER1DLOCVOL_INTEREST = 4,
  MER1DLOCVOL_LAMBDA = 5,
  MER1DLOCVOL_JUMP_MEAN = 6,
  MER1DLOCVOL_JUMP_VARIANCE = 7,
  MER1DLOCVOL_BETA = 8,
  MER1DLOCVOL_VEGA = 9,
  MER1DLOCVOL_NVAR = 10
};

// The model's inputs as the pricing methods use them: spot, continuous
// rates r = ln(1 + R/100) and q = ln(1 + D/100), jump intensity, mean and
// variance of the log jump size, elasticity beta, scale nu, current date.
struct Mer1dLocVolModelInputs {
  double S, r, q, lambda, m, v, beta, nu, t0;
};

inline Mer1dLocVolModelInputs mer1dlocvol_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Mer1dLocVolModelInputs in;
  in.S = mod[MER1DLOCVOL_SPOT].Vvalue.V_DOUBLE;
  in.r = std::log(1.0 + mod[MER1DLOCVOL_INTEREST].Vvalue.V_DOUBLE / 100.0);
  in.q = std::log(1.0 + mod[MER1DLOCVOL_DIVIDEND].Vvalue.V_DOUBLE / 100.0);
  in.lambda = mod[MER1DLOCVOL_LAMBDA].Vvalue.V_DOUBLE;
  in.m = mod[MER1DLOCVOL_JUMP_MEAN].Vvalue.V_DOUBLE;
  in.v = mod[MER1DLOCVOL_JUMP_VARIANCE].Vvalue.V_DOUBLE;
  in.beta = mod[MER1DLOCVOL_BETA].Vvalue.V_DOUBLE;
  in.nu = mod[MER1DLOCVOL_VEGA].Vvalue.V_DOUBLE;
  in.t0 = mod[MER1DLOCVOL_CURRENT_DATE].Vvalue.V_DOUBLE;
  return in;
}

int MER1DLOCVOL_Init(Model *m);
extern Model MER1DLOCVOL_model;

#endif
