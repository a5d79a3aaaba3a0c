// Incomplete gamma functions, their inverse, the exponential integral E_n and
// the normal quantile used by the inverse.
#include <cmath>
#include <limits>

#include "kova/kova_specfun.h"

namespace {

constexpr double MACHEP = 1.1102230246251565e-16;  // 2^-53
constexpr double MAXLOG = 709.782712893384;
constexpr double MAXNUM = 1.7976931348623157e308;
constexpr double BIG = 4503599627370496.0;  // 2^52
constexpr double BIGINV = 2.220446049250313e-16;
constexpr double EN_BIG = 144115188075855872.0;  // 2^57
constexpr double EN_BIGINV = 6.938893903907228e-18;
constexpr double EULER = 0.5772156649015329;
constexpr double S2PI = 2.5066282746310007;
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();
// Cap on the terms of the series and continued fractions: far beyond what any
// finite argument needs, it only stops a computation gone wrong.
constexpr int MAXTERMS = 10000000;

// The last two convergents p/q of a continued fraction run by its forward
// recurrence. advance() takes the next numerator and denominator, moves the
// estimate `ans` to their ratio and returns its relative change (1 when the
// denominator vanishes); the four terms are rescaled by `biginv` once the
// numerator passes `big`, which leaves every ratio as it is.
struct Convergents {
  double pkm2, pkm1, qkm2, qkm1;

  double advance(double pk, double qk, double &ans, double big, double biginv) {
    double t = 1.0;
    if (qk != 0.0) {
      const double r = pk / qk;
      t = std::fabs((ans - r) / r);
      ans = r;
    }
    pkm2 = pkm1;
    pkm1 = pk;
    qkm2 = qkm1;
    qkm1 = qk;
    if (std::fabs(pk) > big) {
      pkm2 *= biginv;
      pkm1 *= biginv;
      qkm2 *= biginv;
      qkm1 *= biginv;
    }
    return t;
  }
};

const double P0[5] = {-59.96335010141079, 98.00107541859997, -56.67628574690703, 13.931260938727968,
                      -1.2391658386738125};
const double Q0[8] = {1.9544885833814176,  4.676279128988815,  86.36024213908905,
                      -225.46268785411937, 200.26021238006066, -82.03722561683334,
                      15.90562251262117,   -1.1833162112133};
const double P1[9] = {4.0554489230596245,  31.525109459989388,   57.16281922464213,
                      44.08050738932008,   14.684956192885803,   2.1866330685079025,
                      -0.1402560791713545, -0.03504246268278482, -0.0008574567851546854};
const double Q1[8] = {15.779988325646675,   45.39076351288792,     41.3172038254672,
                      15.04253856929075,    2.504649462083094,     -0.14218292285478779,
                      -0.03808064076915783, -0.0009332594808954574};
const double P2[9] = {3.2377489177694603,     6.915228890689842,      3.9388102529247444,
                      1.3330346081580755,     0.20148538954917908,    0.012371663481782003,
                      0.00030158155350823543, 2.6580697468673755e-06, 6.239745391849833e-09};
const double Q2[8] = {6.02427039364742,       3.6798356385616087,   1.3770209948908132,
                      0.21623699359449663,    0.013420400608854318, 0.00032801446468212774,
                      2.8924786474538068e-06, 6.790194080099813e-09};

// Power series of P(a, x); sets *underflow when the prefactor underflows.
double igam_series(double a, double x, const char *name, bool *underflow) {
  *underflow = false;
  const double ax = a * std::log(x) - x - kova_sf_log_gamma(a);
  if (ax < -MAXLOG) {
    mtherr(name, KOVA_SF_UNDERFLOW);
    *underflow = true;
    return 0.0;
  }
  const double e = std::exp(ax);
  double r = a, c = 1.0, ans = 1.0;
  int k = 0;
  do {
    r += 1.0;
    c *= x / r;
    ans += c;
  } while (c / ans > MACHEP && ++k < MAXTERMS);
  if (k >= MAXTERMS) mtherr(name, KOVA_SF_TOOMANY);
  return ans * e / a;
}

}  // namespace

double kova_sf_gamma_inc_Q(double a, double x);

double kova_sf_gamma_inc_P(double a, double x) {
  if (std::isnan(a) || std::isnan(x)) return NaN;
  if (x <= 0.0 || a <= 0.0) return 0.0;
  if (x == INF) return a == INF ? NaN : 1.0;
  if (a == INF) return 0.0;
  if (x > 1.0 && x > a) return 1.0 - kova_sf_gamma_inc_Q(a, x);
  bool uf;
  return igam_series(a, x, "igam", &uf);
}

