// Gamma, log-gamma, beta, digamma, factorial and binomial coefficient.
#include <cmath>
#include <limits>

#include "kova/kova_object.h"
#include "kova/kova_specfun.h"

namespace {

constexpr double MAXNUM = 1.7976931348623157e308;
constexpr double SQTPI = 2.5066282746310007;
constexpr double LS2PI = 0.9189385332046728;
constexpr double LOGPI = 1.1447298858494002;
constexpr double PI = 3.141592653589793;
constexpr double EULER = 0.5772156649015329;
constexpr double MAXGAM = 171.6243769563027;
constexpr double MAXSTIR = 143.01608;
constexpr double MAXLGM = 2.556348e305;
constexpr double MAXLOG = 709.782712893384;
constexpr double BETA_LOG_SWITCH = 34.84425627277176;
const double INF = std::numeric_limits<double>::infinity();

// Gamma on [2, 3]: P/Q.
const double P[] = {0.00016011952247675185,
                    0.0011913514700658638,
                    0.010421379756176158,
                    0.04763678004571372,
                    0.20744822764843598,
                    0.4942148268014971,
                    1.0};
const double Q[] = {
    -2.3158187332412014e-05, 0.0005396055804933034, -0.004456419138517973, 0.011813978522206043,
    0.035823639860549865,    -0.23459179571824335,  0.0714304917030273,    1.0};
// Stirling correction.
const double STIR[] = {0.0007873113957930937, -0.00022954996161337813, -0.0026813261780578124,
                       0.0034722222160545866, 0.08333333333334822};
// log Gamma: asymptotic series and rational form on [2, 3].
const double A[] = {0.0008116141674705085, -0.0005950619042843014, 0.0007936503404577169,
                    -0.002777777777300997, 0.08333333333333319};
const double B[] = {-1378.2515256912086, -38801.631513463784, -331612.9927388712,
                    -1162370.974927623,  -1721737.0082083966, -853555.6642457654};
const double C[] = {-351.81570143652345, -17064.210665188115, -220528.59055385445,
                    -1139334.4436798252, -2532523.0717758294, -2018891.4143353277};
// Digamma asymptotic series: B_2k/(2k), k = 7 down to 1.
const double PSI_A[] = {8.33333333333333333333E-2, -2.10927960927960927961E-2,
                        7.57575757575757575758E-3, -4.16666666666666666667E-3,
                        3.96825396825396825397E-3, -8.33333333333333333333E-3,
                        8.33333333333333333333E-2};

// Stirling's formula for 33 < t; +inf from the overflow limit on.
double stirf(double t) {
  if (t >= MAXGAM) return INF;
  double w = 1.0 / t;
  w = 1.0 + w * polevl(w, STIR, 4);
  double y = std::exp(t);
  if (t > MAXSTIR) {
    const double v = std::pow(t, 0.5 * t - 0.25);
    y = v * (v / y);
  } else {
    y = std::pow(t, t - 0.5) / y;
  }
  return SQTPI * y * w;
}

}  // namespace

int kova_sf_gamma_sgn(double x, double *value, int *sign) {
  *sign = 1;
  if (kova_isnan(x) || !kova_isfinite(x)) {
    *value = x;
    return 1;
  }
  const double q = std::fabs(x);
  if (q > 33.0) {
    if (x < 0.0) {
      const double p = std::floor(q);
      if (p == q) {
        mtherr("Gamma", KOVA_SF_OVERFLOW);
        *value = MAXNUM;
        return 1;
      }
      // p < 2^53 here only if finite; the parity test uses the exact value.
      if (std::fmod(p, 2.0) == 0.0) *sign = -1;
      double z = q - p;
      if (z > 0.5) z = q - (p + 1.0);
      z = q * std::sin(PI * z);
      if (z == 0.0) {
        *value = *sign * INF;
        return 0;
      }
      *value = *sign * (PI / (std::fabs(z) * stirf(q)));
      return 0;
    }
    const double s = stirf(x);
    if (s == INF) {
      // Gamma(x) exceeds the double range: overflow is reported, not hidden.
      mtherr("Gamma", KOVA_SF_OVERFLOW);
      *value = INF;
      return 1;
    }
    *value = s;
    return 0;
  }

  double z = 1.0;
  while (x >= 3.0) {
    x -= 1.0;
    z *= x;
  }
  while (x < 0.0) {
    if (x > -1.0e-9) goto small;
    z /= x;
    x += 1.0;
  }
  while (x < 2.0) {
    if (x < 1.0e-9) goto small;
    z /= x;
    x += 1.0;
  }
  if (x == 2.0) {
    *value = z;
    return 0;
  }
  x -= 2.0;
  *value = z * polevl(x, P, 6) / polevl(x, Q, 7);
  return 0;

small:
  if (x == 0.0) {
    mtherr("Gamma", KOVA_SF_OVERFLOW);
    *value = MAXNUM;
    return 1;
  }
  *value = z / ((1.0 + EULER * x) * x);
  return 0;
}

