// Small accurate kernels of the incomplete beta and gamma ratios: 1/Gamma(a+1)-1
// and ln Gamma(1+a) near the origin, gamma and beta logarithms for large
// arguments, the scaled erfc, x - ln(1+x), x - 1 - ln x, ln(1+a) and the
// exponent range. Coefficients: see tools/gen_specfun_tables.py.
#include <cmath>

#include "kova/kova_amos.h"
#include "kova/kova_specfun.h"
#include "specfun/kova_cdf_kernels.h"
#include "specfun/kova_sf_tables.h"

using namespace kova_tab;

// Evaluates gamma, beta, log and erfc pieces by splitting the argument range and applying a
// tabulated rational fit to each part, arranged so that results near zero keep their relative
// accuracy. gamln1 and log1p_rational are the base on which gsumln, algdiv and betaln build.
// del_diff supplies the Stirling correction for large arguments, while betaln brings moderate ones
// into range by recurrence. Pointer arguments are only read, and the ranges stated in the header
// are not checked.
double gam1(double *a) {
  const double *p = gam1_p, *q = gam1_q, *r = gam1_r, *s = gam1_s;
  double t = *a;
  const double d = *a - 0.5;
  // Above 0.5 the fit works on a - 1, so a = 1.25 gives t = 0.25. Both zeros of the function, a =
  // 0 and a = 1, then land on t = 0.
  if (d > 0.0) t = d - 0.5;
  if (t == 0.0) return 0.0;
  if (t > 0.0) {
    const double top =
        (((((p[6] * t + p[5]) * t + p[4]) * t + p[3]) * t + p[2]) * t + p[1]) * t + p[0];
    const double bot = (((q[4] * t + q[3]) * t + q[2]) * t + q[1]) * t + 1.0;
    const double w = top / bot;
    // Here 1/Gamma(t+1) - 1 is t * w, and Gamma(a+1) = a * Gamma(t+1) turns it into t * (w - 1) /
    // a. Subtracting 0.5 twice forms w - 1.
    if (d > 0.0) return t / *a * ((w - 0.5) - 0.5);
    return *a * w;
  }
  const double top =
      (((((((r[8] * t + r[7]) * t + r[6]) * t + r[5]) * t + r[4]) * t + r[3]) * t + r[2]) * t +
       r[1]) *
          t +
      r[0];
  const double bot = (s[1] * t + s[0]) * t + 1.0;
  const double w = top / bot;
  // For negative t the fit is t * (w + 1), so the 1 cancels in the same recurrence.
  if (d > 0.0) return t * w / *a;
  return *a * ((w + 0.5) + 0.5);
}

// The factors aa and x = aa - 1 make the result exactly zero at aa = 0 and aa = 1, where Gamma(1 +
// a) is 1.
double gamln1(double *a) {
  const double *p = gamln1_p, *q = gamln1_q, *r = gamln1_r, *s = gamln1_s;
  const double aa = *a;
  if (aa < 0.6) {
    const double w =
        ((((((p[6] * aa + p[5]) * aa + p[4]) * aa + p[3]) * aa + p[2]) * aa + p[1]) * aa + p[0]) /
        ((((((q[5] * aa + q[4]) * aa + q[3]) * aa + q[2]) * aa + q[1]) * aa + q[0]) * aa + 1.0);
    return -aa * w;
  }
  const double x = (aa - 0.5) - 0.5;
  const double w = (((((r[5] * x + r[4]) * x + r[3]) * x + r[2]) * x + r[1]) * x + r[0]) /
                   (((((s[4] * x + s[3]) * x + s[2]) * x + s[1]) * x + s[0]) * x + 1.0);
  return x * w;
}

double log1p_rational(double a) {
  const double *p = alnrel_p, *q = alnrel_q;
  if (std::fabs(a) > 0.375) return std::log(1.0 + a);
  // ln(1+a) equals 2 atanh(t), an odd function of t, so the fit needs only t * t.
  const double t = a / (a + 2.0), t2 = t * t;
  const double w =
      (((p[2] * t2 + p[1]) * t2 + p[0]) * t2 + 1.0) / (((q[2] * t2 + q[1]) * t2 + q[0]) * t2 + 1.0);
  return 2.0 * t * w;
}

double x_minus_log1p(double x) {
  const double a = rlog1_a[0], b = rlog1_b[0], *p = rlog1_p, *q = rlog1_q;
  if (x < -0.39 || x > 0.57) {
    const double w = (x + 0.5) + 0.5;
    return x - std::log(w);
  }
  double h, w1;
  if (x < -0.18) {
    // Shifts the argument so that 1 + h = (1 + x) / 0.7. At x = -0.3, h is 0 and the result is
    // just the constant a.
    h = (x + 0.3) / 0.7;
    w1 = a - h * 0.3;
  } else if (x > 0.18) {
    // Here 1 + h = 0.75 * (1 + x), which makes h zero at x = 1/3.
    h = 0.75 * x - 0.25;
    w1 = b + h / 3.0;
  } else {
    h = x;
    w1 = 0.0;
  }
  // With h = 2r / (1 - r), h - ln(1+h) becomes 2t / (1 - r) - 2rt * w. The leading h has cancelled
  // algebraically, so tiny x loses no digits.
  const double r = h / (h + 2.0), t = r * r;
  const double w = ((p[2] * t + p[1]) * t + p[0]) / ((q[1] * t + q[0]) * t + 1.0);
  return 2.0 * t * (1.0 / (1.0 - r) - r * w) + w1;
}