double kova_sf_gamma_inc_Q(double a, double x) {
  if (std::isnan(a) || std::isnan(x)) return NaN;
  if (x <= 0.0 || a <= 0.0) return 1.0;
  if (x == INF) return a == INF ? NaN : 0.0;
  if (a == INF) return 1.0;
  if (x < 1.0 || x < a) {
    bool uf;
    const double p = igam_series(a, x, "igam", &uf);
    return uf ? 1.0 : 1.0 - p;
  }
  const double ax = a * std::log(x) - x - kova_sf_log_gamma(a);
  if (ax < -MAXLOG) {
    mtherr("igamc", KOVA_SF_UNDERFLOW);
    return 0.0;
  }
  const double e = std::exp(ax);
  double y = 1.0 - a, z = x + y + 1.0, c = 0.0;
  Convergents cf{1.0, x + 1.0, x, z * x};
  double ans = cf.pkm1 / cf.qkm1, t;
  int k = 0;
  do {
    c += 1.0;
    y += 1.0;
    z += 2.0;
    const double yc = y * c;
    t = cf.advance(cf.pkm1 * z - cf.pkm2 * yc, cf.qkm1 * z - cf.qkm2 * yc, ans, BIG, BIGINV);
  } while (t > MACHEP && ++k < MAXTERMS);
  if (k >= MAXTERMS) mtherr("igamc", KOVA_SF_TOOMANY);
  return ans * e;
}

// Gamma(a, x). For a < 0 the recurrence Gamma(a, x) = (Gamma(a+1, x) -
// x^a e^-x)/a is run as a loop from the first non-negative a + m down to a,
// so that very negative a cannot exhaust the stack.
double kova_sf_gamma_inc(double a, double x) {
  if (x == 0.0) return kova_sf_gamma(a);
  if (std::isnan(a) || std::isnan(x)) return NaN;
  if (a < 0.0) {
    const double m = std::ceil(-a);
    if (m > 1e6) {
      // Beyond a million steps the terms over/underflow anyway; refuse.
      mtherr("igam", KOVA_SF_TLOSS);
      return NaN;
    }
    const int n = static_cast<int>(m);
    const double a0 = a + n;  // in [0, 1)
    double g =
        (a0 == 0.0) ? kova_sf_expint_En(1, x) : kova_sf_gamma(a0) * kova_sf_gamma_inc_Q(a0, x);
    for (int j = n - 1; j >= 0; j--) {
      const double aj = a + j;
      g = (g - std::pow(x, aj) * std::exp(-x)) / aj;
    }
    return g;
  }
  if (a == 0.0) return kova_sf_expint_En(1, x);
  return kova_sf_gamma(a) * kova_sf_gamma_inc_Q(a, x);
}

double ndtri(double y0) {
  if (y0 <= 0.0) {
    mtherr("ndtri", KOVA_SF_DOMAIN);
    return -MAXNUM;
  }
  if (y0 >= 1.0) {
    mtherr("ndtri", KOVA_SF_DOMAIN);
    return MAXNUM;
  }
  int code = 1;
  double y = y0;
  if (y > 0.8646647167633873) {
    y = 1.0 - y;
    code = 0;
  }
  if (y > 0.1353352832366127) {
    y -= 0.5;
    const double y2 = y * y;
    const double x = y + y * (y2 * polevl(y2, P0, 4) / p1evl(y2, Q0, 8));
    return x * S2PI;
  }
  const double x = std::sqrt(-2.0 * std::log(y));
  const double x0 = x - std::log(x) / x;
  const double z = 1.0 / x;
  const double x1 =
      (x < 8.0) ? z * polevl(z, P1, 8) / p1evl(z, Q1, 8) : z * polevl(z, P2, 8) / p1evl(z, Q2, 8);
  double r = x0 - x1;
  if (code != 0) r = -r;
  return r;
}

