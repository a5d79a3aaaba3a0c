// Branch-free forms of exp, log, atan2 and sin-cos for loops over arrays
// that the compiler vectorises: every step is an arithmetic operation, a
// comparison turned into a select, or a bit operation on the double's
// representation (the exponent field built by a shift instead of an integer
// conversion). Errors are within one or two units in the last place on the
// stated domains; a caller checks the domain and recomputes what lies
// outside it with the library.
#ifndef QUORVEL_COMMON_MATH_FUNCTIONS_SIMD_KERNELS_H
#define QUORVEL_COMMON_MATH_FUNCTIONS_SIMD_KERNELS_H

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace simd_kernels {

// 1.5 2^52: adding and subtracting it rounds to an integer, and the sum's
// low bits hold that integer.
constexpr double kShift = 6755399441055744.0;

// e^x; 0 below -708 (no subnormal results), x clamped at 709 above.
inline double exp(double x) {
  const double xc = x < -708.0 ? -708.0 : (x > 709.0 ? 709.0 : x);
  const double t = xc * 1.4426950408889634 + kShift;
  const double n = t - kShift;
  const double r = (xc - n * 6.93147180369123816490e-01) - n * 1.90821492927058770002e-10;
  // Taylor series to degree 13 on |r| <= ln(2)/2: remainder below 5e-18.
  double p = 1.0 / 6227020800.0;
  p = p * r + 1.0 / 479001600.0;
  p = p * r + 1.0 / 39916800.0;
  p = p * r + 1.0 / 3628800.0;
  p = p * r + 1.0 / 362880.0;
  p = p * r + 1.0 / 40320.0;
  p = p * r + 1.0 / 5040.0;
  p = p * r + 1.0 / 720.0;
  p = p * r + 1.0 / 120.0;
  p = p * r + 1.0 / 24.0;
  p = p * r + 1.0 / 6.0;
  p = p * r + 0.5;
  p = p * r + 1.0;
  p = p * r + 1.0;
  const std::uint64_t scale = (std::bit_cast<std::uint64_t>(t) << 52) + (std::uint64_t{1023} << 52);
  const double y = p * std::bit_cast<double>(scale);
  return x < -708.0 ? 0.0 : y;
}

// ln x for a positive normal finite x: x = 2^e m, m in [sqrt(1/2), sqrt(2)),
// ln m = 2 atanh((m - 1)/(m + 1)) by the classic rational kernel.
inline double log(double x) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
  std::uint64_t e = (bits >> 52) - 1023;
  const bool high = m > 1.4142135623730951;
  m = high ? 0.5 * m : m;
  e = high ? e + 1 : e;
  const double ef = std::bit_cast<double>(e + 0x4338000000000000ull) - kShift;
  const double f = m - 1.0;
  const double s = f / (2.0 + f);
  const double z = s * s, w = z * z;
  const double R = z * (6.666666666666735130e-01 +
                        w * (2.857142874366239149e-01 +
                             w * (1.818357216161805012e-01 + w * 1.479819860511658591e-01))) +
                   w * (3.999999999940941908e-01 +
                        w * (2.222219843214978396e-01 + w * 1.531383769920937332e-01));
  const double hfsq = 0.5 * f * f;
  return ef * 6.93147180369123816490e-01 -
         ((hfsq - (s * (hfsq + R) + ef * 1.90821492927058770002e-10)) - f);
}

// arg(x + i y) for x, y not both 0 and finite.
inline double atan2(double y, double x) {
  const double ax = std::fabs(x), ay = std::fabs(y);
  const double mn = ax < ay ? ax : ay, mx = ax < ay ? ay : ax;
  // atan(mn/mx), above 0.66 as pi/4 + atan((mn - mx)/(mn + mx)).
  const bool high = mn > 0.66 * mx;
  const double t = (high ? mn - mx : mn) / (high ? mn + mx : mx);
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
  double a = (high ? 0.78539816339744828 : 0.0) +
             (t + t * (z * p / q) + (high ? 3.061616997868383e-17 : 0.0));
  a = ay > ax ? 1.5707963267948966 - a : a;
  a = x < 0.0 ? 3.1415926535897931 - a : a;
  return std::copysign(a, y);
}

// sin x and cos x for |x| < 8e5 (three-part pi/2 reduction).
inline void sincos(double x, double *s, double *c) {
  const double t = x * 0.63661977236758138 + kShift;
  const double n = t - kShift;
  const std::uint64_t q = std::bit_cast<std::uint64_t>(t);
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
  const bool swap = (q & 1) != 0;
  const double ss = swap ? cr : sr, cc = swap ? sr : cr;
  *s = (q & 2) ? -ss : ss;
  *c = ((q + 1) & 2) ? -cc : cc;
}

// Domain checks as additive flags, 0 inside and NaN outside (a sum of
// flags is NaN when any is): selects between doubles keep the loops
// vectorisable where boolean masks of mixed origin do not. outside_log for a
// modulus squared that log takes, outside_angle for an angle of sincos,
// outside_below for a value that must stay under a bound.
inline double outside_below(double x, double bound) {
  return x < bound ? 0.0 : std::numeric_limits<double>::quiet_NaN();
}
inline double outside_log(double m2) {
  return (m2 > 1e-300 ? 0.0 : std::numeric_limits<double>::quiet_NaN()) + outside_below(m2, 1e300);
}
inline double outside_angle(double x) { return outside_below(std::fabs(x), 8e5); }

}  // namespace simd_kernels

#endif