double xm1_minus_log(double x) {
  const double a = rlog_a[0], b = rlog_b[0], *p = rlog_p, *q = rlog_q;
  // Same reduction as x_minus_log1p with x - 1 as its argument, hence cutoffs such as 0.61 = 1 -
  // 0.39 and 1.18 = 1 + 0.18.
  if (x < 0.61 || x > 1.57) return ((x - 0.5) - 0.5) - std::log(x);
  double u, w1;
  if (x < 0.82) {
    u = (x - 0.7) / 0.7;
    w1 = a - u * 0.3;
  } else if (x > 1.18) {
    u = 0.75 * x - 1.0;
    w1 = b + u / 3.0;
  } else {
    u = (x - 0.5) - 0.5;
    w1 = 0.0;
  }
  const double r = u / (u + 2.0), t = r * r;
  const double w = ((p[2] * t + p[1]) * t + p[0]) / ((q[1] * t + q[0]) * t + 1.0);
  return 2.0 * t * (1.0 / (1.0 - r) - r * w) + w1;
}

double exp_arg_limit(int lower) {
  const int b = kova_ipmpar(4);
  double lnb;
  if (b == 2)
    lnb = exparg_lnb[0];
  else if (b == 8)
    lnb = exparg_lnb[1];
  else if (b == 16)
    lnb = exparg_lnb[2];
  else
    lnb = std::log(static_cast<double>(b));
  if (lower == 0) return exparg_factor[0] * (kova_ipmpar(10) * lnb);
  return exparg_factor[0] * ((kova_ipmpar(9) - 1) * lnb);
}

namespace {

// Partial sums of the Stirling remainder series in x = b/(a+b) or a/(a+b):
// del(b) - del(a+b) = w * c / b.
double del_diff(double x, double b, double cfac) {
  const double *c = bcorr_c;
  const double x2 = x * x;
  // Each s_n is 1 + x + ... + x^(n-1), that is (1 - x^n) / (1 - x). It lets the difference of the
  // two series be summed without subtracting nearly equal terms.
  const double s3 = 1.0 + (x + x2);
  const double s5 = 1.0 + (x + x2 * s3);
  const double s7 = 1.0 + (x + x2 * s5);
  const double s9 = 1.0 + (x + x2 * s7);
  const double s11 = 1.0 + (x + x2 * s9);
  const double t = (1.0 / b) * (1.0 / b);
  double w =
      ((((c[5] * s11 * t + c[4] * s9) * t + c[3] * s7) * t + c[2] * s5) * t + c[1] * s3) * t + c[0];
  return w * (cfac / b);
}

}  // namespace

double stirling_del_sum(double a0, double b0) {
  const double *c = bcorr_c;
  const double a = std::fmin(a0, b0), b = std::fmax(a0, b0);
  const double h = a / b;
  const double cc = h / (1.0 + h), x = 1.0 / (1.0 + h);
  const double w = del_diff(x, b, cc);
  const double t = (1.0 / a) * (1.0 / a);
  return (((((c[5] * t + c[4]) * t + c[3]) * t + c[2]) * t + c[1]) * t + c[0]) / a + w;
}

double algdiv(double *a, double *b) {
  double h, c, x, d;
  // Both branches give x = b/(a+b) and c = a/(a+b); dividing the smaller by the larger keeps h at
  // most 1.
  if (*a > *b) {
    h = *b / *a;
    c = 1.0 / (1.0 + h);
    x = h / (1.0 + h);
    d = *a + (*b - 0.5);
  } else {
    h = *a / *b;
    c = h / (1.0 + h);
    x = 1.0 / (1.0 + h);
    d = *b + (*a - 0.5);
  }
  const double w = del_diff(x, *b, c);
  const double u = d * log1p_rational(*a / *b);
  const double v = *a * (std::log(*b) - 1.0);
  // The smaller of u and v is subtracted first to limit rounding; betaln does the same.
  if (u > v) return (w - v) - u;
  return (w - u) - v;
}

namespace {

// ln Gamma(a+b) for 1 <= a, b <= 2.
double gsumln(double a, double b) {
  // Gamma(a+b) = Gamma(2+x) is reduced until gamln1 is called within its range. For a = b = 1.75,
  // x = 1.5, so gamln1 gets 0.5 and ln(1.5 * 2.5) is added.
  double x = a + b - 2.0;
  if (x <= 0.25) {
    double t = 1.0 + x;
    return gamln1(&t);
  }
  if (x <= 1.25) return gamln1(&x) + log1p_rational(x);
  double t = x - 1.0;
  return gamln1(&t) + std::log(x * (1.0 + x));
}

}  // namespace

