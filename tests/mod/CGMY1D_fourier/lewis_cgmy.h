// CGMY European call by a Lewis integral of the Levy kit's characteristic
// exponent: an independent reference for the CGMY Fourier methods' tests.
#ifndef QUORVEL_TESTS_MOD_CGMY1D_FOURIER_LEWIS_CGMY_H
#define QUORVEL_TESTS_MOD_CGMY1D_FOURIER_LEWIS_CGMY_H

#include <cstdint>
#include <cstdlib>

#include "common/math/levy/levy_process.h"
#include "tests/mod/lewis_integral.h"

namespace cgmy_reference {

// European call by the Lewis integral of the CGMY exponent.
inline double lewis_call(double C, double G, double M, double Y, double S, double K, double T,
                         double r, double q) {
  std::int64_t status = 0;
  CGMY_process *p = CGMY_process_create(&status, C, G, M, Y);
  const double call = lewis_call_of_exponent(
      [p](double u) {
        return CGMY_process_characteristic_exponent_without_cast(p, Complex(u, -0.5));
      },
      S, K, T, r, q);
  std::free(p);
  return call;
}

}  // namespace cgmy_reference

#endif
