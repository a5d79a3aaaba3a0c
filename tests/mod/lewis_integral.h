// European call by a Lewis integral of a Levy law's characteristic exponent:
// the independent reference of the pure-jump models' Fourier tests.
#ifndef QUORVEL_TESTS_MOD_LEWIS_INTEGRAL_H
#define QUORVEL_TESTS_MOD_LEWIS_INTEGRAL_H

#include <algorithm>
#include <cmath>
#include <complex>

#include "common/math/levy/levy_process.h"

// European call by the Lewis integral
//   C = S e^(-qT) - sqrt(S K) e^(-(r + q) T/2)/pi
//       * int_0^inf Re[e^(i u k) phi(u - i/2)]/(u^2 + 1/4) du,
// k = ln(S/K) + (r - q) T, phi the characteristic function of the
// martingale part of ln(S_T/S), phi = exp(-T psi) with psi(u - i/2) given
// by exponent(u), by Simpson panels until the integrand is negligible.
template <class Exponent>
double lewis_call_of_exponent(Exponent exponent, double S, double K, double T, double r, double q) {
  const double k = std::log(S / K) + (r - q) * T;
  auto f = [&](double u) {
    const dcomplex psi = exponent(u);
    const std::complex<double> phi = std::exp(-T * std::complex<double>(psi.r, psi.i));
    return (std::polar(1.0, u * k) * phi).real() / (u * u + 0.25);
  };
  const double panel = 5.0, h = panel / 200;
  double sum = 0.0;
  for (double lo = 0.0; lo < 1e5; lo += panel) {
    double s = f(lo) + f(lo + panel), peak = 0.0;
    for (int j = 1; j < 200; j++) {
      const double v = f(lo + j * h);
      s += (j % 2 == 1 ? 4.0 : 2.0) * v;
      peak = std::max(peak, std::fabs(v));
    }
    sum += s * h / 3.0;
    if (peak < 1e-15) break;
  }
  return S * std::exp(-q * T) - std::sqrt(S * K) * std::exp(-(r + q) * T / 2) / M_PI * sum;
}

#endif
