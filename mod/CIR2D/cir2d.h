// The two-factor Cox-Ingersoll-Ross short-rate model Cir2D with a constant
// shift: r = x1 + x2 + delta, each factor
// dx_i = kappa_i (theta_i - x_i) dt + sigma_i sqrt(x_i) dW_i, independent.
#ifndef QUORVEL_MOD_CIR2D_CIR2D_H
#define QUORVEL_MOD_CIR2D_CIR2D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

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

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList cir2d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Current X1", QUORVEL_NONNEGTYPE, 0.04),
                  quorvel_real_var("Current X2", QUORVEL_NONNEGTYPE, 0.02),
                  quorvel_real_var("Speed of Mean Reversion 1", QUORVEL_POSITIVETYPE, 0.02),
                  quorvel_real_var("Speed of Mean Reversion 2", QUORVEL_POSITIVETYPE, 0.02),
                  quorvel_real_var("Volatility 1", QUORVEL_NONNEGTYPE, 0.04),
                  quorvel_real_var("Volatility 2", QUORVEL_NONNEGTYPE, 0.02),
                  quorvel_real_var("Long Term Mean 1", QUORVEL_NONNEGTYPE, 0.03),
                  quorvel_real_var("Long Term Mean 2", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_real_var("Initial Shift", QUORVEL_NONNEGTYPE, 0.02)});
static_assert(cir2d_model_params.n == CIR2D_NVAR);
inline constexpr auto kCir2dCurrentDate =
    quorvel_param<double>(cir2d_model_params, CIR2D_CURRENT_DATE, "Current Date");
inline constexpr auto kCir2dX1 = quorvel_param<double>(cir2d_model_params, CIR2D_X1, "Current X1");
inline constexpr auto kCir2dX2 = quorvel_param<double>(cir2d_model_params, CIR2D_X2, "Current X2");
inline constexpr auto kCir2dSpeed1 =
    quorvel_param<double>(cir2d_model_params, CIR2D_SPEED1, "Speed of Mean Reversion 1");
inline constexpr auto kCir2dSpeed2 =
    quorvel_param<double>(cir2d_model_params, CIR2D_SPEED2, "Speed of Mean Reversion 2");
inline constexpr auto kCir2dVolatility1 =
    quorvel_param<double>(cir2d_model_params, CIR2D_VOLATILITY1, "Volatility 1");
inline constexpr auto kCir2dVolatility2 =
    quorvel_param<double>(cir2d_model_params, CIR2D_VOLATILITY2, "Volatility 2");
inline constexpr auto kCir2dLongTermMean1 =
    quorvel_param<double>(cir2d_model_params, CIR2D_LONG_TERM_MEAN1, "Long Term Mean 1");
inline constexpr auto kCir2dLongTermMean2 =
    quorvel_param<double>(cir2d_model_params, CIR2D_LONG_TERM_MEAN2, "Long Term Mean 2");
inline constexpr auto kCir2dShift =
    quorvel_param<double>(cir2d_model_params, CIR2D_SHIFT, "Initial Shift");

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
