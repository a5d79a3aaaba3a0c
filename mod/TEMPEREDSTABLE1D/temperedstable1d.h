// The tempered stable model TEMPEREDSTABLE1D: the log-price is a drift plus
// a pure-jump Levy process of two independent one-sided parts, with Levy
// density C+ e^(-lambda+ y) y^(-1-alpha+) for y > 0 and
// C- e^(-lambda- |y|) |y|^(-1-alpha-) for y < 0. For alpha != 1 the jump
// part has the Laplace exponent, for -lambda- < u < lambda+,
//   kappa+(u) = C+ Gamma(-alpha+) ((lambda+ - u)^alpha+ - lambda+^alpha+),
//   kappa-(u) = C- Gamma(-alpha-) ((lambda- + u)^alpha- - lambda-^alpha-).
#ifndef QUORVEL_MOD_TEMPEREDSTABLE1D_TEMPEREDSTABLE1D_H
#define QUORVEL_MOD_TEMPEREDSTABLE1D_TEMPEREDSTABLE1D_H

#include <cmath>

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum TemperedStable1dParam {
  TS1D_CURRENT_DATE = 0,
  TS1D_SPOT = 1,
  TS1D_TREND = 2,  // shown and stored; no standard-option method reads it
  TS1D_DIVIDEND = 3,
  TS1D_INTEREST = 4,
  TS1D_ALPHA_PLUS = 5,
  TS1D_ALPHA_MINUS = 6,
  TS1D_LAMBDA_PLUS = 7,
  TS1D_LAMBDA_MINUS = 8,
  TS1D_C_PLUS = 9,
  TS1D_C_MINUS = 10,
  TS1D_NVAR = 11
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList temperedstable1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Trend", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("AlphaPlus", QUORVEL_ZEROTOTWOTYPE, 0.5),
                  quorvel_real_var("AlphaMinus", QUORVEL_ZEROTOTWOTYPE, 0.5),
                  quorvel_real_var("LambdaPlus", QUORVEL_ABOVEONETYPE, 6.0),
                  quorvel_real_var("LambdaMinus", QUORVEL_POSITIVETYPE, 4.0),
                  quorvel_real_var("CPlus", QUORVEL_NONNEGTYPE, 1.0),
                  quorvel_real_var("Cminus", QUORVEL_NONNEGTYPE, 1.0)});
static_assert(temperedstable1d_model_params.n == TS1D_NVAR);
inline constexpr auto kTs1dCurrentDate =
    quorvel_param<double>(temperedstable1d_model_params, TS1D_CURRENT_DATE, "Current Date");
inline constexpr auto kTs1dSpot =
    quorvel_param<double>(temperedstable1d_model_params, TS1D_SPOT, "Spot");
inline constexpr auto kTs1dTrend =
    quorvel_param<double>(temperedstable1d_model_params, TS1D_TREND, "Trend");
