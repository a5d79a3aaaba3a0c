#include "common/math/stochastic_vol/heston_hw_riccati.h"

#include <cmath>

#include "common/error_msg.h"
#include "common/math/fourier/cosine_call_put.h"

namespace {

using cplx = std::complex<double>;
const cplx I(0.0, 1.0);

// Composite Simpson's rule: 50 subintervals of [0, T], each with its
// midpoint (101 nodes).
const int kSimpsonIntervals = 50;

}  // namespace

cplx heston_riccati_d(cplx u, double kappa, double gamma, double rho) {
  // A zero d makes heston_riccati_g return 1, so the degenerate case passes through both functions
  // without a division.
  if (kappa == 0.0 || gamma == 0.0) return cplx(0.0, 0.0);
  const cplx a = I * rho * gamma * u - kappa;
  // std::sqrt returns the root with a nonnegative real part, so exp(-d tau) in C cannot grow with
  // tau.
  return std::sqrt(a * a - gamma * gamma * I * u * (I * u - 1.0));
}

cplx heston_riccati_g(cplx u, double kappa, double gamma, double rho, cplx d) {
  if (d == cplx(0.0, 0.0)) return cplx(1.0, 0.0);
  const cplx b = kappa - I * rho * gamma * u;
  return (b - d) / (b + d);
}

// Written with the decaying exponential exp(-d tau), which stays bounded for long horizons. At u =
// 0 and kappa > 0, d equals kappa, so g and C are both 0.
cplx heston_riccati_C(cplx u, cplx d, cplx g, double tau, double kappa, double gamma, double rho) {
  const cplx e = std::exp(-d * tau);
  return (1.0 - e) / (gamma * gamma * (1.0 - g * e)) * (kappa - I * u * gamma * rho - d);
}

cplx heston_riccati_C(cplx u, double tau, double kappa, double gamma, double rho) {
  const cplx d = heston_riccati_d(u, kappa, gamma, rho);
  return heston_riccati_C(u, d, heston_riccati_g(u, kappa, gamma, rho, d), tau, kappa, gamma, rho);
}

