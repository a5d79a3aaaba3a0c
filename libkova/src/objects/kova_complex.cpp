/*
 * Does double-precision complex arithmetic on pairs of a real part r and an imaginary part i,
 * passed and returned by value, so the functions share no state. Division and modulus scale by the
 * larger part instead of squaring, and powers go through modulus and angle. The comparisons first
 * send NaN and infinite inputs through one shared helper, then apply a modulus test to what
 * remains. Invalid arguments to Complex_polar and Clog are reported through kova_error_fatal.
 */
#include "kova/kova_complex.h"

#include <cmath>
#include <cstdio>

#include "kova/kova_object.h"

dcomplex Complex(double re, double im) { return dcomplex{re, im}; }

// A negative radius is an error, not a half turn of the angle. Radius 0 returns before the cosine
// and sine, so an infinite theta cannot turn the result into NaN.
dcomplex Complex_polar(double rho, double theta) {
  if (rho < 0) kova_error_fatal("rho < 0", "Complex_polar");
  if (rho == 0) return dcomplex{0.0, 0.0};
  return dcomplex{rho * std::cos(theta), rho * std::sin(theta)};
}

dcomplex CIexp(double t) { return dcomplex{std::cos(t), std::sin(t)}; }
double Creal(dcomplex z) { return z.r; }
double Cimag(dcomplex z) { return z.i; }
int Cprintf(dcomplex z) { return std::printf("%f + %f i", z.r, z.i); }

dcomplex Cadd(dcomplex a, dcomplex b) { return dcomplex{a.r + b.r, a.i + b.i}; }
dcomplex CRadd(dcomplex z, double d) { return dcomplex{z.r + d, z.i}; }
dcomplex RCadd(double d, dcomplex z) { return dcomplex{d + z.r, z.i}; }
dcomplex Csub(dcomplex a, dcomplex b) { return dcomplex{a.r - b.r, a.i - b.i}; }
dcomplex CRsub(dcomplex z, double d) { return dcomplex{z.r - d, z.i}; }
dcomplex RCsub(double d, dcomplex z) { return dcomplex{d - z.r, -z.i}; }
dcomplex Cminus(dcomplex z) { return dcomplex{-z.r, -z.i}; }
dcomplex Conj(dcomplex z) { return dcomplex{z.r, -z.i}; }
dcomplex Cmul(dcomplex a, dcomplex b) {
  return dcomplex{a.r * b.r - a.i * b.i, a.i * b.r + a.r * b.i};
}
dcomplex RCmul(double d, dcomplex z) { return dcomplex{z.r * d, z.i * d}; }
dcomplex CRmul(dcomplex z, double d) { return dcomplex{z.r * d, z.i * d}; }

// Division scaled by the larger part of the divisor, so that no square of a
// large or small part is formed.
dcomplex Cdiv(dcomplex a, dcomplex b) {
  // r is the smaller part over the larger, so r * r + 1 stays between 1 and 2. For (1+2i)/(3+4i)
  // the second branch gives r = 0.75 and den = 6.25, hence 2.75/6.25 = 0.44 and 0.5/6.25 = 0.08. A
  // zero divisor makes r 0/0, and both parts come out NaN.
  const double c = b.r, e = b.i;
  if (std::fabs(c) >= std::fabs(e)) {
    const double r = e / c, den = (r * r + 1) * c;
    return dcomplex{(a.r + a.i * r) / den, (a.i - a.r * r) / den};
  }
  const double r = c / e, den = (r * r + 1) * e;
  return dcomplex{(a.r * r + a.i) / den, (a.i * r - a.r) / den};
}

// Cdiv with numerator 1, simplified: z = 2i gives r = 0, den = 2 and the result 0 - 0.5i.
dcomplex Cinv(dcomplex z) {
  if (std::fabs(z.r) >= std::fabs(z.i)) {
    const double r = z.i / z.r, den = (r * r + 1) * z.r;
    return dcomplex{1 / den, -r / den};
  }
  const double r = z.r / z.i, den = (r * r + 1) * z.i;
  return dcomplex{r / den, -1 / den};
}

dcomplex RCdiv(double d, dcomplex z) {
  if (std::fabs(z.r) >= std::fabs(z.i)) {
    const double r = z.i / z.r, den = (r * r + 1) * z.r;
    return dcomplex{d / den, -(r * d) / den};
  }
  const double r = z.r / z.i, den = (r * r + 1) * z.i;
  return dcomplex{(r * d) / den, -d / den};
}

dcomplex CRdiv(dcomplex z, double d) { return dcomplex{z.r / d, z.i / d}; }

double Csqr_norm(dcomplex z) { return z.r * z.r + z.i * z.i; }

