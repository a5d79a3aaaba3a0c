// The Faddeeva function and the error-function family: a continued fraction
// far from the origin, the series of Zaghloul and Ali's Algorithm 916 near
// the real axis, and Chebyshev fits on the real axis.
#include "kova/kova_faddeeva.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "kova/kova_complex.h"
#include "kova/kova_object.h"
#include "kova/kova_specfun.h"
#include "specfun/kova_sf_tables.h"

namespace {

constexpr double ISPI = 0.5641895835477563;  // 1/sqrt(pi)
constexpr double SPI2 = 0.886226925452758;   // sqrt(pi)/2
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

inline double sqr(double x) { return x * x; }

// sin(x)/x given sin(x).
inline double sinc(double x, double sinx) {
  // The direct quotient is 0/0 at x = 0. Below 1e-4 the first dropped term, x^4/120, is under
  // 1e-18, so two terms reach double precision.
  return std::fabs(x) < 1e-4 ? 1.0 - 0.16666666666666666 * x * x : sinx / x;
}

// sinh(x) for small x.
inline double sinh_taylor(double x) {
  return x * (1.0 + (x * x) * (0.16666666666666666 + 0.008333333333333333 * (x * x)));
}

}  // namespace

// erfcx(x) for x >= 0, with y100 = 400/(4 + x) in (0, 100].
static double erfcx_y100(double y100) {
  // Negation also catches NaN: only [0, 100) selects a fit.
  if (!(y100 >= 0.0 && y100 < 100.0)) return 1.0;
  // Each interval k owns seven coefficients, and t maps it to [-1, 1). For x = 2, y100 = 66.667,
  // so k = 66, t = 133.333 - 133 = 0.333 and the coefficients start at index 462.
  const int k = static_cast<int>(y100);
  const double t = 2.0 * y100 - (2 * k + 1);
  const double *c = kova_tab::erfcx_y100_coef + 7 * k;
  return c[0] + t * (c[1] + t * (c[2] + t * (c[3] + t * (c[4] + t * (c[5] + t * c[6])))));
}

// Im w(x) for x >= 0, with y100 = 100/(1 + x) in (0, 100].
static double w_im_y100(double y100, double x) {
  if (y100 >= 0.0 && y100 < 97.0) {
    // The degree varies by interval: the offset table locates c[0], the degree table the last
    // coefficient c[d], and Horner's rule runs down from there. The three tables must stay in
    // step.
    const int k = static_cast<int>(y100);
    const double t = 2.0 * y100 - (2 * k + 1);
    const double *c = kova_tab::w_im_y100_coef + kova_tab::w_im_y100_off[k];
    int d = kova_tab::w_im_y100_deg[k];
    double r = c[d];
    while (d > 0) r = r * t + c[--d];
    return r;
  }
  // The bound lies above 100 so that x = 0, where y100 = 100, is included; the factor x then gives
  // exactly 0.
  if (y100 >= 97.0 && y100 < 101.0) {
    // x <= 3/97: Taylor series of (2/sqrt(pi)) F(x) through x^9.
    const double *T = kova_tab::w_im_taylor;
    const double x2 = x * x;
    return x * (T[0] - x2 * (T[1] - x2 * (T[2] - x2 * (T[3] - x2 * T[4]))));
  }
  // A NaN argument fails both range tests and ends here.
  return std::numeric_limits<double>::quiet_NaN();
}

