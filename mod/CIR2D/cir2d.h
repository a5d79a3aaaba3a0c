// The two-factor Cox-Ingersoll-Ross short-rate model Cir2D with a constant
// shift: r = x1 + x2 + delta, each factor
// dx_i = kappa_i (theta_i - x_i) dt + sigma_i sqrt(x_i) dW_i, independent.
#ifndef QUORVEL_MOD_CIR2D_CIR2D_H
#define QUORVEL_MOD_CIR2D_CIR2D_H

#include "common/catalogue.h"

enum Cir2dParam {
  CIR2D_CURRENT_DATE = 0,
  CIR2D_X1 = 1,
  CIR2D_X2 = 2,
  CIR2D_SPEED1 = 3,
  CIR2D_SPEED2 = 4,
  CIR2D_VOLATILITY1 = 5,
  CIR2D_VOLATILITY2 = 6,
  CIR2D_LONG_TERM_MEAN1 = 7,
  CIR2D_LONG_TERM_MEAN2 = 8,
  CIR2D_SHIFT = 9,
  CIR2D_NVAR = 10
};

int Cir2D_Init(Model *m);
extern Model Cir2D_model;

// One factor's values and its affine bond functions for a span tau.
struct Cir2dFactor {
  double x0, kappa, sigma, theta;
  double gamma() const;
  // B_i(tau) = 2 (e^{gamma tau} - 1) / ((kappa + gamma)(e^{gamma tau} - 1) + 2 gamma).
  double B(double tau) const;
  // log A_i(tau) = 2 kappa theta tau / (gamma - kappa)
  //   - (2 kappa theta / sigma^2) ln(((kappa + gamma)(e^{gamma tau} - 1) + 2 gamma) / (2 gamma)).
  double logA(double tau) const;
};

// The model's values: current date, both factors and the shift.
struct Cir2dInputs {
  double t;
  Cir2dFactor f[2];
  double shift;
  // The zero-coupon bond at the current date maturing after span tau.
  double bond(double tau) const;
};

Cir2dInputs cir2d_model_inputs(const void *Mod);

#endif
