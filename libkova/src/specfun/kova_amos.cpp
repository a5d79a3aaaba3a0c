// Machine constants and the small helpers of the complex Bessel kernels.
#include "kova/kova_amos.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>

#include "specfun/kova_sf_tables.h"

namespace {

// The largest int, shared by amos_i1mach(9) and kova_ipmpar(3). Computed once;
// every thread that races on the first call writes the same values.
int largestint() {
  static bool first = true;
  static int large = 0;
  if (first) {
    large = INT_MAX;
    first = false;
  }
  return large;
}

}  // namespace

// Indices 1 to 5 give the smallest normal double, the largest double, half the epsilon, the
// epsilon 2^-52 and log10 of the radix. Another index prints a message and returns 0.0, which a
// caller cannot tell from a value by its type alone.
double kova_d1mach(int i) {
  switch (i) {
    case 1:
      return DBL_MIN;
    case 2:
      return DBL_MAX;
    case 3:
      return 0.5 * DBL_EPSILON;
    case 4:
      return DBL_EPSILON;
    // ln 2 / ln 10 = 0.30103, the decimal digits carried by one bit; amos_dgamln multiplies it by
    // the 53 mantissa bits to get about 15.95 digits.
    case 5:
      return std::log(static_cast<double>(FLT_RADIX)) / 2.302585092994046;
    default:
      std::printf("d1mach called with wrong argument\n");
      return 0.0;
  }
}

int amos_i1mach(int i) {
  switch (i) {
    case 9:
      return largestint();
    case 14:
      return DBL_MANT_DIG;
    case 15:
      return DBL_MIN_EXP;
    case 16:
      return DBL_MAX_EXP;
    default:
      std::printf("1imach called with wrong argument\n");
      return 0;
  }
}

// Its numbering differs from amos_i1mach: the exponent limits are 9 and 10 here but 15 and 16
// there, and 9 there is the largest int.
int kova_ipmpar(int i) {
  switch (i) {
    case 3:
      return largestint();
    case 4:
      return FLT_RADIX;
    case 9:
      return DBL_MIN_EXP;
    case 10:
      return DBL_MAX_EXP;
    default:
      std::printf("ipmpar called with wrong argument\n");
      return 0;
  }
}

int amos_xerror(const char *message) {
  std::printf("Error in amos %s\n", message ? message : "");
  return 0;
}

int amos_fdump(void) { return 0; }

// Dividing the smaller part by the larger keeps the squares from overflowing or underflowing: for
// 3 + 4i, q = 0.75 and the result is 4 * 1.25 = 5. The sum s only serves to catch 0 + 0i, which
// would otherwise divide zero by zero.
double amos_azabs(double *ar, double *ai) {
  const double u0 = std::fabs(*ar), v0 = std::fabs(*ai);
  const double s = u0 + v0;
  if (s == 0.0) return 0.0;
  if (u0 > v0) {
    const double q = v0 / u0;
    return u0 * std::sqrt(1.0 + q * q);
  }
  const double q = u0 / v0;
  return v0 * std::sqrt(1.0 + q * q);
}

// Both parts are computed before either is stored, so the output may share storage with the input;
// amos_zmlt and amos_zdiv keep the same order.
int amos_azexp(double *ar, double *ai, double *br, double *bi) {
  const double zm = std::exp(*ar), ca = zm * std::cos(*ai), cb = zm * std::sin(*ai);
  *br = ca;
  *bi = cb;
  return 0;
}

int amos_zmlt(double *ar, double *ai, double *br, double *bi, double *cr, double *ci) {
  const double ca = *ar * *br - *ai * *bi;
  const double cb = *ar * *bi + *ai * *br;
  *cr = ca;
  *ci = cb;
  return 0;
}

