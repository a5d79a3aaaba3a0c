// Arctangent and sine-cosine for the inner loops of the Fourier pricers and
// of the Monte Carlo draws: the kernels of simd_kernels.h (inlined, accurate
// to a couple of units in the last place, without the C library's
// correctly-rounded slow paths) with the library taking the arguments
// outside their domains.
#ifndef QUORVEL_COMMON_MATH_FUNCTIONS_FAST_MATH_H
#define QUORVEL_COMMON_MATH_FUNCTIONS_FAST_MATH_H

#include <cmath>

#include "common/math/functions/simd_kernels.h"

namespace fast_math {

// arg(x + i y) in (-pi, pi], as atan2; zeros and non-finite values go to
// the library.
inline double arg(double y, double x) {
  const double ax = std::fabs(x), ay = std::fabs(y);
  if (!(ax > 0.0 && ay > 0.0 && ax < HUGE_VAL && ay < HUGE_VAL)) return std::atan2(y, x);
  return simd_kernels::atan2(y, x);
}

// sin x and cos x together; |x| from 8e5 on, or not finite, by the library.
inline void sincos(double x, double *s, double *c) {
  if (!(std::fabs(x) < 8e5)) {
    *s = std::sin(x);
    *c = std::cos(x);
    return;
  }
  simd_kernels::sincos(x, s, c);
}

}  // namespace fast_math

#endif
