// Arctangent and sine-cosine for the inner loops of the Fourier pricers and
// of the Monte Carlo draws: inlined, accurate to a couple of units in the
// last place, and without the C library's correctly-rounded slow paths.
#ifndef QUORVEL_MATH_FAST_MATH_H
#define QUORVEL_MATH_FAST_MATH_H

#include <cmath>

namespace fast_math {

// atan(t) for t in [0, 1]: above 0.66, atan t = pi/4 + atan((t - 1)/(t + 1));
// then a rational approximation of relative error below 1e-16 on
// |t| <= 0.66.
inline double atan_unit(double t) {
  double base = 0.0, more = 0.0;
  if (t > 0.66) {
    base = 0.78539816339744828;  // pi/4, with the rest of pi/4 in more
    more = 3.061616997868383e-17;
    t = (t - 1.0) / (t + 1.0);
  }
  const double z = t * t;
  const double p = ((((-8.750608600031904122785e-1 * z - 1.615753718733365076637e1) * z -
                      7.500855792314704667340e1) *
                         z -
                     1.228866684490136173410e2) *
                        z -
                    6.485021904942025371773e1);
  const double q = (((((z + 2.485846490142306297962e1) * z + 1.650270098316988542046e2) * z +
                      4.328810604912902668951e2) *
                         z +
                     4.853903996359136964868e2) *
                        z +
                    1.945506571482613964425e2);
  return base + (t + t * (z * p / q) + more);
}

// arg(x + i y) in (-pi, pi], as atan2 (to a few units in the last place)
// without the library's exact-rounding path; zeros and non-finite values go
// to the library.
inline double arg(double y, double x) {
  const double ax = std::fabs(x), ay = std::fabs(y);
  if (!(ax > 0.0 && ay > 0.0 && ax < HUGE_VAL && ay < HUGE_VAL)) return std::atan2(y, x);
  double a = ay <= ax ? atan_unit(ay / ax) : 1.5707963267948966 - atan_unit(ax / ay);
  if (x < 0.0) a = 3.1415926535897931 - a;
  return std::copysign(a, y);
}

// sin x and cos x together. |x| below 2^19 pi/2 is reduced by a three-part
// pi/2 (each product with the quadrant number exact) and evaluated by the
// minimax kernels on [-pi/4, pi/4] (error below one unit in the last place
// of the reduced argument); larger or non-finite x goes to the library.
inline void sincos(double x, double *s, double *c) {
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
                         z * (2.75573137070700676789e-06 + z * (-2.50507602534068634195e-08 +
                                                                z * 1.58969099521155010221e-10)))));
  const double cr =
      1.0 - 0.5 * z +
      z * z *
          (4.16666666666666019037e-02 +
           z * (-1.38888888888741095749e-03 +
                z * (2.48015872894767294178e-05 +
                     z * (-2.75573143513906633035e-07 +
                          z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11)))));
  switch (static_cast<long>(n) & 3) {
    case 0:
      *s = sr;
      *c = cr;
      break;
    case 1:
      *s = cr;
      *c = -sr;
      break;
    case 2:
      *s = -sr;
      *c = -cr;
      break;
    default:
      *s = -cr;
      *c = sr;
      break;
  }
}

}  // namespace fast_math

#endif