double betaln(double *a0, double *b0) {
  const double e = betaln_e[0];  // 0.5 ln(2 pi)
  double a = std::fmin(*a0, *b0), b = std::fmax(*a0, *b0);
  if (a >= 8.0) {
    const double w = stirling_del_sum(a, b);
    const double h = a / b, c = h / (1.0 + h);
    const double u = -(a - 0.5) * std::log(c);
    const double v = b * log1p_rational(h);
    if (u > v) return (((-0.5 * std::log(b) + e) + w) - v) - u;
    return (((-0.5 * std::log(b) + e) + w) - u) - v;
  }
  if (a < 1.0) {
    if (b < 8.0) return kova_sf_log_gamma(a) + (kova_sf_log_gamma(b) - kova_sf_log_gamma(a + b));
    return kova_sf_log_gamma(a) + algdiv(&a, &b);
  }
  double w;
  if (a <= 2.0) {
    if (b <= 2.0) return kova_sf_log_gamma(a) + kova_sf_log_gamma(b) - gsumln(a, b);
    if (b >= 8.0) return kova_sf_log_gamma(a) + algdiv(&a, &b);
    w = 0.0;
  } else if (b <= 1000.0) {
    // Lowers a into [1, 2) and collects a/(a+b) per step. For a = 5.3, n is 4 and a ends at 1.3.
    const int n = static_cast<int>(a - 1.0);
    w = 1.0;
    for (int i = 0; i < n; i++) {
      a -= 1.0;
      const double h = a / b;
      w *= h / (1.0 + h);
    }
    w = std::log(w);
    if (b >= 8.0) return w + kova_sf_log_gamma(a) + algdiv(&a, &b);
  } else {
    const int n = static_cast<int>(a - 1.0);
    w = 1.0;
    for (int i = 0; i < n; i++) {
      a -= 1.0;
      // For large b the factor b is left out of each step and restored as n * ln(b) below, which
      // keeps the product from underflowing.
      w *= a / (1.0 + a / b);
    }
    return (std::log(w) - n * std::log(b)) + (kova_sf_log_gamma(a) + algdiv(&a, &b));
  }
  // Reduction of b < 8.
  const int n = static_cast<int>(b - 1.0);
  // b is brought into [1, 2) the same way, because gsumln needs both arguments between 1 and 2. w
  // still holds the logarithm from reducing a, or 0.
  double z = 1.0;
  for (int i = 0; i < n; i++) {
    b -= 1.0;
    z *= b / (a + b);
  }
  return w + std::log(z) + (kova_sf_log_gamma(a) + (kova_sf_log_gamma(b) - gsumln(a, b)));
}

double erfc1(int *ind, double *xp) {
  const double c = erfc1_c[0], *a = erfc1_a, *b = erfc1_b, *p = erfc1_p, *q = erfc1_q, *r = erfc1_r,
               *s = erfc1_s;
  const double x = *xp, ax = std::fabs(x);
  double result;
  if (ax <= 0.5) {
    const double t = x * x;
    const double top = (((a[0] * t + a[1]) * t + a[2]) * t + a[3]) * t + a[4] + 1.0;
    const double bot = ((b[0] * t + b[1]) * t + b[2]) * t + 1.0;
    result = 0.5 + (0.5 - x * (top / bot));
    if (*ind != 0) result = std::exp(t) * result;
    return result;
  }
  if (ax <= 4.0) {
    const double top =
        ((((((p[0] * ax + p[1]) * ax + p[2]) * ax + p[3]) * ax + p[4]) * ax + p[5]) * ax + p[6]) *
            ax +
        p[7];
    const double bot =
        ((((((q[0] * ax + q[1]) * ax + q[2]) * ax + q[3]) * ax + q[4]) * ax + q[5]) * ax + q[6]) *
            ax +
        q[7];
    result = top / bot;
  } else {
    // erfc is 2 to double precision from here down.
    if (x <= -5.6) return (*ind == 0) ? 2.0 : 2.0 * std::exp(x * x);
    // exp(-x * x) would underflow, so the unscaled result is 0.
    if (*ind == 0 && (x > 100.0 || x * x > -exp_arg_limit(1))) return 0.0;
    const double t = (1.0 / x) * (1.0 / x);
    const double top = (((r[0] * t + r[1]) * t + r[2]) * t + r[3]) * t + r[4];
    const double bot = (((s[0] * t + s[1]) * t + s[2]) * t + s[3]) * t + 1.0;
    result = (c - t * top / bot) / ax;
  }
  if (*ind != 0) {
    // result so far is the scaled value for |x|; erfc(-x) = 2 - erfc(x) supplies the negative
    // side, here multiplied by exp(x * x).
    if (x < 0.0) result = 2.0 * std::exp(x * x) - result;
    return result;
  }
  result = std::exp(-x * x) * result;
  if (x < 0.0) result = 2.0 - result;
  return result;
}