namespace Faddeeva {

// exp(x^2) erfc(x), which stays representable for large positive x where erfc itself underflows.
// Negative x uses erfcx(x) = 2 exp(x^2) - erfcx(-x).
double erfcx(double x) {
  if (x >= 0.0) {
    if (x > 50.0) {
      if (x > 5e7) return ISPI / x;
      // Five-term continued fraction in closed form.
      return ISPI * ((x * x) * (x * x + 4.5) + 2.0) / (x * ((x * x) * (x * x + 5.0) + 3.75));
    }
    return erfcx_y100(400.0 / (4.0 + x));
  }
  // 26.7^2 = 712.9 is past the largest exponent exp can take, 709.78. Below -6.1 the term
  // erfcx(-x), under 0.1, is lost in the rounding of 2 exp(37.2) = 2.9e16.
  if (x < -26.7) return Inf;
  if (x < -6.1) return 2.0 * std::exp(x * x);
  // For NaN the helper returns 1.0, but exp(x * x) is NaN and carries through to the result.
  return 2.0 * std::exp(x * x) - erfcx_y100(400.0 / (4.0 - x));
}

double w_im(double x) {
  if (x >= 0.0) {
    if (x > 45.0) {
      if (x > 5e7) return ISPI / x;
      return ISPI * ((x * x) * (x * x - 4.5) + 2.0) / (x * ((x * x) * (x * x - 5.0) + 3.75));
    }
    return w_im_y100(100.0 / (1.0 + x), x);
  }
  // These formulas are odd in x, so they take negative x unchanged. The fit below needs a
  // non-negative argument, hence -x with the sign outside.
  if (x < -45.0) {
    if (x < -5e7) return ISPI / x;
    return ISPI * ((x * x) * (x * x - 4.5) + 2.0) / (x * ((x * x) * (x * x - 5.0) + 3.75));
  }
  return -w_im_y100(100.0 / (1.0 - x), -x);
}

double erf(double x) {
  const double mx2 = -x * x;
  // exp(-750) is below the smallest subnormal, so the result has already rounded to 1 or -1.
  if (mx2 < -750.0) return x >= 0.0 ? 1.0 : -1.0;
  if (x >= 0.0) {
    // Near zero the subtraction cancels: at x = 0.01 it would be 1 - 0.98872 = 0.01128, losing
    // about two digits. The series through x^9 avoids this for |x| < 0.08.
    if (x < 8e-2) goto taylor;
    return 1.0 - std::exp(mx2) * erfcx(x);
  }
  if (x > -8e-2) goto taylor;
  return std::exp(mx2) * erfcx(-x) - 1.0;
taylor:
  return x * (1.1283791670955126 +
              mx2 * (0.37612638903183754 +
                     mx2 * (0.11283791670955126 +
                            mx2 * (0.026866170645131252 + mx2 * 0.005223977625442188))));
}

double erfc(double x) {
  if (x * x > 750.0) return x >= 0.0 ? 0.0 : 2.0;
  // For x >= 0 the product keeps the relative accuracy of a tiny tail, such as 2.09e-45 at x = 10,
  // which 1 - erf(x) would round to 0.
  return x >= 0.0 ? std::exp(-x * x) * erfcx(x) : 2.0 - std::exp(-x * x) * erfcx(-x);
}

// The cutoff also covers infinite x, where exp(x * x) * w_im(x) would be Inf * 0 = NaN.
double erfi(double x) { return x * x > 720.0 ? (x > 0.0 ? Inf : -Inf) : std::exp(x * x) * w_im(x); }

double Dawson(double x) { return SPI2 * w_im(x); }

// w(z) = exp(-z^2) erfc(-iz). The axes go to the real functions, which also keeps the sign of a
// zero part. Large |z| uses the continued fraction; the rest sums five series S1 to S5 with step
// a, combined in the last line.
cmplx w(cmplx z, double relerr) {
  const double x = std::real(z), y = std::imag(z);
  if (x == 0.0) return cmplx(erfcx(y), x);
  if (y == 0.0) return cmplx(std::exp(-x * x), w_im(x));

  double a, a2, c;
  // A relerr of 0 lands here and selects precomputed constants: the formulas of the other branch
  // evaluated at DBL_EPSILON. The exact equality test for the table further down relies on this
  // clamp.
  if (relerr <= DBL_EPSILON) {
    relerr = DBL_EPSILON;
    a = 0.518321480430086;
    c = 0.32997370288462907;
    a2 = 0.26865715707523596;
  } else {
    if (relerr > 0.1) relerr = 0.1;
    // A looser tolerance gives a wider step and fewer terms: relerr = 0.1 gives a = 3.1416 /
    // sqrt(2.996) = 1.815, against 0.518 at machine precision.
    a = M_PI / std::sqrt(-std::log(relerr * 0.5));
    c = (2.0 / M_PI) * a;
    a2 = a * a;
  }
  const double xa = std::fabs(x), ya = std::fabs(y);
  cmplx ret = 0.0;
  double sum1 = 0, sum2 = 0, sum3 = 0, sum4 = 0, sum5 = 0;

  if (ya > 7.0 || (xa > 6.0 && (ya > 0.1 || (xa > 8.0 && ya > 1e-10) || xa > 28.0))) {
    // Laplace continued fraction, in closed form far out. Work with -z when
    // y < 0 and use w(z) = 2 exp(-z^2) - w(-z).
    const double xs = y < 0.0 ? -x : x;
    if (xa + ya > 4000.0) {
      if (xa + ya > 1e7) {
        // One term, w = i / (sqrt(pi) z). Dividing by the larger part first avoids squaring it,
        // which would overflow for a part such as 1e200.
        if (xa > ya) {
          const double q = ya / xs, d = ISPI / (xs + q * ya);
          ret = cmplx(d * q, d);
        } else if (std::isinf(ya)) {
          return (std::isnan(x) || y < 0.0) ? cmplx(NaN, NaN) : cmplx(0.0, 0.0);
        } else {
          const double q = xs / ya, d = ISPI / (q * xs + ya);
          ret = cmplx(d, d * q);
        }
      } else {
        // Two terms, w = (i / sqrt(pi)) z / (z^2 - 1/2); dr and di are the parts of z^2 - 1/2.
        const double dr = xs * xs - ya * ya - 0.5, di = 2.0 * xs * ya;
        const double d = ISPI / (dr * dr + di * di);
        ret = cmplx(d * (xs * di - ya * dr), d * (xs * dr + ya * di));
      }
    } else {
      // The number of terms falls as |z| grows. Close to z = 7i it is floor(3.9 + 11.398 / 1.197)
      // = 13, so the loop starts at nu = 6 and makes 12 steps of w = z - nu / w, innermost first,
      // ending at nu = 0.5.
      double nu = std::floor(3.9 + 11.398 / (0.08254 * xa + 0.1421 * ya + 0.2023));
      double wr = xs, wi = ya;
      for (nu = 0.5 * (nu - 1.0); nu > 0.4; nu -= 0.5) {
        const double t = nu / (wr * wr + wi * wi);
        wr = xs - wr * t;
        wi = ya + wi * t;
      }
      const double d = ISPI / (wr * wr + wi * wi);
      ret = cmplx(d * wi, d * wr);
    }
    // The factored real part equals y^2 - x^2 without cancellation between two large squares.
    if (y < 0.0) return 2.0 * std::exp(cmplx((ya - xs) * (xs + ya), 2.0 * xs * y)) - ret;
    return ret;
  }

  if (xa < 10.0) {
    if (std::isnan(y)) return cmplx(y, y);
    double prod2ax = 1.0, prodm2ax = 1.0, expx2;
    const bool table = (relerr == DBL_EPSILON);
    // Coefficient of the n-th terms; advances the products exp(+-2 a n |x|)
    // and adds the n-th terms of S1 and S2, common to both forms below.
    const auto shared_terms = [&](int n, double exp2ax, double expm2ax) {
      // Past n = 52 the table value is 0, because exp(-a2 * 53^2) = exp(-754.7) underflows. The
      // zero term then satisfies the stopping tests.
      const double ea =
          table ? (n <= 52 ? kova_tab::expa2n2[n - 1] : 0.0) : std::exp(-a2 * (n * n));
      const double coef = ea * expx2 / (a2 * (n * n) + y * y);
      // The products are advanced before use, so after the call they hold exp(+-2 a n |x|) for
      // this n. The loops must therefore call this before they read prod2ax or prodm2ax.
      prod2ax *= exp2ax;
      prodm2ax *= expm2ax;
      sum1 += coef;
      sum2 += coef * prodm2ax;
      return coef;
    };
    // S5 and S4 nearly cancel for tiny x. Their difference is summed as 2 a n sinh(2 a n |x|) in
    // sum5, and sum4 stays 0 so that the final sum5 - sum4 still holds.
    if (xa < 5e-4) {
      // Short Taylor forms instead of exponentials; S5 - S4 summed directly.
      const double x2 = xa * xa;
      expx2 = 1.0 - x2 * (1.0 - 0.5 * x2);
      double exp2ax, expm2ax;
      if (table) {
        const double ax2 = 1.036642960860172 * xa;
        exp2ax = 1.0 + ax2 * (1.0 + ax2 * (0.5 + 0.16666666666666666 * ax2));
        expm2ax = 1.0 - ax2 * (1.0 - ax2 * (0.5 - 0.16666666666666666 * ax2));
      } else {
        exp2ax = std::exp((2.0 * a) * xa);
        expm2ax = 1.0 / exp2ax;
      }
      for (int n = 1;; ++n) {
        const double coef = shared_terms(n, exp2ax, expm2ax);
        sum3 += coef * prod2ax;
        sum5 += coef * (2.0 * a) * n * sinh_taylor((2.0 * a) * n * xa);
        if (coef * prod2ax < relerr * sum3 || n > 5000) break;
      }
    } else {
      expx2 = std::exp(-xa * xa);
      const double exp2ax = std::exp((2.0 * a) * xa), expm2ax = 1.0 / exp2ax;
      for (int n = 1;; ++n) {
        const double coef = shared_terms(n, exp2ax, expm2ax);
        sum4 += (coef * prodm2ax) * (a * n);
        sum3 += coef * prod2ax;
        sum5 += (coef * prod2ax) * (a * n);
        // S5 terms are those of S3 times a n, so the newest term weighs at least as much in S5 as
        // in S3, and this one test covers both sums.
        if ((coef * prod2ax) * (a * n) < relerr * sum5 || n > 5000) break;
      }
    }
    // For y <= -6, erfcx(y) is 2 exp(y^2) to double precision, and the two exponents can be merged
    // into one call.
    const double expx2erfcxy = y > -6.0 ? expx2 * erfcx(y) : 2.0 * std::exp(y * y - xa * xa);
    // This form is purely real; the imaginary part then comes from S5 - S4 alone.
    if (y > 5.0) {
      const double sinxy = std::sin(xa * y);
      ret = (expx2erfcxy - c * y * sum1) * std::cos(2.0 * xa * y) +
            (c * xa * expx2) * sinxy * sinc(xa * y, sinxy);
    } else {
      // The sine terms are odd in x and need its sign, while the sums were built from |x| and get
      // their sign from copysign at the end.
      const double xs = x;
      const double sinxy = std::sin(xs * y);
      const double sin2xy = std::sin(2.0 * xs * y), cos2xy = std::cos(2.0 * xs * y);
      const double coef1 = expx2erfcxy - c * y * sum1;
      const double coef2 = c * xs * expx2;
      ret = cmplx(coef1 * cos2xy + coef2 * sinxy * sinc(xs * y, sinxy),
                  coef2 * sinc(2.0 * xs * y, sin2xy) - coef1 * sin2xy);
    }
  } else {
    // |x| >= 10 with tiny |y| (or NaN x): only S3 and S5 matter; sum outward
    // from the dominant index.
    if (std::isnan(x)) return cmplx(x, x);
    if (std::isnan(y)) return cmplx(y, y);
    ret = std::exp(-xa * xa);
    // The terms behave as exp(-(a n - |x|)^2) and peak at the n nearest |x| / a. For x = 10 and a
    // = 0.5183 the ratio is 19.29, so n0 = 19 and dx = -0.152.
    const double n0 = std::floor(xa / a + 0.5);
    const double dx = a * n0 - xa;
    sum3 = std::exp(-dx * dx) / (a2 * (n0 * n0) + y * y);
    sum5 = a * n0 * sum3;
    // The lower term follows from the upper one through (a dn + dx)^2 - (a dn - dx)^2 = 4 a dn dx,
    // so exp1dn holds exp1^dn and one exp call per step is enough.
    const double exp1 = std::exp(4.0 * a * dx);
    double exp1dn = 1.0;
    int dn;
    bool done = false;
    for (dn = 1; n0 - dn > 0; ++dn) {
      const double np = n0 + dn, nm = n0 - dn;
      double tp = std::exp(-sqr(a * dn + dx));
      double tm = tp * (exp1dn *= exp1);
      tp /= (a2 * (np * np) + y * y);
      tm /= (a2 * (nm * nm) + y * y);
      sum3 += tp + tm;
      sum5 += a * (np * tp + nm * tm);
      if (a * (np * tp + nm * tm) < relerr * sum5) {
        done = true;
        break;
      }
    }
    // The downward indices ran out at n = 1 before convergence. dn keeps its value, so the upward
    // terms continue without a gap or a repeat.
    if (!done) {
      for (;; ++dn) {
        const double np = n0 + dn;
        const double tp = std::exp(-sqr(a * dn + dx)) / (a2 * (np * np) + y * y);
        sum3 += tp;
        sum5 += a * np * tp;
        if (a * np * tp < relerr * sum5 || dn > 100000) break;
      }
    }
  }
  return ret + cmplx((0.5 * c) * y * (sum2 + sum3), (0.5 * c) * std::copysign(sum5 - sum4, x));
}

cmplx erfcx(cmplx z, double relerr) { return w(cmplx(-std::imag(z), std::real(z)), relerr); }

// erf(z) = 1 - exp(-z^2) w(iz) for x >= 0, and oddness for x < 0, so w is called with a
// non-negative imaginary part. Two Taylor forms replace the subtraction where it would cancel:
// near the origin, and near the imaginary axis.
cmplx erf(cmplx z, double relerr) {
  const double x = std::real(z), y = std::imag(z);
  if (y == 0.0) return cmplx(erf(x), y);
  if (x == 0.0) return cmplx(x, y * y > 720.0 ? (y > 0.0 ? Inf : -Inf) : std::exp(y * y) * w_im(y));
  const double mRe_z2 = (y - x) * (x + y), mIm_z2 = -2.0 * x * y;
  if (mRe_z2 < -750.0) return x >= 0.0 ? 1.0 : -1.0;
  if (x >= 0.0) {
    if (x < 8e-2) {
      if (std::fabs(y) < 1e-2) goto taylor;
      if (std::fabs(mIm_z2) < 5e-3 && x < 5e-3) goto taylor_erfi;
    }
    return 1.0 -
           std::exp(mRe_z2) * (cmplx(std::cos(mIm_z2), std::sin(mIm_z2)) * w(cmplx(-y, x), relerr));
  } else {
    if (x > -8e-2) {
      if (std::fabs(y) < 1e-2) goto taylor;
      if (std::fabs(mIm_z2) < 5e-3 && x > -5e-3) goto taylor_erfi;
    } else if (std::isnan(x)) {
      return cmplx(kova_nan(), kova_nan());
    }
    return std::exp(mRe_z2) *
               (cmplx(std::cos(mIm_z2), std::sin(mIm_z2)) * w(cmplx(y, -x), relerr)) -
           1.0;
  }
taylor : {
  const cmplx mz2(mRe_z2, mIm_z2);
  return z * (1.1283791670955126 +
              mz2 * (0.37612638903183754 +
                     mz2 * (0.11283791670955126 +
                            mz2 * (0.026866170645131252 + mz2 * 0.005223977625442188))));
}
taylor_erfi : {
  // Expansion in small x about the point iy, where erf(iy) = i exp(y^2) w_im(y). The jump here
  // requires |x| < 5e-3 and |2xy| < 5e-3.
  const double x2 = x * x, y2 = y * y;
  const double expy2 = std::exp(y2);
  return cmplx(
      expy2 * x *
          (1.1283791670955126 - x2 * (0.37612638903183754 + 0.7522527780636751 * y2) +
           x2 * x2 * (0.11283791670955126 + y2 * (0.45135166683820505 + 0.15045055561273502 * y2))),
      expy2 *
          (w_im(y) -
           x2 * y * (1.1283791670955126 - x2 * (0.5641895835477563 + 0.37612638903183754 * y2))));
}
}

cmplx erfi(cmplx z, double relerr) {
  // erfi(z) = -i erf(iz): multiplying by -i swaps the parts and negates the new imaginary one.
  const cmplx e = erf(cmplx(-std::imag(z), std::real(z)), relerr);
  return cmplx(std::imag(e), -std::real(e));
}

cmplx erfc(cmplx z, double relerr) {
  const double x = std::real(z), y = std::imag(z);
  if (x == 0.0)
    return cmplx(1.0, y * y > 720.0 ? (y > 0.0 ? -Inf : Inf) : -std::exp(y * y) * w_im(y));
  if (y == 0.0) return cmplx(erfc(x), -y);
  const double mRe_z2 = (y - x) * (x + y), mIm_z2 = -2.0 * x * y;
  if (mRe_z2 < -750.0) return x >= 0.0 ? 0.0 : 2.0;
  if (x >= 0.0) return std::exp(cmplx(mRe_z2, mIm_z2)) * w(cmplx(-y, x), relerr);
  return 2.0 - std::exp(cmplx(mRe_z2, mIm_z2)) * w(cmplx(y, -x), relerr);
}

// F(z) = (i sqrt(pi)/2) (exp(-z^2) - w(z)). For y < 0 the odd symmetry is used with w(-z), so w
// again gets a non-negative imaginary part.
cmplx Dawson(cmplx z, double relerr) {
  const double x = std::real(z), y = std::imag(z);
  if (y == 0.0) return cmplx(SPI2 * w_im(x), -y);
  if (x == 0.0) {
    const double y2 = y * y;
    // exp(y^2) and erfcx(y) both tend to 1 as y goes to 0, so their difference is replaced by its
    // series for |y| < 5e-3.
    if (y2 < 2.5e-5)
      return cmplx(x, y * (1.0 + y2 * (0.6666666666666666 + y2 * 0.26666666666666666)));
    return cmplx(x,
                 y >= 0.0 ? SPI2 * (std::exp(y2) - erfcx(y)) : SPI2 * (erfcx(-y) - std::exp(y2)));
  }
  const double mRe_z2 = (y - x) * (x + y), mIm_z2 = -2.0 * x * y;
  const cmplx mz2(mRe_z2, mIm_z2);
  if (y >= 0.0) {
    if (y < 5e-3) {
      if (std::fabs(x) < 5e-3) goto taylor;
      if (std::fabs(mIm_z2) < 5e-3) goto taylor_realaxis;
    }
    const cmplx res = std::exp(mz2) - w(z, relerr);
    return SPI2 * cmplx(-std::imag(res), std::real(res));
  } else {
    if (y > -5e-3) {
      if (std::fabs(x) < 5e-3) goto taylor;
      if (std::fabs(mIm_z2) < 5e-3) goto taylor_realaxis;
    } else if (std::isnan(y)) {
      return cmplx(NaN, NaN);
    }
    const cmplx res = w(-z, relerr) - std::exp(mz2);
    return SPI2 * cmplx(-std::imag(res), std::real(res));
  }
taylor:
  return z * (1.0 + mz2 * (0.6666666666666666 + mz2 * 0.26666666666666666));
taylor_realaxis : {
  const double x2 = x * x;
  // For |x| > 40, D is close to 1/(2x) and 1 - 2 D x in the general form below would cancel. Here
  // the continued fraction for D is already substituted, and past |x| = 5e7 a shorter form avoids
  // the high powers of x.
  if (x2 > 1600.0) {
    const double y2 = y * y;
    if (x2 > 25e14) {
      const double xy2 = (x * y) * (x * y);
      return cmplx((0.5 + y2 * (0.5 + 0.25 * y2 - 0.16666666666666666 * xy2)) / x,
                   y *
                       (-1.0 + y2 * (-0.6666666666666666 + 0.13333333333333333 * xy2 -
                                     0.26666666666666666 * y2)) /
                       (2.0 * x2 - 1.0));
    }
    return (1.0 / (-15.0 + x2 * (90.0 + x2 * (-60.0 + 8.0 * x2)))) *
           cmplx(x * (33.0 + x2 * (-28.0 + 4.0 * x2) + y2 * (18.0 - 4.0 * x2 + 4.0 * y2)),
                 y * (-15.0 + x2 * (24.0 - 4.0 * x2) + y2 * (4.0 * x2 - 10.0 - 4.0 * y2)));
  }
  // Expansion in y about the real axis through y^5, with derivatives of F written in terms of D =
  // F(x) by F' = 1 - 2 x F.
  const double D = SPI2 * w_im(x);
  const double y2 = y * y;
  return cmplx(
      D + y2 * (D + x - 2.0 * D * x2) +
          y2 * y2 *
              (D * (0.5 - x2 * (2.0 - 0.6666666666666666 * x2)) +
               x * (0.8333333333333334 - 0.3333333333333333 * x2)),
      y * (1.0 - 2.0 * D * x + y2 * 0.6666666666666666 * (1.0 - x2 - D * x * (3.0 - 2.0 * x2)) +
           y2 * y2 *
               (0.26666666666666666 - x2 * (0.6 - 0.13333333333333333 * x2) -
                D * x * (1.0 - x2 * (1.3333333333333333 - 0.26666666666666666 * x2)))));
}
}

}  // namespace Faddeeva