double igami(double a, double y0) {
  if (std::isnan(a) || std::isnan(y0) || a <= 0.0 || y0 < 0.0 || y0 > 1.0) {
    mtherr("igami", KOVA_SF_DOMAIN);
    return NaN;
  }
  if (y0 == 0.0) return MAXNUM;
  if (y0 == 1.0) return 0.0;
  double x0 = MAXNUM, yl = 0.0, x1 = 0.0, yh = 1.0;
  const double dithresh = 5.0 * MACHEP;
  double d = 1.0 / (9.0 * a);
  double y = 1.0 - d - ndtri(y0) * std::sqrt(d);
  double x = a * y * y * y;
  const double lgm = kova_sf_log_gamma(a);

  for (int i = 0; i < 10; i++) {
    if (x > x0 || x < x1) goto ihalve;
    y = kova_sf_gamma_inc_Q(a, x);
    if (y < yl || y > yh) goto ihalve;
    if (y < y0) {
      x0 = x;
      yl = y;
    } else {
      x1 = x;
      yh = y;
    }
    d = (a - 1.0) * std::log(x) - x - lgm;
    if (d < -MAXLOG) goto ihalve;
    d = -std::exp(d);
    d = (y - y0) / d;
    if (std::fabs(d / x) < MACHEP) return x;
    x = x - d;
  }

ihalve:
  d = 0.0625;
  if (x0 == MAXNUM) {
    if (x <= 0.0) x = 1.0;
    // Grow x until Q drops below y0; Q tends to 0, so this ends, and the cap
    // covers a Q that cannot be evaluated.
    for (int i = 0; i < 2000 && x0 == MAXNUM; i++) {
      x = (1.0 + d) * x;
      y = kova_sf_gamma_inc_Q(a, x);
      if (y < y0) {
        x0 = x;
        yl = y;
        break;
      }
      d = d + d;
      if (!(x < MAXNUM)) break;
    }
  }
  d = 0.5;
  int dir = 0;
  for (int i = 0; i < 400; i++) {
    x = x1 + d * (x0 - x1);
    y = kova_sf_gamma_inc_Q(a, x);
    const double lgmdiff = (x0 - x1) / (x1 + x0);
    if (std::fabs(lgmdiff) < dithresh) break;
    const double ydiff = (y - y0) / y0;
    if (std::fabs(ydiff) < dithresh) break;
    if (x <= 0.0) break;
    if (y >= y0) {
      x1 = x;
      yh = y;
      if (dir < 0) {
        dir = 0;
        d = 0.5;
      } else if (dir > 1) {
        d = 0.5 * d + 0.5;
      } else {
        d = (y0 - yl) / (yh - yl);
      }
      dir += 1;
    } else {
      x0 = x;
      yl = y;
      if (dir > 0) {
        dir = 0;
        d = 0.5;
      } else if (dir < -1) {
        d = 0.5 * d;
      } else {
        d = (y0 - yl) / (yh - yl);
      }
      dir -= 1;
    }
  }
  if (x == 0.0) mtherr("igami", KOVA_SF_UNDERFLOW);
  return x;
}

double kova_sf_expint_En(int n, double x) {
  if (std::isnan(x)) return NaN;
  if (n < 0 || x < 0.0) {
    mtherr("expn", KOVA_SF_DOMAIN);
    return MAXNUM;
  }
  if (x > MAXLOG) return 0.0;
  if (x == 0.0) {
    if (n < 2) {
      mtherr("expn", KOVA_SF_SING);
      return MAXNUM;
    }
    return 1.0 / (n - 1.0);
  }
  if (n == 0) return std::exp(-x) / x;
  if (n > 5000) {
    const double xk = x + n;
    const double yk = 1.0 / (xk * xk);
    const double t = n;
    double ans = yk * t * (6.0 * x * x - 8.0 * t * x + t * t);
    ans = yk * (ans + t * (t - 2.0 * x));
    ans = yk * (ans + t);
    return (ans + 1.0) * std::exp(-x) / xk;
  }
  if (x > 1.0) {
    int k = 1;
    Convergents cf{1.0, 1.0, x, x + n};
    double ans = cf.pkm1 / cf.qkm1, t;
    do {
      k += 1;
      double yk, xk;
      if (k & 1) {
        yk = 1.0;
        xk = n + (k - 1) / 2;
      } else {
        yk = x;
        xk = k / 2;
      }
      t = cf.advance(cf.pkm1 * yk + cf.pkm2 * xk, cf.qkm1 * yk + cf.qkm2 * xk, ans, EN_BIG,
                     EN_BIGINV);
    } while (t > MACHEP && k < MAXTERMS);
    if (k >= MAXTERMS) mtherr("expn", KOVA_SF_TOOMANY);
    return ans * std::exp(-x);
  }
  // Power series, 0 < x <= 1.
  double psi = -EULER - std::log(x);
  for (int i = 1; i < n; i++) psi += 1.0 / i;
  const double z = -x;
  double xk = 0.0, yk = 1.0, pk = 1.0 - n;
  double ans = (n == 1) ? 0.0 : 1.0 / pk, t;
  int k = 0;
  do {
    xk += 1.0;
    yk *= z / xk;
    pk += 1.0;
    if (pk != 0.0) ans += yk / pk;
    t = (ans != 0.0) ? std::fabs(yk / ans) : 1.0;
  } while (t > MACHEP && ++k < MAXTERMS);
  // z^(n-1)/Gamma(n); beyond the range of Gamma through logarithms, so that
  // no overflow of Gamma(n) is reported for a finite result.
  double lead;
  if (n <= 170) {
    lead = std::pow(z, n - 1) / kova_sf_gamma(n);
  } else {
    lead = std::exp((n - 1) * std::log(x) - kova_sf_log_gamma(n));
    if ((n - 1) % 2 == 1) lead = -lead;
  }
  return lead * psi - ans;
}
