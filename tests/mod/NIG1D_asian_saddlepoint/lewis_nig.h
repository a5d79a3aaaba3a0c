// NIG European call by a Lewis integral of the Levy kit's characteristic
// exponent: an independent reference for the NIG pricing methods' tests.
#ifndef QUORVEL_TESTS_NIG1D_ASIAN_SADDLEPOINT_LEWIS_NIG_H
#define QUORVEL_TESTS_NIG1D_ASIAN_SADDLEPOINT_LEWIS_NIG_H

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>

#include "common/math/levy/levy_process.h"

namespace nig_reference {

// European call by the Lewis integral with the Levy kit's NIG exponent in
// the (alpha, beta, delta) form: alpha = sqrt(sigma^2/kappa + theta^2)/sigma^2,
// beta = theta/sigma^2, delta = sigma/sqrt(kappa).
inline double lewis_call(double sigma, double theta, double kappa, double S, double K, double T,
                         double r, double q) {
  const double s2 = sigma * sigma;
  std::int64_t status = 0;
  NIG_process *p = NIG_process_create(&status, std::sqrt(s2 / kappa + theta * theta) / s2,
                                      theta / s2, sigma / std::sqrt(kappa));
  const double k = std::log(S / K) + (r - q) * T;
  auto f = [&](double u) {
    const dcomplex psi = NIG_process_characteristic_exponent_without_cast(p, Complex(u, -0.5));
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

}  // namespace nig_reference

#endif