// Multiplying by 1/|b| twice avoids forming |b|^2, which leaves the double range long before |b|
// does. For 1 / (3 + 4i), bm = 0.2 and the quotient is 0.12 - 0.16i. The divisor must not be zero.
int amos_zdiv(double *ar, double *ai, double *br, double *bi, double *cr, double *ci) {
  const double bm = 1.0 / amos_azabs(br, bi);
  const double cc = *br * bm, cd = *bi * bm;
  const double ca = (*ar * cc + *ai * cd) * bm;
  const double cb = (*ai * cc - *ar * cd) * bm;
  *cr = ca;
  *ci = cb;
  return 0;
}

namespace {
constexpr double DRT = 0.7071067811865476;
constexpr double DPI = 3.141592653589793;
constexpr double DHPI = 1.5707963267948966;
}  // namespace

// Principal square root, with a real part that is not negative: the modulus is rooted and the
// angle halved. For -3 + 4i, atan gives -0.927, adding pi makes 2.214, and half of that with
// modulus sqrt(5) yields 1 + 2i.
int amos_azsqrt(double *ar, double *ai, double *br, double *bi) {
  const double zm = std::sqrt(amos_azabs(ar, ai));
  const double a = *ar, b = *ai;
  if (a == 0.0) {
    if (b > 0.0) {
      *br = zm * DRT;
      *bi = zm * DRT;
    } else if (b < 0.0) {
      *br = zm * DRT;
      *bi = -zm * DRT;
    } else {
      *br = 0.0;
      *bi = 0.0;
    }
    return 0;
  }
  // A negative real input takes the root on the positive imaginary axis, whatever the sign of a
  // zero imaginary part.
  if (b == 0.0) {
    if (a > 0.0) {
      *br = std::sqrt(a);
      *bi = 0.0;
    } else {
      *br = 0.0;
      *bi = std::sqrt(std::fabs(a));
    }
    return 0;
  }
  double th = std::atan(b / a);
  // atan only covers the right half plane, so for a negative real part the angle is moved by pi
  // towards the side the imaginary part lies on.
  if (a < 0.0) th = (th <= 0.0) ? th + DPI : th - DPI;
  th *= 0.5;
  *br = zm * std::cos(th);
  *bi = zm * std::sin(th);
  return 0;
}

// Principal logarithm. Zero has none: flag becomes 1 and br, bi are left unwritten, so a caller
// must check flag or exclude zero beforehand. Negative reals get the angle +pi.
int amos_azlog(double *ar, double *ai, double *br, double *bi, int *flag) {
  *flag = 0;
  const double a = *ar, b = *ai;
  if (a == 0.0) {
    if (b == 0.0) {
      *flag = 1;
      return 0;
    }
    *bi = (b < 0.0) ? -DHPI : DHPI;
    *br = std::log(std::fabs(b));
    return 0;
  }
  if (b == 0.0) {
    if (a > 0.0) {
      *br = std::log(a);
      *bi = 0.0;
    } else {
      *br = std::log(std::fabs(a));
      *bi = DPI;
    }
    return 0;
  }
  double th = std::atan(b / a);
  if (a < 0.0) th = (th <= 0.0) ? th + DPI : th - DPI;
  *br = std::log(amos_azabs(ar, ai));
  *bi = th;
  return 0;
}

// Sets nz to 1 when the smaller component is at or below ascle and yet not negligible beside the
// larger one, so that its lost digits would matter. With tol = 2.2e-16, a small part of 1e-305
// spoils a large part of 1e-300 but not one of 1e-280.
int amos_zuchk(double *yr, double *yi, int *nz, double *ascle, double *tol) {
  *nz = 0;
  const double wr = std::fabs(*yr), wi = std::fabs(*yi);
  const double st = std::fmin(wr, wi);
  if (st > *ascle) return 0;
  const double ss = std::fmax(wr, wi);
  if (ss < st / *tol) *nz = 1;
  return 0;
}