// The library's interface in its own complex type, at machine precision.
dcomplex kova_sf_w(dcomplex z) {
  // The 0 asks for machine precision: w() raises it to DBL_EPSILON and uses its precomputed
  // constants and table.
  const Faddeeva::cmplx r = Faddeeva::w(Faddeeva::cmplx(z.r, z.i), 0);
  return Complex(r.real(), r.imag());
}
double kova_sf_w_im(double x) { return Faddeeva::w_im(x); }
dcomplex kova_sf_complex_erfcx(dcomplex z) {
  const Faddeeva::cmplx r = Faddeeva::w(Faddeeva::cmplx(-z.i, z.r), 0);
  return Complex(r.real(), r.imag());
}
double kova_sf_erfcx(double x) { return Faddeeva::erfcx(x); }
dcomplex kova_sf_complex_erf(dcomplex z) {
  const Faddeeva::cmplx r = Faddeeva::erf(Faddeeva::cmplx(z.r, z.i), 0);
  return Complex(r.real(), r.imag());
}
double kova_sf_erf(double x) { return Faddeeva::erf(x); }
dcomplex kova_sf_complex_erfi(dcomplex z) {
  const Faddeeva::cmplx e = Faddeeva::erf(Faddeeva::cmplx(-z.i, z.r), 0);
  return Complex(e.imag(), -e.real());
}
double kova_sf_erfi(double x) { return Faddeeva::erfi(x); }
dcomplex kova_sf_complex_erfc(dcomplex z) {
  const Faddeeva::cmplx r = Faddeeva::erfc(Faddeeva::cmplx(z.r, z.i), 0);
  return Complex(r.real(), r.imag());
}
double kova_sf_erfc(double x) { return Faddeeva::erfc(x); }
dcomplex kova_sf_complex_dawson(dcomplex z) {
  const Faddeeva::cmplx r = Faddeeva::Dawson(Faddeeva::cmplx(z.r, z.i), 0);
  return Complex(r.real(), r.imag());
}
double kova_sf_dawson(double x) { return 0.886226925452758 * Faddeeva::w_im(x); }
