// The double-exponential jump-diffusion model KOU1D: the log-price moves by
// a Brownian part of volatility sigma and by jumps arriving at rate lambda,
// upwards with probability p and an exponential size of rate eta1, downwards
// otherwise with an exponential size of rate eta2. Under the pricing measure
// the log-price drift is r - d - sigma^2/2 - lambda zeta, with the jump
// compensator zeta = p eta1/(eta1 - 1) + (1 - p) eta2/(eta2 + 1) - 1.
#ifndef QUORVEL_MOD_KOU1D_H
#define QUORVEL_MOD_KOU1D_H

#include <cmath>

#include "common/catalogue.h"

// Positions of the model parameters.
enum Kou1dParam {
  KOU1D_CURRENT_DATE = 0,
  KOU1D_SPOT = 1,
  KOU1D_TREND = 2,
  KOU1D_DIVIDEND = 3,
  KOU1D_INTEREST = 4,
  KOU1D_SIGMA = 5,
  KOU1D_LAMBDA = 6,
  KOU1D_ETA1 = 7,
  KOU1D_ETA2 = 8,
  KOU1D_P = 9,
  KOU1D_NVAR = 10
};

// The model's inputs as the pricing methods use them: spot, continuous
// rates r = ln(1 + R/100) and d = ln(1 + D/100), sigma, lambda, the two
// jump rates, the probability of an upward jump and the current date.
struct Kou1dModelInputs {
  double S, r, d, sigma, lambda, eta1, eta2, p, t0;
};

inline Kou1dModelInputs kou1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Kou1dModelInputs in;
  in.S = mod[KOU1D_SPOT].Vvalue.V_DOUBLE;
  in.r = std::log(1.0 + mod[KOU1D_INTEREST].Vvalue.V_DOUBLE / 100.0);
  in.d = std::log(1.0 + mod[KOU1D_DIVIDEND].Vvalue.V_DOUBLE / 100.0);
  in.sigma = mod[KOU1D_SIGMA].Vvalue.V_DOUBLE;
  in.lambda = mod[KOU1D_LAMBDA].Vvalue.V_DOUBLE;
  in.eta1 = mod[KOU1D_ETA1].Vvalue.V_DOUBLE;
  in.eta2 = mod[KOU1D_ETA2].Vvalue.V_DOUBLE;
  in.p = mod[KOU1D_P].Vvalue.V_DOUBLE;
  in.t0 = mod[KOU1D_CURRENT_DATE].Vvalue.V_DOUBLE;
  return in;
}

int KOU1D_Init(Model *m);
extern Model KOU1D_model;

#endif
