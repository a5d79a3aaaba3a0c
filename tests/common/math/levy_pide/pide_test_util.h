// Shared set-up of the PIDE pricer tests: a grid with the spot on a node
// and the measure's step, and independent reference prices.
#ifndef QUORVEL_TESTS_COMMON_MATH_LEVY_PIDE_PIDE_TEST_UTIL_H
#define QUORVEL_TESTS_COMMON_MATH_LEVY_PIDE_PIDE_TEST_UTIL_H

#include <cmath>
#include <complex>

#include "common/math/levy_pide/levy_measure.h"
#include "kova/kova_bs.h"

struct PideGrid {
  double Al, Ar;
  int N;
};

// The standard callers' bounds from the measure's rates, with N = nl + nr + 1
// nodes so that the solver's step is dx itself.
inline PideGrid pide_grid(const Levy_measure &m, double dx, double T, double r) {
  const double D =
      std::fmax(-30.0, m.mean_rate * T + std::log(2.0 / 3.0) - 3.0 * std::sqrt(m.var_rate * T));
  const double U = std::fmin(30.0, r * T + std::log(2.0) + 3.0 * std::sqrt(m.var_rate * T));
  const int nl = static_cast<int>(std::ceil(-D / dx)), nr = static_cast<int>(std::ceil(U / dx));
  return {-nl * dx, nr * dx, nl + nr + 1};
}

// European call or put by Lewis' formula from the martingale log-return's
// characteristic function: C = e^(-rT) (F - sqrt(F K)/pi int_0^inf
// Re[e^(i u log(F/K)) phi(u - i/2)]/(u^2 + 1/4) du), put by parity.
inline double lewis_price(const Levy_measure &m, bool call, double S0, double K, double T, double r,
                          double q) {
  const double F = S0 * std::exp((r - q) * T);
  const double k = std::log(F / K);
  auto f = [&](double u) {
    const dcomplex z = m.cf(T, Complex(u, -0.5));
    const std::complex<double> phi(z.r, z.i);
    return (std::exp(std::complex<double>(0, u * k)) * phi).real() / (u * u + 0.25);
  };
  // Simpson on [0, 400] with 80000 panels.
  const int n = 80000;
  const double b = 400.0, h = b / n;
  double s = f(0.0) + f(b);
  for (int i = 1; i < n; i++) s += f(i * h) * (i % 2 ? 4.0 : 2.0);
  const double integral = s * h / 3.0;
  const double c = std::exp(-r * T) * (F - std::sqrt(F * K) / M_PI * integral);
  return call ? c : c - std::exp(-r * T) * (F - K);
}

// Merton's series: Poisson-weighted Black-Scholes prices.
inline double merton_series(bool call, double S0, double K, double T, double r, double q,
                            double sigma, double lambda, double mu, double delta) {
  const double kbar = std::exp(mu + 0.5 * delta * delta) - 1.0;
  const double lp = lambda * (1.0 + kbar);
  double sum = 0.0, weight = std::exp(-lp * T);
  for (int n = 0; n < 200; n++) {
    if (n > 0) weight *= lp * T / n;
    const double sn = std::sqrt(sigma * sigma + n * delta * delta / T);
    const double rn = r - lambda * kbar + n * std::log(1.0 + kbar) / T;
    // Prices with rate rn discounted at rn; the series' terms use e^(-rn T)
    // consistently with the weights of lambda (1 + kbar).
    sum += weight * (call ? kova_bs_call(S0, K, T, rn, q, sn) : kova_bs_put(S0, K, T, rn, q, sn));
  }
  return sum;
}

#endif
