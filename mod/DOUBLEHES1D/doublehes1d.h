// The double Heston model DOUBLEHES1D: the variance of the asset is the sum
// of two independent square-root factors,
//   dS/S = (r - q) dt + sqrt(V1) dW1 + sqrt(V2) dW2,
//   dVj = kappa_j (theta_j - Vj) dt + sigma_j sqrt(Vj) dZj,  d<Wj, Zj> = rho_j dt,
// the pairs (W1, Z1) and (W2, Z2) independent.
#ifndef QUORVEL_MOD_DOUBLEHES1D_DOUBLEHES1D_H
#define QUORVEL_MOD_DOUBLEHES1D_DOUBLEHES1D_H

#include <cmath>

#include "common/catalogue.h"

// Positions of the model parameters.
enum DoubleHes1dParam {
  DOUBLEHES1D_CURRENT_DATE = 0,
  DOUBLEHES1D_SPOT = 1,
  DOUBLEHES1D_DIVIDEND = 2,
  DOUBLEHES1D_INTEREST = 3,
  DOUBLEHES1D_V1 = 4,
  DOUBLEHES1D_KAPPA1 = 5,
  DOUBLEHES1D_THETA1 = 6,
  DOUBLEHES1D_SIGMA1 = 7,
  DOUBLEHES1D_V2 = 8,
  DOUBLEHES1D_KAPPA2 = 9,
  DOUBLEHES1D_THETA2 = 10,
  DOUBLEHES1D_SIGMA2 = 11,
  DOUBLEHES1D_RHO1 = 12,
  DOUBLEHES1D_RHO2 = 13,
  DOUBLEHES1D_NVAR = 14
};

// One square-root variance factor: current value, mean reversion, long-run
// level, volatility of variance and correlation with the asset.
struct DoubleHes1dFactor {
  double V0, kappa, theta, sigma, rho;
};

// The model's inputs as the methods use them: spot, continuous rates
// r = ln(1 + R/100) and q = ln(1 + D/100), the two factors, current date.
struct DoubleHes1dModelInputs {
  double S, r, q;
  DoubleHes1dFactor f1, f2;
  double t0;
};

inline DoubleHes1dModelInputs doublehes1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  auto v = [mod](int i) { return mod[i].Vvalue.V_DOUBLE; };
  DoubleHes1dModelInputs in;
  in.S = v(DOUBLEHES1D_SPOT);
  in.r = std::log(1.0 + v(DOUBLEHES1D_INTEREST) / 100.0);
  in.q = std::log(1.0 + v(DOUBLEHES1D_DIVIDEND) / 100.0);
  in.f1 = {v(DOUBLEHES1D_V1), v(DOUBLEHES1D_KAPPA1), v(DOUBLEHES1D_THETA1), v(DOUBLEHES1D_SIGMA1),
           v(DOUBLEHES1D_RHO1)};
  in.f2 = {v(DOUBLEHES1D_V2), v(DOUBLEHES1D_KAPPA2), v(DOUBLEHES1D_THETA2), v(DOUBLEHES1D_SIGMA2),
           v(DOUBLEHES1D_RHO2)};
  in.t0 = v(DOUBLEHES1D_CURRENT_DATE);
  return in;
}

int DOUBLEHES1D_Init(Model *m);
extern Model DOUBLEHES1D_model;

#endif