// Modulus without overflow of the squares.
double Cabs(dcomplex z) {
  // Returning on a zero part also keeps 0/0 out of the ratio below. For 3+4i, t = 0.75 and the
  // result is 4 * 1.25 = 5.
  if (z.r == 0) return std::fabs(z.i);
  if (z.i == 0) return std::fabs(z.r);
  const double X = std::fabs(z.r), Y = std::fabs(z.i);
  if (X > Y) {
    const double t = Y / X;
    return X * std::sqrt(1 + t * t);
  }
  const double t = X / Y;
  return Y * std::sqrt(1 + t * t);
}

double Carg(dcomplex z) { return std::atan2(z.i, z.r); }

dcomplex Csqrt(dcomplex z) {
  if (z.r == 0 && z.i == 0) return dcomplex{0.0, 0.0};
  const double m = Cabs(z);
  // w / 2 is the larger part of the root; adding fabs(z.r) avoids the cancellation that a negative
  // z.r would cause. The other part follows from z.i = 2 * re * im. For -3+4i, m = 5 and w = 4,
  // giving 1+2i.
  const double w = std::sqrt(2 * (m + std::fabs(z.r)));
  if (z.r >= 0) return dcomplex{w / 2, z.i / w};
  if (z.i >= 0) return dcomplex{std::fabs(z.i) / w, w / 2};
  return dcomplex{std::fabs(z.i) / w, -w / 2};
}

dcomplex Cexp(dcomplex z) {
  const double e = std::exp(z.r);
  // Once the factor underflows to 0 the result is zero whatever z.i is; an infinite z.i would
  // otherwise give NaN.
  if (e == 0) return dcomplex{0.0, 0.0};
  return dcomplex{e * std::cos(z.i), e * std::sin(z.i)};
}

dcomplex Clog(dcomplex z) {
  if (z.r == 0 && z.i == 0) kova_error_fatal("z==0", "Clog");
  // Negative reals get the angle pi even when z.i is -0.0, where atan2 would return -pi.
  if (z.i == 0) return dcomplex{std::log(std::fabs(z.r)), z.r > 0 ? 0.0 : M_PI};
  if (z.r == 0) return dcomplex{std::log(std::fabs(z.i)), z.i < 0 ? -M_PI_2 : M_PI_2};
  return dcomplex{0.5 * std::log(z.r * z.r + z.i * z.i), std::atan2(z.i, z.r)};
}

dcomplex Cpow(dcomplex z, dcomplex w) {
  // The order of these tests sets the corner cases: 0 to the power 0 is 1, and a zero base with
  // another exponent is 0, before Cinv or the logarithm could see it.
  if (w.r == 0 && w.i == 0) return dcomplex{1.0, 0.0};
  if (z.r == 0 && z.i == 0) return dcomplex{0.0, 0.0};
  if (w.r == 1 && w.i == 0) return z;
  if (w.r == -1 && w.i == 0) return Cinv(z);
  const double theta = std::atan2(z.i, z.r);
  const double L = std::log(Cabs(z));
  // Modulus of exp(w * log z), with log z = L + i*theta. For z = w = i, L = 0 and theta = pi/2, so
  // e is about 0.2079 and phi is 0.
  const double e = std::exp(L * w.r - theta * w.i);
  if (e == 0) return dcomplex{0.0, 0.0};
  const double phi = theta * w.r + L * w.i;
  return dcomplex{e * std::cos(phi), e * std::sin(phi)};
}

dcomplex Cpow_real(dcomplex z, double p) {
  if (p == 0) return dcomplex{1.0, 0.0};
  if (z.r == 0 && z.i == 0) return dcomplex{0.0, 0.0};
  if (p == 1) return z;
  if (p == -1) return Cinv(z);
  const double theta = std::atan2(z.i, z.r);
  const double L = std::log(Cabs(z));
  const double e = std::exp(p * L);
  if (e == 0) return dcomplex{0.0, 0.0};
  return dcomplex{e * std::cos(p * theta), e * std::sin(p * theta)};
}

dcomplex Ccos(dcomplex z) {
  return dcomplex{std::cos(z.r) * std::cosh(z.i), -(std::sin(z.r) * std::sinh(z.i))};
}
dcomplex Csin(dcomplex z) {
  return dcomplex{std::sin(z.r) * std::cosh(z.i), std::cos(z.r) * std::sinh(z.i)};
}
dcomplex Ctan(dcomplex z) { return Cdiv(Csin(z), Ccos(z)); }
dcomplex Ccotan(dcomplex z) { return Cdiv(Ccos(z), Csin(z)); }
dcomplex Ccosh(dcomplex z) {
  return dcomplex{std::cosh(z.r) * std::cos(z.i), std::sinh(z.r) * std::sin(z.i)};
}
dcomplex Csinh(dcomplex z) {
  return dcomplex{std::sinh(z.r) * std::cos(z.i), std::cosh(z.r) * std::sin(z.i)};
}
dcomplex Ctanh(dcomplex z) {
  // Uses tanh z = -i tan(iz); Ccotanh uses coth z = i cot(iz), hence its opposite signs.
  const dcomplex t = Ctan(dcomplex{-z.i, z.r});
  return dcomplex{t.i, -t.r};
}
dcomplex Ccotanh(dcomplex z) {
  const dcomplex t = Ccotan(dcomplex{-z.i, z.r});
  return dcomplex{-t.i, t.r};
}