int kova_sf_log_gamma_sgn(double x, double *value, int *sign) {
  *sign = 1;
  if (kova_isnan(x)) {
    *value = x;
    return 1;
  }
  if (!kova_isfinite(x)) {
    *value = INF;
    return 1;
  }
  if (x < -34.0) {
    const double q = -x;
    double w;
    int dummy;
    kova_sf_log_gamma_sgn(q, &w, &dummy);
    const double p = std::floor(q);
    if (p == q) goto lgsing;
    *sign = (std::fmod(p, 2.0) != 0.0) ? 1 : -1;
    double z = q - p;
    if (z > 0.5) z = (p + 1.0) - q;
    z = q * std::sin(PI * z);
    if (z == 0.0) goto lgsing;
    *value = LOGPI - std::log(z) - w;
    return 0;
  }
  if (x < 13.0) {
    double z = 1.0, p = 0.0, u = x;
    while (u >= 3.0) {
      p -= 1.0;
      u = x + p;
      z *= u;
    }
    while (u < 2.0) {
      if (u == 0.0) goto lgsing;
      z /= u;
      p += 1.0;
      u = x + p;
    }
    if (z < 0.0) {
      *sign = -1;
      z = -z;
    } else {
      *sign = 1;
    }
    if (u == 2.0) {
      *value = std::log(z);
      return 0;
    }
    x = x + p - 2.0;
    *value = std::log(z) + x * polevl(x, B, 5) / p1evl(x, C, 6);
    return 0;
  }
  if (x > MAXLGM) {
    *value = *sign * INF;
    return 0;
  }
  {
    double q = (x - 0.5) * std::log(x) - x + LS2PI;
    if (x > 1.0e8) {
      *value = q;
      return 0;
    }
    const double p = 1.0 / (x * x);
    if (x >= 1000.0)
      q += ((7.9365079365079365079365e-4 * p - 2.7777777777777777777778e-3) * p +
            0.0833333333333333333333) /
           x;
    else
      q += polevl(p, A, 4) / x;
    *value = q;
    return 0;
  }

lgsing:
  mtherr("lgam", KOVA_SF_SING);
  *value = INF;
  return 1;
}

double kova_sf_gamma(double x) {
  double v;
  int s;
  kova_sf_gamma_sgn(x, &v, &s);
  return v;
}

double kova_sf_log_gamma(double x) {
  double v;
  int s;
  kova_sf_log_gamma_sgn(x, &v, &s);
  return v;
}

namespace {

// ln|B(a, b)| as ln|Gamma(a)| + (ln|Gamma(b)| - ln|Gamma(a + b)|), the sign of
// B in *sign; for large |a + b|, where the gammas themselves overflow.
double log_beta_by_gammas(double a, double b, int *sign) {
  double y, t;
  int sg, s = 1;
  kova_sf_log_gamma_sgn(a + b, &y, &sg);
  s *= sg;
  kova_sf_log_gamma_sgn(b, &t, &sg);
  y = t - y;
  s *= sg;
  kova_sf_log_gamma_sgn(a, &t, &sg);
  y = t + y;
  s *= sg;
  *sign = s;
  return y;
}

}  // namespace

