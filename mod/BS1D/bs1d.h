// The one-dimensional Black-Scholes model BS1D: one asset with constant
// volatility, a continuous dividend yield and a constant interest rate.
#ifndef QUORVEL_MOD_BS1D_BS1D_H
#define QUORVEL_MOD_BS1D_BS1D_H

#include <cmath>

#include "common/catalogue.h"

// Positions of the model parameters.
enum Bs1dParam {
  BS1D_CURRENT_DATE = 0,
  BS1D_SPOT = 1,
  BS1D_TREND = 2,
  BS1D_VOLATILITY = 3,
  BS1D_DIVIDEND = 4,
  BS1D_INTEREST = 5,
  BS1D_NVAR = 6
};

// The model's inputs as the pricing methods use them: spot, volatility,
// continuous rates r = ln(1 + R/100) and q = ln(1 + D/100), current date.
struct Bs1dModelInputs {
  double S, sigma, r, q, t0;
};

inline Bs1dModelInputs bs1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Bs1dModelInputs in;
  in.S = mod[BS1D_SPOT].Vvalue.V_DOUBLE;
  in.sigma = mod[BS1D_VOLATILITY].Vvalue.V_DOUBLE;
  in.r = std::log(1.0 + mod[BS1D_INTEREST].Vvalue.V_DOUBLE / 100.0);
  in.q = std::log(1.0 + mod[BS1D_DIVIDEND].Vvalue.V_DOUBLE / 100.0);
  in.t0 = mod[BS1D_CURRENT_DATE].Vvalue.V_DOUBLE;
  return in;
}

int BS1D_Init(Model *m);
extern Model BS1D_model;

#endif
