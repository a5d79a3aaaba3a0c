// The one-factor Cox-Ingersoll-Ross short-rate model Cir1D:
// dr = kappa (theta - r) dt + sigma sqrt(r) dW, with constant parameters and
// no initial yield curve.
#ifndef QUORVEL_MOD_CIR1D_CIR1D_H
#define QUORVEL_MOD_CIR1D_CIR1D_H

#include <cmath>

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters (the volatility is stored before the
// long-term mean).
enum Cir1dParam {
  CIR1D_CURRENT_DATE = 0,
  CIR1D_CURRENT_RATE = 1,
  CIR1D_SPEED = 2,
  CIR1D_VOLATILITY = 3,
  CIR1D_LONG_TERM_MEAN = 4,
  CIR1D_NVAR = 5
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList cir1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Current Rate", QUORVEL_NONNEGTYPE, 0.05),
                  quorvel_real_var("Speed of Mean Reversion", QUORVEL_POSITIVETYPE, 0.15),
                  quorvel_real_var("Volatility", QUORVEL_POSITIVETYPE, 0.1),
                  quorvel_real_var("Long Term Mean", QUORVEL_NONNEGTYPE, 0.05)});
static_assert(cir1d_model_params.n == CIR1D_NVAR);
inline constexpr auto kCir1dCurrentDate =
    quorvel_param<double>(cir1d_model_params, CIR1D_CURRENT_DATE, "Current Date");
inline constexpr auto kCir1dCurrentRate =
    quorvel_param<double>(cir1d_model_params, CIR1D_CURRENT_RATE, "Current Rate");
inline constexpr auto kCir1dSpeed =
    quorvel_param<double>(cir1d_model_params, CIR1D_SPEED, "Speed of Mean Reversion");
inline constexpr auto kCir1dVolatility =
    quorvel_param<double>(cir1d_model_params, CIR1D_VOLATILITY, "Volatility");
inline constexpr auto kCir1dLongTermMean =
    quorvel_param<double>(cir1d_model_params, CIR1D_LONG_TERM_MEAN, "Long Term Mean");

int Cir1D_Init(Model *m);
extern Model Cir1D_model;

// The model's values: current date t, current rate r0, speed kappa,
// volatility sigma, long-term mean theta, and the affine bond functions.
struct Cir1dInputs {
  double t, r0, kappa, sigma, theta;

  // h = sqrt(kappa^2 + 2 sigma^2).
  double h() const;
  // B(tau) = 2 (e^{h tau} - 1) / ((kappa + h)(e^{h tau} - 1) + 2h).
  double B(double tau) const;
  // A(tau) = [2h e^{(kappa + h) tau / 2} / ((kappa + h)(e^{h tau} - 1) + 2h)]^{2 kappa theta /
  // sigma^2}.
  double A(double tau) const;
  // B'(tau) = 4 h^2 e^{h tau} / ((kappa + h) e^{h tau} + h - kappa)^2.
  double dB(double tau) const;
  // The zero-coupon bond of remaining life tau at short rate r.
  double bond(double tau, double r) const { return A(tau) * std::exp(-B(tau) * r); }
};

Cir1dInputs cir1d_model_inputs(const void *Mod);

#endif
