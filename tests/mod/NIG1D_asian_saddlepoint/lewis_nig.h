// NIG European call by a Lewis integral of the Levy kit's characteristic
// exponent: an independent reference for the NIG pricing methods' tests.
#ifndef QUORVEL_TESTS_MOD_NIG1D_ASIAN_SADDLEPOINT_LEWIS_NIG_H
#define QUORVEL_TESTS_MOD_NIG1D_ASIAN_SADDLEPOINT_LEWIS_NIG_H

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>

#include "common/math/levy/levy_process.h"
#include "tests/mod/lewis_integral.h"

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
  const double call = lewis_call_of_exponent(
      [p](double u) {
        return NIG_process_characteristic_exponent_without_cast(p, Complex(u, -0.5));
      },
      S, K, T, r, q);
  std::free(p);
  return call;
}

}  // namespace nig_reference

#endif
