// The normal inverse Gaussian model NIG1D: X(t) = theta I(t) + sigma W(I(t))
// with I an inverse Gaussian clock of mean t and variance kappa t, so that
//   log E[exp(u X(1))] = (1 - sqrt(1 - 2 kappa theta u - kappa sigma^2 u^2))/kappa.
// Under the pricing measure ln S(t0 + t) = ln S0 + (r - q + omega) t + X(t)
// with the martingale correction
//   omega = (sqrt(1 - 2 kappa theta - kappa sigma^2) - 1)/kappa,
// which exists only when 1 - 2 kappa theta - kappa sigma^2 > 0.
#ifndef QUORVEL_MOD_NIG1D_NIG1D_H
#define QUORVEL_MOD_NIG1D_NIG1D_H

#include <cmath>

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Nig1dParam {
  NIG1D_CURRENT_DATE = 0,
  NIG1D_SPOT = 1,
  NIG1D_TREND = 2,
  NIG1D_DIVIDEND = 3,
  NIG1D_INTEREST = 4,
  NIG1D_SIGMA = 5,
  NIG1D_THETA = 6,
  NIG1D_KAPPA = 7,
  NIG1D_NVAR = 8
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList nig1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Trend", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Sigma", QUORVEL_POSITIVETYPE, 0.12),
                  quorvel_real_var("Theta", QUORVEL_REALTYPE, -0.33),
                  quorvel_real_var("Kappa", QUORVEL_POSITIVETYPE, 0.16)});
static_assert(nig1d_model_params.n == NIG1D_NVAR);
inline constexpr auto kNig1dCurrentDate =
    quorvel_param<double>(nig1d_model_params, NIG1D_CURRENT_DATE, "Current Date");
inline constexpr auto kNig1dSpot = quorvel_param<double>(nig1d_model_params, NIG1D_SPOT, "Spot");
inline constexpr auto kNig1dTrend = quorvel_param<double>(nig1d_model_params, NIG1D_TREND, "Trend");
inline constexpr auto kNig1dDividend =
    quorvel_param<double>(nig1d_model_params, NIG1D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kNig1dInterest =
    quorvel_param<double>(nig1d_model_params, NIG1D_INTEREST, "Annual Interest Rate");
inline constexpr auto kNig1dSigma = quorvel_param<double>(nig1d_model_params, NIG1D_SIGMA, "Sigma");
inline constexpr auto kNig1dTheta = quorvel_param<double>(nig1d_model_params, NIG1D_THETA, "Theta");
inline constexpr auto kNig1dKappa = quorvel_param<double>(nig1d_model_params, NIG1D_KAPPA, "Kappa");

// The model's inputs as the pricing methods use them: spot, continuous
// rates r = ln(1 + R/100) and q = ln(1 + D/100), sigma, theta, kappa and
// the current date.
struct Nig1dModelInputs {
  double S, r, q, sigma, theta, kappa, t0;

  // 1 - 2 kappa theta - kappa sigma^2: the exponential moment E[e^X(1)]
  // exists (and omega is finite) only when it is positive.
  double moment_margin() const { return 1.0 - 2.0 * kappa * theta - kappa * sigma * sigma; }
};

inline Nig1dModelInputs nig1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Nig1dModelInputs in;
  in.S = kNig1dSpot(mod);
  in.r = std::log(1.0 + kNig1dInterest(mod) / 100.0);
  in.q = std::log(1.0 + kNig1dDividend(mod) / 100.0);
  in.sigma = kNig1dSigma(mod);
  in.theta = kNig1dTheta(mod);
  in.kappa = kNig1dKappa(mod);
  in.t0 = kNig1dCurrentDate(mod);
  return in;
}

// 0 when sigma and kappa are positive and the exponential moment exists
// (moment_margin() > 0, equivalently alpha^2 > (beta + 1)^2); otherwise
// COMPUTATION_FAILED after a message, since the martingale correction and
// every price would not be numbers.
int nig1d_moment_check(const Nig1dModelInputs &in);

// The model in the fast Wiener-Hopf kit's form: alpha = sqrt(sigma^2/kappa
// + theta^2)/sigma^2, beta = theta/sigma^2, delta = sigma/sqrt(kappa), the
// log-price drift mu = r - q + delta (sqrt(alpha^2 - (beta + 1)^2) -
// sqrt(alpha^2 - beta^2)), the damping exponent xi and the damped discount
// rate r_xi = r + delta (sqrt(alpha^2 - (beta + xi)^2) - sqrt(alpha^2 -
// beta^2)). The call form of xi is -1 when alpha + beta > 1, else
// -(alpha + beta)/2; the put form is 2 when beta - alpha < -2, else
// (1 - (beta - alpha))/2. Inputs must have passed nig1d_moment_check.
struct NigWhConstants {
  double alpha, beta, delta, mu, xi, r_xi;
};
NigWhConstants nig1d_wh_constants(const Nig1dModelInputs &in, bool call_form);

int NIG1D_Init(Model *m);
extern Model NIG1D_model;

#endif
