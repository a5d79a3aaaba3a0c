// The two-asset Merton model MER2D: two log-prices driven by correlated
// Brownian motions and by one common Poisson process whose jumps move both
// prices at once, by bivariate normal log-amounts of means mu1, mu2,
// standard deviations delta1, delta2 (the "Variance of Jumps" parameters are
// read as standard deviations) and correlation rhoJ.
#ifndef QUORVEL_MOD_MER2D_MER2D_H
#define QUORVEL_MOD_MER2D_MER2D_H

#include <cmath>

#include "common/catalogue.h"

// Positions of the model parameters.
enum Mer2dParam {
  MER2D_CURRENT_DATE = 0,
  MER2D_SPOT1 = 1,
  MER2D_SPOT2 = 2,
  MER2D_VOLATILITY1 = 3,
  MER2D_VOLATILITY2 = 4,
  MER2D_INTEREST = 5,
  MER2D_LAMBDA = 6,
  MER2D_JUMP_MEAN1 = 7,
  MER2D_JUMP_STDDEV1 = 8,
  MER2D_JUMP_MEAN2 = 9,
  MER2D_JUMP_STDDEV2 = 10,
  MER2D_BROWNIAN_CORRELATION = 11,
  MER2D_JUMP_CORRELATION = 12,
  MER2D_NVAR = 13
};

// The model's inputs as the pricing methods use them; r = ln(1 + R/100).
struct Mer2dModelInputs {
  double S1, S2, sigma1, sigma2, r, lambda, mu1, delta1, mu2, delta2, rho, rhoJ, t0;
};

inline Mer2dModelInputs mer2d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Mer2dModelInputs in;
  in.S1 = mod[MER2D_SPOT1].Vvalue.V_DOUBLE;
  in.S2 = mod[MER2D_SPOT2].Vvalue.V_DOUBLE;
  in.sigma1 = mod[MER2D_VOLATILITY1].Vvalue.V_DOUBLE;
  in.sigma2 = mod[MER2D_VOLATILITY2].Vvalue.V_DOUBLE;
  in.r = std::log(1.0 + mod[MER2D_INTEREST].Vvalue.V_DOUBLE / 100.0);
  in.lambda = mod[MER2D_LAMBDA].Vvalue.V_DOUBLE;
  in.mu1 = mod[MER2D_JUMP_MEAN1].Vvalue.V_DOUBLE;
  in.delta1 = mod[MER2D_JUMP_STDDEV1].Vvalue.V_DOUBLE;
  in.mu2 = mod[MER2D_JUMP_MEAN2].Vvalue.V_DOUBLE;
  in.delta2 = mod[MER2D_JUMP_STDDEV2].Vvalue.V_DOUBLE;
  in.rho = mod[MER2D_BROWNIAN_CORRELATION].Vvalue.V_DOUBLE;
  in.rhoJ = mod[MER2D_JUMP_CORRELATION].Vvalue.V_DOUBLE;
  in.t0 = mod[MER2D_CURRENT_DATE].Vvalue.V_DOUBLE;
  return in;
}

int MER2D_Init(Model *m);
extern Model MER2D_model;

#endif
