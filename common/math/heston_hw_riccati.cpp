/*
 * Evaluates a characteristic function at a complex argument u as the exponential of a sum of
 * Riccati terms and time integrals. For a given u, d and g are computed once and then passed to
 * the evaluations of C at the quadrature nodes and at T. The square root of the variance enters
 * through a fitted exponential curve that does not depend on u, so one curve can serve many
 * arguments. The zeta integral is also available in closed form from the same parameters and
 * curve, and both versions must describe the same integrand.
 */
#include "common/math/heston_hw_riccati.h"

#include <cmath>
#include <cstdio>

namespace {

using cplx = std::complex<double>;
const cplx I(0.0, 1.0);

// Composite Simpson's rule: 50 subintervals of [0, T], each with its
// midpoint (101 nodes).
const int kSimpsonIntervals = 50;

}  // namespace

cplx heston_riccati_d(cplx u, double kappa, double gamma, double rho) {
  if (kappa == 0.0 || gamma == 0.0) return cplx(0.0, 0.0);
  const cplx a = I * rho * gamma * u - kappa;
  return std::sqrt(a * a - gamma * gamma * I * u * (I * u - 1.0));
}

cplx heston_riccati_g(cplx u, double kappa, double gamma, double rho, cplx d) {
  if (d == cplx(0.0, 0.0)) return cplx(1.0, 0.0);
  const cplx b = kappa - I * rho * gamma * u;
  return (b - d) / (b + d);
}

// d and g must come from the two functions above with the same u and parameters. At tau = 0 the
// exponential is 1 and C is 0 as long as g is not 1.
cplx heston_riccati_C(cplx u, cplx d, cplx g, double tau, double kappa, double gamma, double rho) {
  const cplx e = std::exp(-d * tau);
  return (1.0 - e) / (gamma * gamma * (1.0 - g * e)) * (kappa - I * u * gamma * rho - d);
}

// Fits E(s) = beta1 + beta2 exp(-beta3 s) to its long-run level, its start sqrt(V0) and its value
// Lambda at s = 1. Problems are reported in the flags of the result, which is returned in every
// case.
SqrtVarianceCurve heston_sqrt_variance_curve(double V0, double kappa, double theta, double gamma) {
  SqrtVarianceCurve E;
  const bool degenerate = kappa == 0.0 || gamma == 0.0;
  if (!degenerate) {
    // For theta = 0.04, kappa = 1 and gamma = 0.4, m = 0.04 - 0.02 = 0.02 and beta1 is about
    // 0.141. With gamma = 0.6, m = -0.005 and the limit is broken.
    const double m = theta - gamma * gamma / (8.0 * kappa);
    if (m < 0.0) {
      std::printf("Invalid parameter for vbar, gammav, kappa!\n");
      E.below_limit = true;
    } else {
      E.beta1 = std::sqrt(m);
    }
  }
  E.beta2 = std::sqrt(V0) - E.beta1;
  // E[sqrt(V_1)] from the scaled noncentral chi-square law of V_1.
  double Lambda = 0.0;
  if (!degenerate) {
    const double e1 = std::exp(-kappa);
    const double c = (1.0 - e1) * gamma * gamma / (4.0 * kappa);
    const double delta = 4.0 * kappa * theta / (gamma * gamma);
    const double lambda = 4.0 * kappa * V0 * e1 / ((1.0 - e1) * gamma * gamma);
    // A zero delta or lambda leaves Lambda at 0, which also keeps delta + lambda from being a zero
    // divisor.
    if (delta != 0.0 && lambda != 0.0)
      Lambda = std::sqrt(c * (lambda - 1.0) + c * delta + c * delta / (2.0 * (delta + lambda)));
  }
  if (E.beta2 != 0.0 && Lambda != E.beta1) {
    const double ratio = (Lambda - E.beta1) / E.beta2;
    // The logarithm needs a positive ratio. With beta1 = 0.2, beta2 = 0.01 and Lambda = 0.199 the
    // ratio is -0.1, so the fallback is taken; a NaN ratio fails the comparison and lands there
    // too.
    if (ratio > 0.0 && std::isfinite(ratio)) {
      E.beta3 = -std::log(ratio);
    } else {
      // No exponential through the three values (the value at s = 1 lies
      // beyond the long-run level, as when gamma is small and V0 near
      // theta): the decay rate of sqrt(E[V_s]) about its long-run level.
      E.beta3 = kappa;
      E.fallback = true;
    }
  }
  // Lambda is tested as well because a NaN in it is otherwise hidden: the fallback has by then
  // given beta3 the value kappa.
  if (!std::isfinite(E.beta1) || !std::isfinite(E.beta2) || !std::isfinite(Lambda)) E.valid = false;
  return E;
}

// Rebuilds the curve on each call, and repeats its message if the parameters break the limit; for
// many values of u, build the curve once and use the other overload.
cplx heston_hw_chf(const HestonHwRiccatiParams &p, cplx u) {
  return heston_hw_chf(p, heston_sqrt_variance_curve(p.V0, p.kappa, p.theta, p.gamma), u);
}