// Multiplies s1 by exp(-2 zr) and then tests whether s1 and s2 have both underflowed. iuf counts
// the calls in which s1 survived the scaling, and goes back to 0 when both terms are dropped.
int amos_zs1s2(double *zrr, double *zri, double *s1r, double *s1i, double *s2r, double *s2i,
               int *nz, double *ascle, double *alim, int *iuf) {
  *nz = 0;
  double as1 = amos_azabs(s1r, s1i);
  const double as2 = amos_azabs(s2r, s2i);
  if ((*s1r != 0.0 || *s1i != 0.0) && as1 != 0.0) {
    // Logarithm of the size of the scaled s1; below -alim the product is left at zero instead of
    // being computed.
    const double aln = -(*zrr) - (*zrr) + std::log(as1);
    double s1dr = *s1r, s1di = *s1i;
    *s1r = 0.0;
    *s1i = 0.0;
    as1 = 0.0;
    if (aln >= -(*alim)) {
      double c1r, c1i;
      int idum;
      // The product is formed as one exponential of a summed logarithm, since exp(-2 zr) alone
      // could underflow although the product does not. The flag can be ignored because s1 was
      // found nonzero above.
      amos_azlog(&s1dr, &s1di, &c1r, &c1i, &idum);
      c1r = c1r - *zrr - *zrr;
      c1i = c1i - *zri - *zri;
      amos_azexp(&c1r, &c1i, s1r, s1i);
      as1 = amos_azabs(s1r, s1i);
      ++*iuf;
    }
  }
  if (std::fmax(as1, as2) > *ascle) return 0;
  *s1r = 0.0;
  *s1i = 0.0;
  *s2r = 0.0;
  *s2i = 0.0;
  *nz = 1;
  *iuf = 0;
  return 0;
}

double amos_dgamln(double *zp, int *flag) {
  constexpr double CON = 1.83787706640934548;  // ln(2 pi)
  const double z = *zp;
  *flag = 0;
  // Written as a negated test so that not-a-number is refused along with zero and negative
  // arguments.
  if (!(z > 0.0)) {
    *flag = 1;
    return 0.0;
  }
  int iz = 0;
  if (z <= 101.0) {
    iz = static_cast<int>(z);
    // Whole arguments 1 to 100 come straight from the table. Below 1, iz is 0 but the fraction is
    // positive, so index -1 is not reached.
    if (iz <= 100 && z - iz <= 0.0) return kova_tab::gln[iz - 1];
  }
  const double wdtol = std::fmax(kova_d1mach(4), 5e-19);
  const double rln = kova_d1mach(5) * amos_i1mach(14);
  const double fln = std::fmax(std::fmin(rln, 20.0), 3.0) - 3.0;
  const double zm = 1.8 + 0.3875 * fln;
  // For doubles rln = 15.95, fln = 12.95 and zm = 6.82, so the asymptotic series is used from 7
  // upwards.
  const int mz = static_cast<int>(zm) + 1;
  const double zmin = mz;
  double zdmy = z, zinc = 0.0;
  if (z < zmin) {
    // Shifts a small argument up by whole steps: z = 2.5 has iz = 2, hence zinc = 5 and zdmy =
    // 7.5.
    zinc = zmin - iz;
    zdmy = z + zinc;
  }
  double zp1 = 1.0 / zdmy;
  const double t1 = kova_tab::stirling_cf[0] * zp1;
  double s = t1;
  if (zp1 >= wdtol) {
    const double zsq = zp1 * zp1, tst = t1 * wdtol;
    for (int k = 2; k <= 22; k++) {
      zp1 *= zsq;
      const double trm = kova_tab::stirling_cf[k - 1] * zp1;
      if (std::fabs(trm) < tst) break;
      s += trm;
    }
  }
  if (zinc == 0.0) {
    const double tlg = std::log(z);
    return z * (tlg - 1.0) + 0.5 * (CON - tlg) + s;
  }
  // Undoes the shift through Gamma(z + n) = z (z + 1) ... (z + n - 1) Gamma(z); for z = 2.5 the
  // product runs from 2.5 to 6.5, and its logarithm is subtracted.
  double p = 1.0;
  const int nz = static_cast<int>(zinc);
  for (int i = 0; i < nz; i++) p *= (z + i);
  const double tlg = std::log(zdmy);
  return zdmy * (tlg - 1.0) - std::log(p) + 0.5 * (CON - tlg) + s;
}