double beta(double a, double b) {
  int sign = 1;
  if ((a <= 0.0 && a == std::floor(a)) || (b <= 0.0 && b == std::floor(b))) goto over;
  if (std::fabs(a + b) > BETA_LOG_SWITCH) {
    const double y = log_beta_by_gammas(a, b, &sign);
    if (y > MAXLOG) goto over;
    return sign * std::exp(y);
  }
  {
    const double y = kova_sf_gamma(a + b);
    if (y == 0.0) goto over;
    const double hi = a > b ? a : b, lo = a > b ? b : a;
    return kova_sf_gamma(hi) / y * kova_sf_gamma(lo);
  }
over:
  mtherr("beta", KOVA_SF_OVERFLOW);
  return sign * MAXNUM;
}

// A pole (a or b a non-positive integer) or Gamma(a+b) = 0 gives ln|B| = +inf
// with status 1, so that the failure reported on stdout is visible to the
// caller as well.
int kova_sf_lbeta(double a, double b, double *value, int *sign) {
  if ((a <= 0.0 && a == std::floor(a)) || (b <= 0.0 && b == std::floor(b))) goto fail;
  if (std::fabs(a + b) > BETA_LOG_SWITCH) {
    *value = log_beta_by_gammas(a, b, sign);
    return 0;
  }
  {
    const double g = kova_sf_gamma(a + b);
    if (g == 0.0) goto fail;
    const double hi = a > b ? a : b, lo = a > b ? b : a;
    double y = kova_sf_gamma(hi) / g * kova_sf_gamma(lo);
    if (y < 0.0) {
      *sign = -1;
      y = -y;
    } else {
      *sign = 1;
    }
    *value = std::log(y);
    return 0;
  }
fail:
  mtherr("lbeta", KOVA_SF_OVERFLOW);
  *value = INF;
  *sign = 1;
  return 1;
}

double lbeta(double a, double b) {
  double v = 0.0;
  int s;
  kova_sf_lbeta(a, b, &v, &s);
  return v;
}

double kova_sf_psi(double x) {
  int negative = 0;
  double nz = 0.0, y;
  if (x <= 0.0) {
    negative = 1;
    const double q = x;
    const double p = std::floor(q);
    if (p == q) {
      mtherr("psi", KOVA_SF_SING);
      return MAXNUM;
    }
    nz = q - p;
    if (nz != 0.5) {
      if (nz > 0.5) nz = q - (p + 1.0);
      nz = PI / std::tan(PI * nz);
    } else {
      nz = 0.0;
    }
    x = 1.0 - x;
  }
  if (x <= 10.0 && x == std::floor(x)) {
    y = 0.0;
    const int n = static_cast<int>(x);
    for (int i = 1; i < n; i++) y += 1.0 / i;
    y -= EULER;
  } else {
    double s = x, w = 0.0, t;
    while (s < 10.0) {
      w += 1.0 / s;
      s += 1.0;
    }
    if (s < 1.0e17) {
      const double z = 1.0 / (s * s);
      t = z * polevl(z, PSI_A, 6);
    } else {
      t = 0.0;
    }
    y = std::log(s) - (0.5 / s) - t - w;
  }
  if (negative) y -= nz;
  return y;
}

// n! in doubles. 170! = 7.257e306 is still finite; +inf starts at 171.
double kova_sf_fact(int n) {
  if (n <= 1) return 1.0;
  if (n >= 171) return INF;
  double x = n;
  for (int i = n - 1; i >= 2; i--) x *= i;
  return x;
}

// Binomial coefficient. Below the switch to logarithms (max(k, n-k) < 64,
// so n < 128) the product prod_{j=1}^{n-m} (m+j)/j is formed in 128-bit
// integers, where every partial product is itself a binomial coefficient, and
// rounded to double once: the result is the exact value, correctly rounded.
double kova_sf_choose(int n, int k) {
  if (n < 0 || k < 0 || k > n) return 0.0;
  const int m = (k > n - k) ? k : n - k;
  if (m >= 64)
    return std::exp(kova_sf_log_gamma(n + 1.0) - kova_sf_log_gamma(k + 1.0) -
                    kova_sf_log_gamma(n - k + 1.0));
  if (m >= n) return 1.0;
  const int d = n - m;
  unsigned __int128 c = 1;
  for (int j = 1; j <= d; j++) {
    // c * (m + j) / j is an integer; split c = q j + r to keep c * (m+j) in range.
    const unsigned __int128 q = c / j, r = c % j;
    c = q * static_cast<unsigned>(m + j) + r * static_cast<unsigned>(m + j) / j;
  }
  return static_cast<double>(c);
}