// In the C_op names p and m stand for plus and minus, i for a factor of the imaginary unit, c for
// the conjugate of b and d for a real factor. With a = 1+2i and b = 3+4i, a + ib is -3+5i.
dcomplex C_op_apib(dcomplex a, dcomplex b) { return dcomplex{a.r - b.i, a.i + b.r}; }
dcomplex C_op_amib(dcomplex a, dcomplex b) { return dcomplex{a.r + b.i, a.i - b.r}; }
dcomplex C_op_apcb(dcomplex a, dcomplex b) { return dcomplex{a.r + b.r, a.i - b.i}; }
dcomplex C_op_amcb(dcomplex a, dcomplex b) { return dcomplex{a.r - b.r, a.i + b.i}; }
dcomplex C_op_dapb(double d, dcomplex a, dcomplex b) {
  return dcomplex{(a.r + b.r) * d, (a.i + b.i) * d};
}
dcomplex C_op_damb(double d, dcomplex a, dcomplex b) {
  return dcomplex{(a.r - b.r) * d, (a.i - b.i) * d};
}
dcomplex C_op_dapib(double d, dcomplex a, dcomplex b) {
  return dcomplex{(a.r - b.i) * d, (a.i + b.r) * d};
}
dcomplex C_op_damib(double d, dcomplex a, dcomplex b) {
  return dcomplex{(a.r + b.i) * d, (a.i - b.r) * d};
}
dcomplex C_op_dapcb(double d, dcomplex a, dcomplex b) {
  return dcomplex{(a.r + b.r) * d, (a.i - b.i) * d};
}
dcomplex C_op_damcb(double d, dcomplex a, dcomplex b) {
  return dcomplex{(a.r - b.r) * d, (a.i + b.i) * d};
}
dcomplex C_op_idapb(double d, dcomplex a, dcomplex b) {
  return dcomplex{-((a.i + b.i) * d), (a.r + b.r) * d};
}
dcomplex C_op_idamb(double d, dcomplex a, dcomplex b) {
  return dcomplex{(b.i - a.i) * d, (a.r - b.r) * d};
}
dcomplex C_op_idapcb(double d, dcomplex a, dcomplex b) {
  return dcomplex{(b.i - a.i) * d, (a.r + b.r) * d};
}
dcomplex C_op_idamcb(double d, dcomplex a, dcomplex b) {
  return dcomplex{-((a.i + b.i) * d), (a.r - b.r) * d};
}

int Cisnan(dcomplex z) { return (std::isnan(z.r) || std::isnan(z.i)) ? 1 : 0; }
double Cisinf(dcomplex z) { return (std::isinf(z.r) || std::isinf(z.i)) ? 1.0 : 0.0; }

// Special cases shared by the complex comparisons; -1 when both values are
// finite and the modulus test decides. tol is the tolerance that the
// part-by-part test of two infinite values uses.
static int complex_isequal_special(dcomplex x, dcomplex y, double tol) {
  const bool xn = Cisnan(x), yn = Cisnan(y);
  if (xn != yn) return 0;
  const bool xi = Cisinf(x) != 0.0, yi = Cisinf(y) != 0.0;
  if (xi) {
    if (!yi) return 0;
    return (kova_isequal_abs(x.r, y.r, tol) && kova_isequal_abs(x.i, y.i, tol)) ? 1 : 0;
  }
  if (yi) return 0;
  // Two NaN values count as equal, unlike with ==. Values that also have an infinite part were
  // already decided above.
  if (xn && yn) return 1;
  return -1;
}

int kova_complex_isequal_abs(dcomplex x, dcomplex y, double abserr) {
  const int s = complex_isequal_special(x, y, abserr);
  if (s >= 0) return s;
  return Cabs(Csub(x, y)) <= abserr ? 1 : 0;
}

int kova_complex_isequal_rel(dcomplex x, dcomplex y, double relerr) {
  const int s = complex_isequal_special(x, y, relerr);
  if (s >= 0) return s;
  // The tolerance scales with y alone, so argument order matters: at relerr 0.095, x = 110 and y =
  // 100 differ (10 > 9.5), but swapped they match (10 <= 10.45).
  return Cabs(Csub(x, y)) <= relerr * Cabs(y) ? 1 : 0;
}

int kova_complex_isequal(dcomplex x, dcomplex y, double err) {
  // For finite values the allowed distance is thus err * max(1, |y|).
  return Cabs(y) > 1 ? kova_complex_isequal_rel(x, y, err) : kova_complex_isequal_abs(x, y, err);
}