inline constexpr auto kTs1dDividend =
    quorvel_param<double>(temperedstable1d_model_params, TS1D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kTs1dInterest =
    quorvel_param<double>(temperedstable1d_model_params, TS1D_INTEREST, "Annual Interest Rate");
inline constexpr auto kTs1dAlphaPlus =
    quorvel_param<double>(temperedstable1d_model_params, TS1D_ALPHA_PLUS, "AlphaPlus");
inline constexpr auto kTs1dAlphaMinus =
    quorvel_param<double>(temperedstable1d_model_params, TS1D_ALPHA_MINUS, "AlphaMinus");
inline constexpr auto kTs1dLambdaPlus =
    quorvel_param<double>(temperedstable1d_model_params, TS1D_LAMBDA_PLUS, "LambdaPlus");
inline constexpr auto kTs1dLambdaMinus =
    quorvel_param<double>(temperedstable1d_model_params, TS1D_LAMBDA_MINUS, "LambdaMinus");
inline constexpr auto kTs1dCPlus =
    quorvel_param<double>(temperedstable1d_model_params, TS1D_C_PLUS, "CPlus");
inline constexpr auto kTs1dCMinus =
    quorvel_param<double>(temperedstable1d_model_params, TS1D_C_MINUS, "Cminus");

// The model's inputs as the pricing methods use them: spot, continuous
// rates r = ln(1 + R/100) and d = ln(1 + D/100), the indices, the
// temperings, the intensities and the current date.
struct Ts1dModelInputs {
  double S, r, d, alpha_plus, alpha_minus, lambda_plus, lambda_minus, c_plus, c_minus, t0;
};

inline Ts1dModelInputs ts1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Ts1dModelInputs in;
  in.S = kTs1dSpot(mod);
  in.r = std::log(1.0 + kTs1dInterest(mod) / 100.0);
  in.d = std::log(1.0 + kTs1dDividend(mod) / 100.0);
  in.alpha_plus = kTs1dAlphaPlus(mod);
  in.alpha_minus = kTs1dAlphaMinus(mod);
  in.lambda_plus = kTs1dLambdaPlus(mod);
  in.lambda_minus = kTs1dLambdaMinus(mod);
  in.c_plus = kTs1dCPlus(mod);
  in.c_minus = kTs1dCMinus(mod);
  in.t0 = kTs1dCurrentDate(mod);
  return in;
}

// The uncompensated exponent of the jump part, for indices other than 1:
// g+ = C+ Gamma(-alpha+), g- = C- Gamma(-alpha-) and
// psi(u) = g+ ((lambda+ - u)^alpha+ - lambda+^alpha+)
//        + g- ((lambda- + u)^alpha- - lambda-^alpha-).
struct Ts1dExponent {
  double alpha_plus, alpha_minus, lambda_plus, lambda_minus;
  double g_plus, g_minus;

  double psi(double u) const {
    return g_plus * (std::pow(lambda_plus - u, alpha_plus) - std::pow(lambda_plus, alpha_plus)) +
           g_minus *
               (std::pow(lambda_minus + u, alpha_minus) - std::pow(lambda_minus, alpha_minus));
  }
  // Variance rate psi''(0) of the log-price.
  double variance() const {
    return g_plus * alpha_plus * (alpha_plus - 1.0) * std::pow(lambda_plus, alpha_plus - 2.0) +
           g_minus * alpha_minus * (alpha_minus - 1.0) * std::pow(lambda_minus, alpha_minus - 2.0);
  }
  // Log-price drift r - d - psi(1) that makes the discounted price a
  // martingale.
  double drift(double r, double d) const { return r - d - psi(1.0); }
  // Damping exponent of a price that lives below an upper level (a call, a
  // digital paid at an upper level): -1 when lambda- > 1, else -lambda-/2.
  double damping_up() const { return lambda_minus > 1.0 ? -1.0 : -lambda_minus / 2.0; }
  // Damping exponent of a price that lives above a lower level (a put):
  // 2 when lambda+ > 2, else (1 + lambda+)/2.
  double damping_down() const { return lambda_plus > 2.0 ? 2.0 : (1.0 + lambda_plus) / 2.0; }
  // Killing rate of the price damped by exp(omega x), for the fast
  // Wiener-Hopf pricers of this exponent (they move the grid with the drift,
  // so the drift stays out of it): r - psi(omega).
  double killing(double r, double omega) const { return r - psi(omega); }
};

// 0 when the indices differ from 1, the temperings are in range
// (lambda+ > 1, lambda- > 0) and all inputs are finite, so that the
// exponent above exists; otherwise a message and COMPUTATION_FAILED.
int ts1d_check_exponent(const Ts1dModelInputs &in);

// The exponent of a model that passed ts1d_check_exponent.
Ts1dExponent ts1d_exponent(const Ts1dModelInputs &in);

int TEMPEREDSTABLE1D_Init(Model *m);
extern Model TEMPEREDSTABLE1D_model;

#endif
