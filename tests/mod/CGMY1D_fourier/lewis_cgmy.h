// CGMY European call by a Lewis integral of the Levy kit's characteristic
// exponent: an independent reference for the CGMY Fourier methods' tests.
#ifndef QUORVEL_TESTS_CGMY1D_FOURIER_LEWIS_CGMY_H
#define QUORVEL_TESTS_CGMY1D_FOURIER_LEWIS_CGMY_H

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>

#include "common/math/levy/levy_process.h"

namespace cgmy_reference {

// European call by the Lewis integral
//   C = S e^(-qT) - sqrt(S K) e^(-(r + q) T/2)/pi
//       * int_0^inf Re[e^(i u k) phi(u - i/2)]/(u^2 + 1/4) du,
// k = ln(S/K) + (r - q) T, phi the characteristic function of the
// martingale part of ln(S_T/S), by Simpson panels until the integrand is
// negligible.
inline double lewis_call(double C, double G, double M, double Y, double S, double K, double T,
                         double r, double q) {
  std::int64_t status = 0;
  CGMY_process *p = CGMY_process_create(&status, C, G, M, Y);
  const double k = std::log(S / K) + (r - q) * T;
  auto f = [&](double u) {
    const dcomplex psi = CGMY_process_characteristic_exponent_without_cast(p, Complex(u, -0.5));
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
  std::free(p);
  return S * std::exp(-q * T) - std::sqrt(S * K) * std::exp(-(r + q) * T / 2) / M_PI * sum;
}

}  // namespace cgmy_reference

#endif