SqrtVarianceCurve heston_sqrt_variance_curve(double V0, double kappa, double theta, double gamma) {
  SqrtVarianceCurve E;
  // With kappa or gamma 0, beta1, Lambda and beta3 stay 0 and E(s) is the constant sqrt(V0).
  const bool degenerate = kappa == 0.0 || gamma == 0.0;
  if (!degenerate) {
    const double m = theta - gamma * gamma / (8.0 * kappa);
    // For kappa = 1 and gamma = 0.4 the limit gamma^2/(8 kappa) is 0.02: theta = 0.04 gives beta1
    // = sqrt(0.02) = 0.141, while theta = 0.01 keeps beta1 at 0 and sets the flag that
    // heston_hw_curve_check reports.
    if (m < 0.0) {
      E.below_limit = true;
    } else {
      E.beta1 = std::sqrt(m);
    }
  }
  E.beta2 = std::sqrt(V0) - E.beta1;
  // E[sqrt(V_1)] from the scaled noncentral chi-square law of V_1.
  double Lambda = 0.0;
  if (!degenerate) {
    // The horizon is one unit of time, hence exp(-kappa) without a T; the fit at s = 1 does not
    // depend on the option's maturity.
    const double e1 = std::exp(-kappa);
    const double c = (1.0 - e1) * gamma * gamma / (4.0 * kappa);
    const double delta = 4.0 * kappa * theta / (gamma * gamma);
    const double lambda = 4.0 * kappa * V0 * e1 / ((1.0 - e1) * gamma * gamma);
    // When delta and lambda are both 0 the last quotient would be 0/0; if either is 0, Lambda
    // stays 0.
    if (delta != 0.0 && lambda != 0.0)
      Lambda = std::sqrt(c * (lambda - 1.0) + c * delta + c * delta / (2.0 * (delta + lambda)));
  }
  if (E.beta2 != 0.0 && Lambda != E.beta1) {
    // The ratio is (E(1) - beta1)/(E(0) - beta1) = exp(-beta3). With beta1 = 0.2, sqrt(V0) = 0.3
    // and Lambda = 0.25 it is 0.5 and beta3 = 0.693; Lambda = 0.19 gives -0.1 and takes the
    // fallback.
    const double ratio = (Lambda - E.beta1) / E.beta2;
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
  // A NaN Lambda also ends in the fallback above, so valid has to be tested apart from fallback.
  if (!std::isfinite(E.beta1) || !std::isfinite(E.beta2) || !std::isfinite(Lambda)) E.valid = false;
  return E;
}

cplx heston_hw_chf(const HestonHwRiccatiParams &p, cplx u) {
  return heston_hw_chf(p, heston_sqrt_variance_curve(p.V0, p.kappa, p.theta, p.gamma), u);
}

HestonHwRiccatiIntegrals heston_hw_riccati_integrals(const HestonHwRiccatiParams &p,
                                                     const SqrtVarianceCurve &E, cplx u) {
  // d and g do not depend on s, so they are computed once and reused at each node.
  const cplx d = heston_riccati_d(u, p.kappa, p.gamma, p.rho12);
  const cplx g = heston_riccati_g(u, p.kappa, p.gamma, p.rho12, d);
  const double T = p.T;
  // One pass over the Simpson nodes integrates the four terms together: each
  // node evaluates C(u, s) once.
  HestonHwRiccatiIntegrals J;
  const double h = T / kSimpsonIntervals;
  for (int j = 0; j <= 2 * kSimpsonIntervals; ++j) {
    // The weights run 1, 4, 2, 4, ..., 4, 1 and add up to 300; times h/6 that is 50 h = T, so a
    // constant is integrated exactly.
    const double w = (j == 0 || j == 2 * kSimpsonIntervals) ? 1.0 : (j % 2 == 1 ? 4.0 : 2.0);
    // The last node is set to T itself, so T - s is exactly 0 there and both psi vanish without
    // rounding error.
    const double s = j == 2 * kSimpsonIntervals ? T : 0.5 * h * j;
    const cplx C = heston_riccati_C(u, d, g, s, p.kappa, p.gamma, p.rho12);
    const double Es = E.beta1 + E.beta2 * std::exp(-E.beta3 * s);
    // expm1 keeps the digits that exp(x) - 1 would lose when lambda (T - s) is small. For positive
    // lambda, psi is zero or negative.
    const double psi_d = std::expm1(-p.lambda_d * (T - s)) / p.lambda_d;
    const double psi_f = std::expm1(-p.lambda_f * (T - s)) / p.lambda_f;
    const double a2 = p.rho23 * p.gamma * p.eta_d * Es * psi_d;
    const double a3 = p.rho24 * p.gamma * p.eta_f * Es * psi_f;
    const double zeta =
        p.rho34 * p.eta_d * p.eta_f * psi_d * psi_f +
        Es * (p.rho13 * p.eta_d * psi_d - p.rho14 * p.eta_f * psi_f) -
        0.5 * (p.eta_f * p.eta_f * psi_f * psi_f + p.eta_d * p.eta_d * psi_d * psi_d);
    J.I1 += w * (p.kappa * p.theta + a2) * C;
    J.I2 += w * a2 * C;
    J.I3 += w * a3 * C;
    J.Izeta += w * zeta;
  }
  const double scale = h / 6.0;
  J.I1 *= scale;
  J.I2 *= scale;
  J.I3 *= scale;
  J.Izeta *= scale;
  return J;
}

cplx heston_hw_chf(const HestonHwRiccatiParams &p, const SqrtVarianceCurve &E, cplx u) {
  const HestonHwRiccatiIntegrals J = heston_hw_riccati_integrals(p, E, u);
  const cplx CT = heston_riccati_C(u, p.T, p.kappa, p.gamma, p.rho12);
  // Izeta enters through u^2 + i u, which is 0 at u = 0 and at u = -i, so it alters neither the
  // total mass nor the forward.
  const cplx lnphi =
      J.I1 - I * u * J.I2 + I * u * J.I3 + (u * u + I * u) * J.Izeta + p.V0 * CT + I * u * p.phase;
  return std::exp(lnphi);
}

namespace {

// (1 - exp(-x T))/x, T at x = 0.
double decay(double x, double T) { return x == 0.0 ? T : -std::expm1(-x * T) / x; }

}  // namespace

// Uses decay for each exponential, so lambda = beta3 gives T in place of 0/0, and lambda = 0 makes
// both brackets cancel to 0.
double sqrt_variance_rate_integral(const SqrtVarianceCurve &E, double lambda, double T) {
  double J = E.beta1 * (T - decay(lambda, T));
  // int exp(-beta3 s) exp(-lambda (T - s)) ds = exp(-beta3 T) (1 - exp(-(lambda - beta3) T))
  // /(lambda - beta3).
  if (E.beta2 != 0.0)
    J += E.beta2 * (decay(E.beta3, T) - std::exp(-E.beta3 * T) * decay(lambda - E.beta3, T));
  return J;
}

// Closed form of the integral that heston_hw_riccati_integrals approximates as Izeta;
// heston_hw_cosine_range uses it to place and size the range.
double heston_hw_zeta_integral(const HestonHwRiccatiParams &p, const SqrtVarianceCurve &E) {
  const double T = p.T, ld = p.lambda_d, lf = p.lambda_f;
  const double Ed = std::exp(-ld * T), Ef = std::exp(-lf * T);
  double omega = 0.0;
  if (p.rho34 != 0.0)
    omega += p.rho34 * p.eta_d * p.eta_f *
             (T / (ld * lf) - (1.0 - Ed) / (ld * ld * lf) - (1.0 - Ef) / (ld * lf * lf) +
              (1.0 - Ed * Ef) / (ld * lf * (ld + lf)));
  // int E(s) psi(s) ds = -sqrt_variance_rate_integral/lambda.
  if (p.rho13 != 0.0) omega -= p.rho13 * p.eta_d * sqrt_variance_rate_integral(E, ld, T) / ld;
  if (p.rho14 != 0.0) omega += p.rho14 * p.eta_f * sqrt_variance_rate_integral(E, lf, T) / lf;
  // This is -eta^2/2 times the integral of psi^2. At T = 0 the bracket is 1/4 - 1 + 3/4 = 0, as it
  // must be.
  omega += (p.eta_d * p.eta_d / (ld * ld * ld)) * (Ed * Ed / 4.0 - Ed + 0.75 - ld * T / 2.0);
  omega += (p.eta_f * p.eta_f / (lf * lf * lf)) * (Ef * Ef / 4.0 - Ef + 0.75 - lf * T / 2.0);
  return omega;
}

double cosine_function_xi(double d, double c, double alpha_d, double alpha_c, double omega) {
  return (std::exp(d) * (std::cos(alpha_d) + omega * std::sin(alpha_d)) -
          std::exp(c) * (std::cos(alpha_c) + omega * std::sin(alpha_c))) /
         (1.0 + omega * omega);
}

double cosine_function_psi(double d, double c, double alpha_d, double alpha_c, double omega) {
  return omega == 0.0 ? d - c : (std::sin(alpha_d) - std::sin(alpha_c)) / omega;
}

// Integrates K (e^y - 1) against the cosine over [0, b], where the call pays, so the range must
// satisfy a <= 0 <= b.
double cosine_Vk(double K, double a, double b, double omega) {
  const double alpha_b = omega * (b - a), alpha_0 = omega * (0.0 - a);
  return 2.0 * K / (b - a) *
         (cosine_function_xi(b, 0.0, alpha_b, alpha_0, omega) -
          cosine_function_psi(b, 0.0, alpha_b, alpha_0, omega));
}

double heston_hw_cosine_call(const HestonHwRiccatiParams &p, const SqrtVarianceCurve &E, double K,
                             double a, double b, int N) {
  // The k = 0 term carries half weight, and its phase factor exp(-i u a) is 1, so it is left out.
  double sum = 0.5 * heston_hw_chf(p, E, 0.0).real() * cosine_Vk(K, a, b, 0.0);
  const double step = M_PI / (b - a);
  for (int k = 1; k < N; k++) {
    const double u = k * step;
    const cplx phi = heston_hw_chf(p, E, u) * std::exp(cplx(0.0, -u * a));
    sum += phi.real() * cosine_Vk(K, a, b, u);
  }
  return sum;
}

double heston_hw_cosine_put(const HestonHwRiccatiParams &p, const SqrtVarianceCurve &E, double K,
                            double a, double b, int N) {
  double put = 0.0, delta = 0.0;
  cosine_call_put(
      false, N, K, 1.0, a, b, [&](double u) { return heston_hw_chf(p, E, cplx(u, 0.0)); }, &put,
      &delta);
  return put;
}

int heston_hw_cosine_terms_check(const char *method, const char *param,
                                 const HestonHwRiccatiParams &p, const SqrtVarianceCurve &E,
                                 double a, double b, long long N) {
  // Only |phi| is probed; at real u the phase contributes a factor of modulus one and has no
  // effect on it.
  const long long least = cosine_least_terms(
      a, b, [&](double u) { return std::abs(heston_hw_chf(p, E, cplx(u, 0.0))); },
      kHestonHwMostCosineTerms);
  return cosine_terms_check(method, param, N, least, kHestonHwMostCosineTerms);
}

void heston_hw_cosine_range(const HestonHwRiccatiParams &p, const SqrtVarianceCurve &E,
                            double min_half_width, double *a, double *b) {
  const double k = p.kappa, g = p.gamma, rho = p.rho12, th = p.theta, V0 = p.V0, T = p.T;
  const double e = std::exp(-k * T);
  const double c1 = (e - 1.0) * V0 / (2.0 * k) + p.phase + heston_hw_zeta_integral(p, E);
  // Second cumulant of the Heston log-spot.
  const double heston_c2 = (g * T * k * e * (V0 - th) * (8.0 * k * rho - 4.0 * g) +
                            k * rho * g * (1.0 - e) * (16.0 * th - 8.0 * V0) +
                            2.0 * th * k * T * (-4.0 * k * rho * g + g * g + 4.0 * k * k) +
                            g * g * ((th - 2.0 * V0) * e * e + th * (6.0 * e - 7.0) + 2.0 * V0) +
                            8.0 * k * k * (V0 - th) * (1.0 - e)) /
                           (8.0 * k * k * k);
  // With no spot-rate correlation Omega is minus half the rates' variance.
  HestonHwRiccatiParams rates = p;
  rates.rho13 = rates.rho14 = 0.0;
  // With rho13 and rho14 at 0 the terms carrying E(s) drop out, and what is left of Omega times -2
  // is the variance.
  const double rates_c2 = -2.0 * heston_hw_zeta_integral(rates, E);
  // The two parts bound the total whatever their correlation.
  double spread = std::sqrt(std::fabs(heston_c2)) + std::sqrt(std::fabs(rates_c2));
  // The fourth cumulant widens the range for fat tails (a large volatility
  // of variance): from the cumulant generating function ln phi(-i s) at
  // s = +-h, +-2h (phase 0, so that it is 0 at s = 0),
  //   A = K(h) + K(-h) = c2 h^2 + c4 h^4/12, B = K(2h) + K(-2h) = 4 A + c4 h^4.
  HestonHwRiccatiParams centred = p;
  centred.phase = 0.0;
  const auto cgf = [&](double s) {
    // phi(-i s) is E[exp(s y)]. A negative real part gives a NaN logarithm, which the isfinite
    // test on c4 then discards.
    return std::log(heston_hw_chf(centred, E, cplx(0.0, -s)).real());
  };
  const double h = 0.1;
  const double A = cgf(h) + cgf(-h), B = cgf(2.0 * h) + cgf(-2.0 * h);
  const double c4 = (B - 4.0 * A) / (h * h * h * h);
  // sqrt(c4) has the dimension of a variance, so it is added under the root: a spread of 0.2 with
  // c4 = 0.0081 becomes sqrt(0.04 + 0.09) = 0.36, a half-width of 3.6.
  if (std::isfinite(c4) && c4 > 0.0) spread = std::sqrt(spread * spread + std::sqrt(c4));
  const double half =
      std::isfinite(spread) ? std::fmax(min_half_width, 10.0 * spread) : min_half_width;
  *a = c1 - half;
  *b = c1 + half;
}

int heston_hw_curve_check(const char *method, const char *theta_label,
                          const HestonHwRiccatiParams &p, const SqrtVarianceCurve &E) {
  if (!E.below_limit) return QUORVEL_OK;
  // These four products multiply every term that contains E(s). If they are all 0 the curve has no
  // influence and a theta below the limit is accepted.
  const bool curve_used = p.rho13 * p.eta_d != 0.0 || p.rho14 * p.eta_f != 0.0 ||
                          p.rho23 * p.eta_d != 0.0 || p.rho24 * p.eta_f != 0.0;
  if (!curve_used) return QUORVEL_OK;
  Fprintf(0,
          "%s: \"%s\" is %g; with a rate correlated with the spot or the variance it must be "
          "at least gamma^2/(8 kappa) = %g (gamma %g, kappa %g)\n",
          method, theta_label, p.theta, p.gamma * p.gamma / (8.0 * p.kappa), p.gamma, p.kappa);
  return COMPUTATION_FAILED;
}
