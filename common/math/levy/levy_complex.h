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
#ifndef QUORVEL_MATH_LEVY_COMPLEX_H
#define QUORVEL_MATH_LEVY_COMPLEX_H

#include <cmath>
#include <complex>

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

// atan(t) for t in [0, 1]: Cody-Waite style reduction to |t| <= 0.66 and a
// rational approximation of relative error below 1e-16 there.
inline double atan_unit(double t) {
  double base = 0.0, more = 0.0;
  if (t > 0.66) {
    base = 0.78539816339744828;  // pi/4, with the rest of pi/4 in more
    more = 3.061616997868383e-17;
    t = (t - 1.0) / (t + 1.0);
  }
  const double z = t * t;
  const double p =
      ((((-8.750608600031904122785e-1 * z - 1.615753718733365076637e1) * z -
         7.500855792314704667340e1) * z - 1.228866684490136173410e2) * z -
       6.485021904942025371773e1);
  const double q =
      (((((z + 2.485846490142306297962e1) * z + 1.650270098316988542046e2) * z +
         4.328810604912902668951e2) * z + 4.853903996359136964868e2) * z +
       1.945506571482613964425e2);
  return base + (t + t * (z * p / q) + more);
}

// arg(x + i y) in (-pi, pi], as atan2 (to a few units in the last place)
// without the library's exact-rounding path; zeros and non-finite values go
// to the library.
inline double arg_fast(double y, double x) {
  const double ax = std::fabs(x), ay = std::fabs(y);
  if (!(ax > 0.0 && ay > 0.0 && ax < HUGE_VAL && ay < HUGE_VAL)) return std::atan2(y, x);
  double a = ay <= ax ? atan_unit(ay / ax) : 1.5707963267948966 - atan_unit(ax / ay);
  if (x < 0.0) a = 3.1415926535897931 - a;
  return std::copysign(a, y);
}

// Principal logarithm: log|z| + i arg z, arg in (-pi, pi].
inline cx log_principal(cx z) {
  const double x = z.real(), y = z.imag();
  if (!norm_is_safe(x, y)) return std::log(z);
  return cx(0.5 * std::log(x * x + y * y), arg_fast(y, x));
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

// sin x and cos x together. |x| below 2^19 pi/2 is reduced by a three-part
// pi/2 (each product with the quadrant number exact) and evaluated by the
// minimax kernels on [-pi/4, pi/4] (error below one unit in the last place
// of the reduced argument); larger or non-finite x goes to the library.
inline void sincos_fast(double x, double *s, double *c) {
  if (!(std::fabs(x) < 823549.6)) {
    *s = std::sin(x);
    *c = std::cos(x);
    return;
  }
  // Round to the nearest integer by the 1.5 2^52 shift (round-to-nearest mode).
  const double n = (x * 0.63661977236758138 + 6755399441055744.0) - 6755399441055744.0;
  const double r = ((x - n * 1.57079632673412561417e+00) - n * 6.07710050630396597660e-11) -
                   n * 2.02226624871116645580e-21;
  const double z = r * r;
  const double sr =
      r + r * z *
              (-1.66666666666666324348e-01 +
               z * (8.33333333332248946124e-03 +
                    z * (-1.98412698298579493134e-04 +
                         z * (2.75573137070700676789e-06 +
                              z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10)))));
  const double cr =
      1.0 - 0.5 * z +
      z * z *
          (4.16666666666666019037e-02 +
           z * (-1.38888888888741095749e-03 +
                z * (2.48015872894767294178e-05 +
                     z * (-2.75573143513906633035e-07 +
                          z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11)))));
  switch (static_cast<long>(n) & 3) {
    case 0: *s = sr; *c = cr; break;
    case 1: *s = cr; *c = -sr; break;
    case 2: *s = -sr; *c = -cr; break;
    default: *s = -cr; *c = sr; break;
  }
}

// e^z for a finite z.
inline cx exp_finite(cx z) {
  const double m = std::exp(z.real());
  double s, c;
  sincos_fast(z.imag(), &s, &c);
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