cplx heston_hw_chf(const HestonHwRiccatiParams &p, const SqrtVarianceCurve &E, cplx u) {
  const cplx d = heston_riccati_d(u, p.kappa, p.gamma, p.rho12);
  const cplx g = heston_riccati_g(u, p.kappa, p.gamma, p.rho12, d);
  const double T = p.T;
  // One pass over the Simpson nodes integrates the four terms together: each
  // node evaluates C(u, s) once.
  cplx I1(0.0, 0.0), I2(0.0, 0.0), I3(0.0, 0.0);
  double Izeta = 0.0;
  // h is a whole subinterval, so the nodes are h/2 apart and the final factor is h/6. The weights
  // sum to 300, and 300 (T/50)/6 = T.
  const double h = T / kSimpsonIntervals;
  for (int j = 0; j <= 2 * kSimpsonIntervals; ++j) {
    const double w = (j == 0 || j == 2 * kSimpsonIntervals) ? 1.0 : (j % 2 == 1 ? 4.0 : 2.0);
    // The last node is set to T itself, so that T - s is exactly 0 there and both psi values
    // vanish without rounding error.
    const double s = j == 2 * kSimpsonIntervals ? T : 0.5 * h * j;
    const cplx C = heston_riccati_C(u, d, g, s, p.kappa, p.gamma, p.rho12);
    const double Es = E.beta1 + E.beta2 * std::exp(-E.beta3 * s);
    // psi is the negative of the rate's decay integral over the remaining time; the mean
    // reversions are divisors and must not be 0.
    const double psi_d = (std::exp(-p.lambda_d * (T - s)) - 1.0) / p.lambda_d;
    const double psi_f = (std::exp(-p.lambda_f * (T - s)) - 1.0) / p.lambda_f;
    const double a2 = p.rho23 * p.gamma * p.eta_d * Es * psi_d;
    const double a3 = p.rho24 * p.gamma * p.eta_f * Es * psi_f;
    const double zeta =
        p.rho34 * p.eta_d * p.eta_f * psi_d * psi_f +
        Es * (p.rho13 * p.eta_d * psi_d - p.rho14 * p.eta_f * psi_f) -
        0.5 * (p.eta_f * p.eta_f * psi_f * psi_f + p.eta_d * p.eta_d * psi_d * psi_d);
    I1 += w * (p.kappa * p.theta + a2) * C;
    I2 += w * a2 * C;
    I3 += w * a3 * C;
    Izeta += w * zeta;
  }
  const double scale = h / 6.0;
  I1 *= scale;
  I2 *= scale;
  I3 *= scale;
  Izeta *= scale;
  const cplx CT = heston_riccati_C(u, d, g, T, p.kappa, p.gamma, p.rho12);
  const cplx lnphi =
      I1 - I * u * I2 + I * u * I3 + (u * u + I * u) * Izeta + p.V0 * CT + I * u * p.phase;
  return std::exp(lnphi);
}

namespace {

// (1 - e^(-b T))/b and (e^(-b T) - e^(-l T))/(l - b), with their limits T
// and T e^(-b T) where the divisor vanishes.
double decay_integral(double b, double T) { return b == 0.0 ? T : (1.0 - std::exp(-b * T)) / b; }
double decay_difference(double b, double l, double T) {
  return l == b ? T * std::exp(-b * T) : (std::exp(-b * T) - std::exp(-l * T)) / (l - b);
}

// The integral over [0, T] of E(s) psi(s) for a rate of speed l.
double sqrt_variance_psi_integral(const SqrtVarianceCurve &E, double l, double T) {
  // The leading minus comes from psi being (exp(-l (T - s)) - 1)/l. l is a divisor and must not be
  // 0, while beta3 = 0 and beta3 = l are covered by the helpers.
  const double El = std::exp(-l * T);
  return -(E.beta1 * (T - (1.0 - El) / l) / l +
           (E.beta2 / l) * (decay_integral(E.beta3, T) - decay_difference(E.beta3, l, T)));
}

}  // namespace

double heston_hw_zeta_integral(const HestonHwRiccatiParams &p, const SqrtVarianceCurve &E) {
  const double T = p.T, ld = p.lambda_d, lf = p.lambda_f;
  const double Ed = std::exp(-ld * T), Ef = std::exp(-lf * T);
  double omega = 0.0;
  // The test does more than save work: without correlation the divisor ld + lf is not touched, so
  // opposite speeds cause no division by zero.
  if (p.rho34 != 0.0)
    omega += p.rho34 * p.eta_d * p.eta_f *
             (T / (ld * lf) - (1.0 - Ed) / (ld * ld * lf) - (1.0 - Ef) / (ld * lf * lf) +
              (1.0 - Ed * Ef) / (ld * lf * (ld + lf)));
  if (p.rho13 != 0.0) omega += p.rho13 * p.eta_d * sqrt_variance_psi_integral(E, ld, T);
  if (p.rho14 != 0.0) omega -= p.rho14 * p.eta_f * sqrt_variance_psi_integral(E, lf, T);
  // Integral of -eta_d^2 psi_d^2/2. For ld = T = 1 the bracket is 0.0338 - 0.3679 + 0.75 - 0.5,
  // about -0.084, and at T = 0 it is 0.
  omega += (p.eta_d * p.eta_d / (ld * ld * ld)) * (Ed * Ed / 4.0 - Ed + 0.75 - ld * T / 2.0);
  omega += (p.eta_f * p.eta_f / (lf * lf * lf)) * (Ef * Ef / 4.0 - Ef + 0.75 - lf * T / 2.0);
  return omega;
}
