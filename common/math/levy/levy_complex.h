// Complex helpers shared by the Fourier pricers: conversion between the
// library's dcomplex and std::complex<double>, which the characteristic
// functions use internally (inlined arithmetic, and a logarithm of 0 that
// gives -inf instead of stopping the process), and the principal logarithm,
// square root and exponential written with real functions.
//
// The library versions of log and sqrt of a complex number compute the
// modulus with hypot and, for a modulus near 1, log|z| by an exact-rounding
// path that sorts its terms; a characteristic function only needs log|z| to
// an absolute error of a few units in the last place (it goes into an
// exponent), which log(x^2 + y^2)/2 gives. Arguments far from 1 in modulus,
// where x^2 + y^2 could overflow or underflow, go to the library.
#ifndef QUORVEL_COMMON_MATH_LEVY_LEVY_COMPLEX_H
#define QUORVEL_COMMON_MATH_LEVY_LEVY_COMPLEX_H

#include <cmath>
#include <complex>

#include "common/math/functions/fast_math.h"
#include "kova/kova_complex.h"

namespace levy_cx {

using cx = std::complex<double>;

inline cx from(dcomplex z) { return cx(z.r, z.i); }
inline dcomplex to(cx z) { return dcomplex{z.real(), z.imag()}; }
constexpr cx I(0.0, 1.0);

// |x|, |y| in this range: x^2 + y^2 neither overflows nor loses the smaller
// term to underflow.
inline bool norm_is_safe(double x, double y) {
  const double ax = std::fabs(x), ay = std::fabs(y);
  const double m = ax > ay ? ax : ay;
  return m > 1e-150 && m < 1e150;
}

// Principal logarithm: log|z| + i arg z, arg in (-pi, pi].
inline cx log_principal(cx z) {
  const double x = z.real(), y = z.imag();
  if (!norm_is_safe(x, y)) return std::log(z);
  return cx(0.5 * std::log(x * x + y * y), fast_math::arg(y, x));
}

// Principal square root (real part not negative).
inline cx sqrt_principal(cx z) {
  const double x = z.real(), y = z.imag();
  if (!norm_is_safe(x, y)) return std::sqrt(z);
  const double r = std::sqrt(x * x + y * y);
  if (x >= 0.0) {
    const double t = std::sqrt(0.5 * (r + x));
    return cx(t, 0.5 * y / t);
  }
  const double t = std::sqrt(0.5 * (r - x));
  return cx(0.5 * std::fabs(y) / t, std::copysign(t, y));
}

// e^z for a finite z.
inline cx exp_finite(cx z) {
  const double m = std::exp(z.real());
  double s, c;
  fast_math::sincos(z.imag(), &s, &c);
  return cx(m * c, m * s);
}

// Principal power w^p, argument by the two-argument arctangent.
inline cx pow_real(cx w, double p) {
  const double phi = std::atan2(w.imag(), w.real());
  const double mod = std::pow(std::norm(w), 0.5 * p);
  return cx(mod * std::cos(p * phi), mod * std::sin(p * phi));
}

}  // namespace levy_cx

#endif
