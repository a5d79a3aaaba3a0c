// The pure-jump model PUREJUMP1D: between the jump times of a Poisson
// process of intensity nu the price grows at a deterministic exponential
// rate, and at each jump it is multiplied by 1 + beta sigma/sqrt(nu).
#ifndef QUORVEL_MOD_PUREJUMP1D_PUREJUMP1D_H
#define QUORVEL_MOD_PUREJUMP1D_PUREJUMP1D_H

#include <cmath>

#include "common/catalogue.h"

// Positions of the model parameters.
enum PureJump1dParam {
  PJ1D_CURRENT_DATE = 0,
  PJ1D_SPOT = 1,
  PJ1D_TREND = 2,  // shown and stored; no method reads it
  PJ1D_VOLATILITY = 3,
  PJ1D_INTEREST = 4,
  PJ1D_BETA = 5,
  PJ1D_NU = 6,
  PJ1D_NVAR = 7
};

// The model's inputs: spot, volatility, the continuous rate r = ln(1 +
// R/100), the jump scale beta, the intensity nu and the current date.
struct PureJump1dModelInputs {
  double S, sigma, r, beta, nu, t0;
};

inline PureJump1dModelInputs purejump1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  PureJump1dModelInputs in;
  in.S = mod[PJ1D_SPOT].Vvalue.V_DOUBLE;
  in.sigma = mod[PJ1D_VOLATILITY].Vvalue.V_DOUBLE;
  in.r = std::log(1.0 + mod[PJ1D_INTEREST].Vvalue.V_DOUBLE / 100.0);
  in.beta = mod[PJ1D_BETA].Vvalue.V_DOUBLE;
  in.nu = mod[PJ1D_NU].Vvalue.V_DOUBLE;
  in.t0 = mod[PJ1D_CURRENT_DATE].Vvalue.V_DOUBLE;
  return in;
}

int PUREJUMP1D_Init(Model *m);
extern Model PUREJUMP1D_model;

#endif
