// The two-asset Black-Scholes model BS2D: two correlated assets, each with
// constant volatility and a continuous dividend yield, and a constant
// interest rate.
#ifndef QUORVEL_MOD_BS2D_BS2D_H
#define QUORVEL_MOD_BS2D_BS2D_H

#include <cmath>

#include "common/catalogue.h"

// Positions of the model parameters.
enum Bs2dParam {
  BS2D_CURRENT_DATE = 0,
  BS2D_SPOT1 = 1,
  BS2D_TREND1 = 2,
  BS2D_VOLATILITY1 = 3,
  BS2D_DIVIDEND1 = 4,
  BS2D_SPOT2 = 5,
  BS2D_TREND2 = 6,
  BS2D_VOLATILITY2 = 7,
  BS2D_DIVIDEND2 = 8,
  BS2D_CORRELATION = 9,
  BS2D_INTEREST = 10,
  BS2D_NVAR = 11
};

// The model's inputs as the pricing methods use them: spots, volatilities,
// correlation, continuous rates r = ln(1 + R/100), q_k = ln(1 + D_k/100),
// real-world trends and the current date.
struct Bs2dModelInputs {
  double S1, S2, sigma1, sigma2, rho, r, q1, q2, mu1, mu2, t0;
};

inline Bs2dModelInputs bs2d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Bs2dModelInputs in;
  in.S1 = mod[BS2D_SPOT1].Vvalue.V_DOUBLE;
  in.S2 = mod[BS2D_SPOT2].Vvalue.V_DOUBLE;
  in.sigma1 = mod[BS2D_VOLATILITY1].Vvalue.V_DOUBLE;
  in.sigma2 = mod[BS2D_VOLATILITY2].Vvalue.V_DOUBLE;
  in.rho = mod[BS2D_CORRELATION].Vvalue.V_DOUBLE;
  in.r = std::log(1.0 + mod[BS2D_INTEREST].Vvalue.V_DOUBLE / 100.0);
  in.q1 = std::log(1.0 + mod[BS2D_DIVIDEND1].Vvalue.V_DOUBLE / 100.0);
  in.q2 = std::log(1.0 + mod[BS2D_DIVIDEND2].Vvalue.V_DOUBLE / 100.0);
  in.mu1 = mod[BS2D_TREND1].Vvalue.V_DOUBLE;
  in.mu2 = mod[BS2D_TREND2].Vvalue.V_DOUBLE;
  in.t0 = mod[BS2D_CURRENT_DATE].Vvalue.V_DOUBLE;
  return in;
}

int BS2D_Init(Model *m);
extern Model BS2D_model;

#endif
