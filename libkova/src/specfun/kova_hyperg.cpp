// Hypergeometric functions 2F1, 1F1, U, 2F0 and 0F1.
//
// 2F1 and 1F1 sum power series with a loss estimate and switch to a linear
// transformation, an asymptotic expansion or a recurrence when the estimate
// is poor; a loss above 1e-12 is reported through mtherr. U chooses between
// a small-x series, a large-x series, the logarithmic series for integer b
// and numerical integration, and counts significant digits.
#include <cmath>
#include <cstdio>

#include "kova/kova_hyperg.h"
#include "kova/kova_object.h"
#include "kova/kova_specfun.h"

namespace {

const double EPS = 1.1102230246251565e-16;  // 2^-53
const double MAX = 1.7976931348623157e308;
const double ETHRESH = 1.0e-12;  // loss threshold of the precision report
const double INTTOL = 1.0e-13;   // tolerance of the integer tests
const int MAXTERMS = 10001;      // most terms of one 2F1 power series
const double EULER = 0.5772156649015329;

bool near_integer(double v) { return std::fabs(v - kova_round(v)) < INTTOL; }

// 2F1(a, b; c; x) by its defining series; *loss = i*eps + umax*eps/|s| for a
// converged series, 1 when it was cut off or c (or c + k before a zero term)
// is a pole.
double hys2f1(double a, double b, double c, double x, double *loss) {
  if (std::fabs(c) < INTTOL) {
    *loss = 1.0;
    return MAX;
  }
  double u = 1.0, s = 1.0, umax = 0.0;
  int i = 0;
  for (;;) {
    const double num = (a + i) * (b + i);
    if (num != 0.0 && std::fabs(c + i) < INTTOL) {
      *loss = 1.0;
      return MAX;
    }
    u = u * (num * x / ((c + i) * (i + 1.0)));
    s += u;
    umax = std::fmax(umax, std::fabs(u));
    ++i;
    if (std::fabs(u) <= EPS * std::fabs(s)) break;
    if (i >= MAXTERMS) {
      *loss = 1.0;
      return s;
    }
  }
  *loss = i * EPS + (s != 0.0 ? umax * EPS / std::fabs(s) : 1.0);
  return s;
}

// 1/Gamma(v), zero at the poles (where Gamma is not asked for a value).
double rgam(double v) {
  if (v <= 0.0 && v == std::floor(v)) return 0.0;
  return 1.0 / kova_sf_gamma(v);
}

bool nonpositive_integer(double v) { return v <= 0.0 && near_integer(v); }

// 2F1 through the linear transformations near |x| = 1 (and Pfaff's for
// x < -0.5), with its loss estimate.
double hyt2f1(double a, double b, double c, double x, double *loss) {
  const double s = 1.0 - x;
  *loss = 0.0;
  if (x < -0.5) {
    if (b > a) return std::pow(s, -a) * hys2f1(a, c - b, c, -x / s, loss);
    return std::pow(s, -b) * hys2f1(c - a, b, c, -x / s, loss);
  }
  double d = c - a - b;
  const double id = kova_round(d);
  if (x <= 0.9) return hys2f1(a, b, c, x, loss);

  // A terminating series is summed as the polynomial it is.
  if (nonpositive_integer(a) || nonpositive_integer(b)) return hys2f1(a, b, c, x, loss);

  if (std::fabs(d - id) > INTTOL) {
    if (std::fabs(c) >= INTTOL) {
      double err;
      const double y = hys2f1(a, b, c, x, &err);
      if (err < ETHRESH) {
        *loss = err;
        return y;
      }
    }
    double l1, l2;
    double q = hys2f1(a, b, 1.0 - d, s, &l1);
    q *= kova_sf_gamma(d) * rgam(c - a) * rgam(c - b);
    double r = std::pow(s, d) * hys2f1(c - a, c - b, d + 1.0, s, &l2);
    r *= kova_sf_gamma(-d) * rgam(a) * rgam(b);
    // The magnitude of the sum bounds the cancellation, whatever its sign.
    *loss = l1 + l2 + EPS * std::fmax(std::fabs(q), std::fabs(r)) / std::fabs(q + r);
    if (kova_isnan(*loss)) *loss = 1.0;
    return kova_sf_gamma(c) * (q + r);
  }

  // c - a - b within the tolerance of an integer: the psi-function expansion.
  double e, d1, d2;
  int m;
  if (id >= 0.0) {
    e = d;
    d1 = d;
    d2 = 0.0;
    m = static_cast<int>(id);
  } else {
    e = -d;
    d1 = 0.0;
    d2 = d;
    m = static_cast<int>(-id);
  }
  const double g = std::log(s);
  double y =
      (kova_sf_psi(1.0) + kova_sf_psi(1.0 + e) - kova_sf_psi(a + d1) - kova_sf_psi(b + d1) - g) /
      kova_sf_gamma(e + 1.0);
  double p = (a + d1) * (b + d1) * s / kova_sf_gamma(e + 2.0);
  double t = 1.0;
  int k = 0;
  for (;;) {
    const double r = kova_sf_psi(1.0 + t) + kova_sf_psi(1.0 + t + e) - kova_sf_psi(a + t + d1) -
                     kova_sf_psi(b + t + d1) - g;
    const double q = p * r;
    y += q;
    p = p * s * (a + t + d1) / (t + 1.0);
    p = p * (b + t + d1) / (t + 1.0 + e);
    t += 1.0;
    if (!(std::fabs(q) > 1.0e-13 * std::fabs(y))) {
      if (kova_isnan(q) || kova_isnan(y)) *loss = 1.0;
      break;
    }
    if (++k >= MAXTERMS) {
      *loss = 1.0;
      break;
    }
  }
  if (id == 0.0) return y * kova_sf_gamma(c) * rgam(a) * rgam(b);

  double y1 = 1.0;
  if (m > 1) {
    t = 0.0;
    p = 1.0;
    for (int i = 1; i < m; ++i) {
      const double r = 1.0 - e + t;
      p = p * s * (a + t + d2) * (b + t + d2) / r;
      t += 1.0;
      p /= t;
      y1 += p;
    }
  }
  y1 = y1 * kova_sf_gamma(e) * kova_sf_gamma(c) * rgam(a + d1) * rgam(b + d1);
  y = y * kova_sf_gamma(c) * rgam(a + d2) * rgam(b + d2);
  if (m & 1) y = -y;
  const double q = kova_pow_i(s, static_cast<int>(id));
  if (id > 0.0)
    y *= q;
  else
    y1 *= q;
  return y + y1;
}

double hyp2f1_overflow() {
  mtherr("hyp2f1", KOVA_SF_OVERFLOW);
  return MAX;
}

// level counts the perturbations of b already applied (at most one).
// tloss, when given, receives the cancellation estimate of the 1/x
// transformation instead of a report.
double hyp2f1_eval(double a, double b, double c, double x, int level, double *tloss) {
  if (kova_isnan(a) || kova_isnan(b) || kova_isnan(c) || kova_isnan(x)) return kova_nan();
  const double s = 1.0 - x;
  const double d = c - a - b;
  const double ia = kova_round(a), ib = kova_round(b);
  double loss;

  if (x == 0.0) return 1.0;
  // Euler's transformation; at x = 1 and beyond, (1 - x)^d has no finite
  // real value and the overflow exits below apply.
  if (d <= -1.0 && x < 1.0) return std::pow(s, d) * hyp2f1_eval(c - a, c - b, c, x, level, tloss);
  if (x == 1.0 && d <= 0.0) return hyp2f1_overflow();

  const bool fa = a <= 0.0 && std::fabs(a - ia) < INTTOL;
  const bool fb = b <= 0.0 && std::fabs(b - ib) < INTTOL;

  if (x == -1.0 || std::fabs(x) < 1.0) {
    if (std::fabs(b - c) < INTTOL) return std::pow(s, -a);
    if (std::fabs(a - c) < INTTOL) return std::pow(s, -b);
  }

  bool main_series = false;
  if (c <= 0.0 && near_integer(c)) {
    const double ic = kova_round(c);
    if ((fa && ia > ic) || (fb && ib > ic))
      main_series = true;
    else
      return hyp2f1_overflow();
  }
  if (fa || fb) main_series = true;

  bool euler_series = false;
  if (!main_series) {
    if (x < -1.0) {
      if (near_integer(std::fabs(b - a))) {
        // The transformation to 1/x has poles here. Pfaff's transformation
        // x/(x - 1) lands in (1/2, 1), where the series still converges.
        const double y = hyt2f1(a, b, c, x, &loss);
        if (loss < ETHRESH) return y;
        if (level == 0) {
          // Mean of the values at b perturbed up and down; the perturbation
          // has an absolute floor so that b - a leaves the integer tolerance.
          // The two terms of each value cancel to about 1/perturbation.
          const double db = std::fmax(1.0e-9 * std::fabs(b), 1.0e-9);
          double l1 = 0.0, l2 = 0.0;
          const double m =
              0.5 * (hyp2f1_eval(a, b + db, c, x, 1, &l1) + hyp2f1_eval(a, b - db, c, x, 1, &l2));
          if (std::fmax(l1, l2) > ETHRESH) mtherr("hyp2f1", KOVA_SF_PLOSS);
          return m;
        }
        mtherr("hyp2f1", KOVA_SF_PLOSS);
        return y;
      }
      const double p = kova_sf_gamma(c) * kova_sf_gamma(b - a) * rgam(b) * rgam(c - a) *
                       std::pow(-x, -a) *
                       hyp2f1_eval(a, 1.0 - c + a, 1.0 - b + a, 1.0 / x, level, nullptr);
      const double q = kova_sf_gamma(c) * kova_sf_gamma(a - b) * rgam(a) * rgam(c - b) *
                       std::pow(-x, -b) *
                       hyp2f1_eval(b, 1.0 - c + b, 1.0 - a + b, 1.0 / x, level, nullptr);
      // Cancellation between the two terms.
      double tl = EPS * std::fmax(std::fabs(p), std::fabs(q)) / std::fabs(p + q);
      if (kova_isnan(tl)) tl = 1.0;
      if (tloss)
        *tloss = tl;
      else if (tl > ETHRESH)
        mtherr("hyp2f1", KOVA_SF_PLOSS);
      return p + q;
    }
    if (std::fabs(x) > 1.0) return hyp2f1_overflow();

    const bool fc = kova_round(c - a) <= 0.0 && near_integer(c - a);
    const bool fd = kova_round(c - b) <= 0.0 && near_integer(c - b);
    const double id = kova_round(d);

    if (x > 0.0 && std::fabs(std::fabs(x) - 1.0) < INTTOL) {
      if (fc || fd) {
        if (d >= 0.0)
          euler_series = true;
        else
          return hyp2f1_overflow();
      } else {
        if (d <= 0.0) return hyp2f1_overflow();
        return kova_sf_gamma(c) * kova_sf_gamma(d) * rgam(c - a) * rgam(c - b);
      }
    } else if (d < 0.0) {
      double y = hyt2f1(a, b, c, x, &loss);
      if (loss < ETHRESH) return y;
      // Recurrence downwards in c from two values with c - a - b > 0.
      const int m = static_cast<int>(2.0 - id);
      double e = c + m;
      double y2 = hyp2f1_eval(a, b, e, x, level, nullptr);
      double y1 = hyp2f1_eval(a, b, e + 1.0, x, level, nullptr);
      const double q = a + b + 1.0;
      for (int i = 0; i < m; ++i) {
        const double r = e - 1.0;
        y = (e * (r - (2.0 * e - q) * x) * y2 + (e - a) * (e - b) * x * y1) / (e * r * s);
        e = r;
        y1 = y2;
        y2 = y;
      }
      return y;
    } else if (fc || fd) {
      euler_series = true;
    }
  }

  if (euler_series) {
    const double y = std::pow(s, d) * hys2f1(c - a, c - b, c, x, &loss);
    if (loss > ETHRESH) mtherr("hyp2f1", KOVA_SF_PLOSS);
    return y;
  }
  const double y = hyt2f1(a, b, c, x, &loss);
  if (loss > ETHRESH) mtherr("hyp2f1", KOVA_SF_PLOSS);
  return y;
}

}  // namespace

double kova_sf_hyperg_2F1(double a, double b, double c, double x) {
  return hyp2f1_eval(a, b, c, x, 0, nullptr);
}

// ---- 1F1 and the asymptotic 2F0 ---------------------------------------------

double hyp2f0(double a, double b, double x, int type, double *err) {
  double an = a, bn = b, a0 = 1.0, alast = 1.0, sum = 0.0, n = 1.0, t = 1.0;
  double tlast = 1.0e9, maxt = 0.0;
  bool converged = false;
  for (;;) {
    if (an == 0.0 || bn == 0.0) {
      converged = true;
      break;
    }
    const double u = an * (bn * x / n);
    const double temp = std::fabs(u);
    if (temp > 1.0 && maxt > MAX / temp) {
      *err = MAX;
      mtherr("hyperg", KOVA_SF_TLOSS);
      return sum;
    }
    a0 *= u;
    t = std::fabs(a0);
    if (t > tlast) break;
    tlast = t;
    sum += alast;
    alast = a0;
    if (n > 200.0) break;
    an += 1.0;
    bn += 1.0;
    n += 1.0;
    if (t > maxt) maxt = t;
    if (t <= EPS) {
      converged = true;
      break;
    }
    if (kova_isnan(t)) break;
  }
  if (converged) {
    *err = EPS * (n + maxt);
    return sum + a0;
  }
  // Not converged: the sum up to the smallest term with a converging factor.
  n -= 1.0;
  const double v = 1.0 / x;
  if (type == 1)
    alast *= 0.5 + (0.125 + 0.25 * b - 0.5 * a + 0.25 * v - 0.25 * n) / v;
  else if (type == 2)
    alast *= 2.0 / 3.0 - b + 2.0 * a + v - n;
  *err = EPS * (n + maxt) + std::fabs(a0);
  return sum + alast;
}

namespace {

// 1F1 by its power series with compensated summation; *err is the relative
// error estimate (1 when the series could not be summed).
double hy1f1p(double a, double b, double x, double *err) {
  double an = a, bn = b, a0 = 1.0, sum = 1.0, c = 0.0, n = 1.0, t = 1.0, tmax = 1.0;
  const double limit = 200.0 + 2.0 * std::fabs(a) + 2.0 * std::fabs(b);
  *err = 1.0;
  while (t > EPS) {
    if (bn == 0.0) {
      mtherr("hyperg", KOVA_SF_SING);
      return MAX;
    }
    if (an == 0.0) break;  // terminating series: the sum is complete
    if (n > limit) {
      c = std::fabs(c) + 50.0 * t;
      break;
    }
    const double u = x * (an / (bn * n));
    a0 *= u;
    const double y = a0 - c;
    const double sumc = sum + y;
    c = (sumc - sum) - y;
    sum = sumc;
    t = std::fabs(a0);
    tmax = std::fmax(tmax, t);
    an += 1.0;
    bn += 1.0;
    n += 1.0;
    if (!kova_isfinite(sum) || !kova_isfinite(t)) break;  // overflow: error 1 below
  }
  // The compensation term measures the summation error only; the rounding
  // of the terms themselves is lost in proportion to the largest term.
  *err = sum != 0.0 ? (std::fabs(c) + EPS * tmax) / std::fabs(sum) : std::fabs(c);
  if (kova_isnan(*err) || !kova_isfinite(sum) || !kova_isfinite(t)) *err = 1.0;
  return sum;
}

// 1F1 by its asymptotic expansion for large |x|.
double hy1f1a(double a, double b, double x, double *err) {
  if (x == 0.0) {
    *err = 1.0;
    return MAX;
  }
  const double L = std::log(std::fabs(x));
  double t = x + L * (a - b);
  double u = -L * a;
  if (b > 0.0) {
    const double lg = kova_sf_log_gamma(b);
    t += lg;
    u += lg;
  }
  // 1/Gamma vanishes at the poles: the term is then zero (and Gamma is not
  // asked for a value it does not have).
  const auto pole = [](double v) { return v <= 0.0 && v == std::floor(v); };
  double e1 = 0.0, e2 = 0.0, h1 = 0.0, h2 = 0.0;
  if (!pole(b - a)) {
    h1 = hyp2f0(a, a - b + 1.0, -1.0 / x, 1, &e1);
    const double temp = std::exp(u) / kova_sf_gamma(b - a);
    h1 *= temp;
    e1 *= temp;
  }
  if (!pole(a)) {
    h2 = hyp2f0(b - a, 1.0 - a, 1.0 / x, 2, &e2);
    const double temp =
        a < 0.0 ? std::exp(t) / kova_sf_gamma(a) : std::exp(t - kova_sf_log_gamma(a));
    h2 *= temp;
    e2 *= temp;
  }
  double asum = x < 0.0 ? h1 : h2;
  // The other, exponentially smaller, term is left out: its size is part of
  // the error.
  double acanc = std::fabs(e1) + std::fabs(e2) + std::fabs(x < 0.0 ? h2 : h1);
  if (b < 0.0) {
    const double temp = kova_sf_gamma(b);
    asum *= temp;
    acanc *= std::fabs(temp);
  }
  // A zero from an underflowed exponent carries no relative accuracy.
  if (asum != 0.0)
    acanc /= std::fabs(asum);
  else
    acanc = 1.0;
  if (kova_isnan(acanc)) acanc = 1.0;
  if (kova_isinf(asum)) acanc = 0.0;
  *err = 30.0 * acanc;
  return asum;
}

}  // namespace

namespace {

// 1F1 with its relative error estimate; reports nothing itself.
double hyp1f1_err(double a, double b, double x, double *err) {
  if (std::fabs(b - a) < 0.001 * std::fabs(a)) {
    const double y = hyp1f1_err(b - a, b, -x, err);
    return std::exp(x) * y;
  }
  double psum, pcanc, asum, acanc;
  if (std::fabs(x) < 10.0 + std::fabs(a) + std::fabs(b)) {
    psum = hy1f1p(a, b, x, &pcanc);
    if (pcanc < 1.0e-15) {
      *err = pcanc;
      return psum;
    }
    asum = hy1f1a(a, b, x, &acanc);
  } else {
    psum = hy1f1a(a, b, x, &pcanc);
    if (pcanc < 1.0e-15) {
      *err = pcanc;
      return psum;
    }
    asum = hy1f1p(a, b, x, &acanc);
  }
  if (acanc < pcanc) {
    pcanc = acanc;
    psum = asum;
  }
  *err = pcanc;
  return psum;
}

}  // namespace

double kova_sf_hyperg_1F1(double a, double b, double x) {
  if (kova_isnan(a) || kova_isnan(b) || kova_isnan(x)) return kova_nan();
  double err;
  double y = hyp1f1_err(a, b, x, &err);
  if (err > ETHRESH && x < 0.0 && !(std::fabs(b - a) < 0.001 * std::fabs(a))) {
    // For x < 0 the series cancels; Kummer's transformation
    // e^x 1F1(b - a; b; -x) often sums without cancellation.
    double kerr;
    const double k = hyp1f1_err(b - a, b, -x, &kerr);
    if (kerr < err) {
      err = kerr;
      y = std::exp(x) * k;
    }
  }
  if (err > ETHRESH) mtherr("hyperg", KOVA_SF_PLOSS);
  return y;
}

// ---- Tricomi U --------------------------------------------------------------
namespace {

// 60-point Gauss-Legendre rule on [-1, 1]: the 30 positive nodes, ascending,
// and their weights.
const double t[30] = {
    2.59597723012478e-2, 7.78093339495366e-2, 1.29449135396945e-1, 1.80739964873425e-1,
    2.31543551376029e-1, 2.81722937423262e-1, 3.31142848268448e-1, 3.79670056576798e-1,
    4.27173741583078e-1, 4.73525841761707e-1, 5.18601400058570e-1, 5.62278900753945e-1,
    6.04440597048510e-1, 6.44972828489477e-1, 6.83766327381355e-1, 7.20716513355730e-1,
    7.55723775306586e-1, 7.88693739932264e-1, 8.19537526162146e-1, 8.48171984785930e-1,
    8.74519922646898e-1, 8.98510310810046e-1, 9.20078476177628e-1, 9.39166276116423e-1,
    9.55722255839996e-1, 9.69701788765053e-1, 9.81067201752598e-1, 9.89787895222222e-1,
    9.95840525118838e-1, 9.99210123227436e-1,
};
const double w[30] = {
    5.19078776312206e-2, 5.17679431749102e-2, 5.14884515009809e-2, 5.10701560698556e-2,
    5.05141845325094e-2, 4.98220356905502e-2, 4.89955754557568e-2, 4.80370318199712e-2,
    4.69489888489122e-2, 4.57343797161145e-2, 4.43964787957871e-2, 4.29388928359356e-2,
    4.13655512355848e-2, 3.96806954523808e-2, 3.78888675692434e-2, 3.59948980510845e-2,
    3.40038927249464e-2, 3.19212190192963e-2, 2.97524915007889e-2, 2.75035567499248e-2,
    2.51804776215212e-2, 2.27895169439978e-2, 2.03371207294573e-2, 1.78299010142077e-2,
    1.52746185967848e-2, 1.26781664768160e-2, 1.00475571822880e-2, 7.38993116334546e-3,
    4.71272992695357e-3, 2.02681196887376e-3,
};

bool is_int32(double v) {
  return std::fabs(v) < 2147483647.0 && v == static_cast<double>(static_cast<int>(v));
}

// Digits from the spread of the partial sums' magnitudes.
int spread_digits(double hmax, double hmin) {
  const double lmin = hmin != 0.0 ? std::log10(hmin) : 0.0;
  return static_cast<int>(15.0 - std::fabs(std::log10(hmax) - lmin));
}

// U for b not an integer, small x: the two Kummer series.
void chgus(double a, double b, double x, double *hu, int *id) {
  const double h0 = M_PI / std::sin(M_PI * b);
  double r1 = h0 * rgam(1.0 + a - b) * rgam(b);
  double r2 = h0 * std::pow(x, 1.0 - b) * rgam(a) * rgam(2.0 - b);
  double h = r1 - r2, hmax = 0.0, hmin = 1.0e300, hprev = h;
  bool converged = false;
  for (int j = 1; j <= 150; ++j) {
    r1 = r1 * (a + j - 1.0) / (j * (b + j - 1.0)) * x;
    r2 = r2 * (a - b + j) / (j * (1.0 - b + j)) * x;
    h += r1 - r2;
    const double ha = std::fabs(h);
    hmax = std::fmax(hmax, ha);
    hmin = std::fmin(hmin, ha);
    if (std::fabs(h - hprev) < ha * 1.0e-15) {
      converged = true;
      break;
    }
    hprev = h;
  }
  *id = spread_digits(hmax, hmin);
  if (!converged && *id > 5) *id = 5;
  *hu = h;
}

// U by the large-x series; terminating when a or a - b + 1 is an integer <= 0.
void chgul(double a, double b, double x, bool il1, bool il2, double *hu, int *id) {
  const double aa = a - b + 1.0;
  double h = 1.0, r = 1.0;
  if (il1 || il2) {
    const int nm = il2 ? static_cast<int>(std::fabs(aa)) : static_cast<int>(std::fabs(a));
    for (int k = 1; k <= nm; ++k) {
      r = -r * (a + k - 1.0) * (a - b + k) / (k * x);
      h += r;
    }
    *hu = std::pow(x, -a) * h;
    *id = 10;
    return;
  }
  double ra = 1.0, r0 = 0.0;
  for (int k = 1; k <= 25; ++k) {
    r = -r * (a + k - 1.0) * (a - b + k) / (k * x);
    ra = std::fabs(r);
    if ((k > 5 && ra >= r0) || ra < 1.0e-15) break;
    r0 = ra;
    h += r;
  }
  // Digits from the size of the first omitted term; a term of size 1 or
  // more leaves no correct digit.
  *id = ra < 1.0 ? static_cast<int>(std::fabs(std::log10(ra))) : 0;
  *hu = std::pow(x, -a) * h;
}

// psi(a) for the integer-b series.
double chgu_psi(double a) {
  const double xa = std::fabs(a);
  double ps = 0.0;
  if (a == static_cast<double>(static_cast<long long>(a)) && a <= 0.0) return 1.0e300;
  if (a == static_cast<double>(static_cast<long long>(a)) && a > 0.0) {
    const int n = static_cast<int>(a);
    for (int k = 1; k < n; ++k) ps += 1.0 / k;
    ps -= EULER;
  } else if (xa + 0.5 == static_cast<double>(static_cast<long long>(xa + 0.5))) {
    const int n = static_cast<int>(xa - 0.5);
    for (int k = 1; k <= n; ++k) ps += 1.0 / (2.0 * k - 1.0);
    ps = 2.0 * ps - EULER - 1.386294361119891;
  } else {
    double v = xa, s = 0.0;
    if (xa < 10.0) {
      const int n = 10 - static_cast<int>(xa);
      for (int k = 0; k < n; ++k) s += 1.0 / (xa + k);
      v = xa + n;
    }
    const double v2 = 1.0 / (v * v);
    double tail = 0.4432598039215686;
    tail = tail * v2 - 0.08333333333333333;
    tail = tail * v2 + 0.021092796092796094;
    tail = tail * v2 - 0.007575757575757576;
    tail = tail * v2 + 0.004166666666666667;
    tail = tail * v2 - 0.003968253968253968;
    tail = tail * v2 + 0.008333333333333333;
    tail = tail * v2 - 0.08333333333333;
    ps = std::log(v) - 0.5 / v + v2 * tail - s;
  }
  // Reflection for negative a: psi(a) = psi(|a|) - 1/a - pi cot(pi a).
  if (a < 0.0) ps -= M_PI * std::cos(M_PI * a) / std::sin(M_PI * a) + 1.0 / a;
  return ps;
}

// U for b a nonzero integer: the logarithmic series.
int chgubi_(double *pa, double *pb, double *px, double *hu, int *id) {
  const double a = *pa, b = *pb, x = *px;
  *id = -100;
  const int n = static_cast<int>(std::fabs(b - 1.0));
  double rn = 1.0, rn1 = 1.0;
  for (int j = 1; j <= n; ++j) {
    rn *= j;
    if (j == n - 1) rn1 = rn;
  }
  const double ps = chgu_psi(a);
  double a0, a1, a2, ua, ub;
  const double sgn = ((n - 1) % 2 == 0) ? 1.0 : -1.0;
  if (b > 0.0) {
    a0 = a;
    a1 = a - n;
    a2 = a1;
    ua = sgn / rn * rgam(a1);
    ub = rn1 * rgam(a) * kova_pow_i(x, -n);
  } else {
    a0 = a + n;
    a1 = a0;
    a2 = a;
    ua = sgn / rn * rgam(a) * kova_pow_i(x, n);
    ub = rn1 * rgam(a1);
  }
  double hm1 = 0.0, hm2 = 1.0e300, h1 = 1.0, r = 1.0, hprev = h1;
  for (int k = 1; k <= 150; ++k) {
    r = r * (a0 + k - 1.0) * x / ((n + k) * static_cast<double>(k));
    h1 += r;
    const double ha = std::fabs(h1);
    hm1 = std::fmax(hm1, ha);
    hm2 = std::fmin(hm2, ha);
    if (std::fabs(h1 - hprev) < ha * 1.0e-15) break;
    hprev = h1;
    if (k == 150) hm2 = 0.0, hm1 = std::fmax(hm1, 1.0e30);  // not converged
  }
  *id = spread_digits(hm1, hm2);
  h1 *= std::log(x);

  double s0 = 0.0;
  for (int m = 1; m <= n; ++m) s0 += (b >= 0.0) ? -1.0 / m : (1.0 - a) / (m * (a + m - 1.0));
  double h2 = ps + 2.0 * EULER + s0;
  r = 1.0;
  hm1 = 0.0;
  hm2 = 1.0e300;
  for (int k = 1; k <= 150; ++k) {
    double s1 = 0.0, s2 = 0.0;
    if (b > 0.0) {
      for (int m = 1; m <= k; ++m) s1 -= (m + 2.0 * a - 2.0) / (m * (m + a - 1.0));
      for (int m = 1; m <= n; ++m) s2 += 1.0 / (k + m);
    } else {
      for (int m = 1; m <= k + n; ++m) s1 += (1.0 - a) / (m * (m + a - 1.0));
      for (int m = 1; m <= k; ++m) s2 += 1.0 / m;
    }
    r = r * (a0 + k - 1.0) * x / ((n + k) * static_cast<double>(k));
    h2 += r * (2.0 * EULER + ps + s1 - s2);
    const double ha = std::fabs(h2);
    hm1 = std::fmax(hm1, ha);
    hm2 = std::fmin(hm2, ha);
    if (std::fabs((h2 - hprev) / h2) < 1.0e-15) break;
    hprev = h2;
    if (k == 150) hm2 = 0.0, hm1 = std::fmax(hm1, 1.0e30);  // not converged
  }
  const int id1 = spread_digits(hm1, hm2);
  if (id1 < *id) *id = id1;

  double h3 = n == 0 ? 0.0 : 1.0;
  r = 1.0;
  for (int k = 1; k <= n - 1; ++k) {
    r = r * (a2 + k - 1.0) / ((k - n) * static_cast<double>(k)) * x;
    h3 += r;
  }
  const double sa = ua * (h1 + h2), sb = ub * h3;
  *hu = sa + sb;
  if (sa != 0.0) {
    const int i1 = static_cast<int>(std::log10(std::fabs(sa)));
    const int i2 = *hu != 0.0 ? static_cast<int>(std::log10(std::fabs(*hu))) : 0;
    if (sa * sb < 0.0) *id -= std::abs(i1 - i2);
  }
  return 0;
}

// Integral of fn over [0, width] by the 60-point rule on m equal panels, m
// running from m0 to m1 by step until the sum agrees with the previous one
// (`prev`, carried from call to call) to 1e-7 relative; `ok` set when it does.
template <class Fn>
double panel_rule(const Fn &fn, double width, int m0, int m1, int step, double &prev, bool &ok) {
  double h = 0.0;
  for (int m = m0; m <= m1; m += step) {
    h = 0.0;
    const double g = 0.5 * width / m;
    double d = g;
    for (int j = 0; j < m; ++j) {
      double s = 0.0;
      for (int k = 0; k < 30; ++k) s += w[k] * (fn(d + g * t[k]) + fn(d - g * t[k]));
      h += s * g;
      d += 2.0 * g;
    }
    if (std::fabs(1.0 - prev / h) < 1.0e-7) {
      ok = true;
      break;
    }
    prev = h;
  }
  return h;
}

// U by Gauss-Legendre integration of its Laplace integral (a > 0).
int chguit_(double *pa, double *pb, double *px, double *hu, int *id) {
  const double a = *pa, b = *pb, x = *px;
  const double a1 = a - 1.0, b1 = b - a - 1.0, c = 12.0 / x;
  auto f = [&](double s) { return std::exp(-x * s) * std::pow(s, a1) * std::pow(1.0 + s, b1); };
  bool ok1 = false, ok2 = false;
  double prev = 0.0;
  const double h1 = panel_rule(f, c, 10, 100, 5, prev, ok1);
  auto F = [&](double s) {
    const double T = c / (1.0 - s);
    return T * T / c * f(T);
  };
  const double h2 = panel_rule(F, 1.0, 2, 10, 2, prev, ok2);
  const double ga = kova_sf_gamma(a);
  *hu = h1 / ga + h2 / ga;
  // The rule's agreement test failing on either range leaves no claim.
  *id = (ok1 && ok2) ? 7 : 5;
  return 0;
}

}  // namespace

double kova_sf_hyperg_U(double a, double b, double x) {
  if (kova_isnan(a) || kova_isnan(b) || kova_isnan(x)) return kova_nan();
  const double aa = a - b + 1.0;
  const bool il1 = is_int32(a) && a <= 0.0;
  const bool il2 = is_int32(aa) && aa <= 0.0;
  const bool il3 = std::fabs(a * aa) / x <= 2.0;
  const bool bint = is_int32(b);
  const bool bn = bint && b != 0.0;
  const bool bl1 = x <= 5.0 || (x <= 10.0 && a <= 2.0);
  const bool bl2 = x > 5.0 && x <= 12.5 && a >= 1.0 && b >= a + 4.0;
  const bool bl3 = x > 12.5 && a >= 5.0 && b >= a + 5.0;

  // b = 0 with a < 0 not an integer and |a(a + 1)| > 2x: no method below
  // applies; U(a, 0, x) = x U(a + 1, 2, x) does.
  if (b == 0.0 && a < 0.0 && !il1 && !il3) return x * kova_sf_hyperg_U(a + 1.0, 2.0, x);

  double h1 = kova_nan(), h = kova_nan();
  int d1 = -100, d = -100;
  if (!bint) {
    chgus(a, b, x, &h1, &d1);
    if (d1 >= 6) return h1;
    h = h1;
    d = d1;
  }
  if (il1 || il2 || il3) {
    chgul(a, b, x, il1, il2, &h, &d);
    if (d >= 6) return h;
    if (d1 > d) {
      h = h1;
      d = d1;
    }
  }
  double pa = a, pb = b, px = x;
  if (a >= 0.0) {
    if (bn && (bl1 || bl2 || bl3))
      chgubi_(&pa, &pb, &px, &h, &d);
    else
      chguit_(&pa, &pb, &px, &h, &d);
  } else {
    if (b <= a) {
      double qa = aa, qb = 2.0 - b;
      chguit_(&qa, &qb, &px, &h, &d);
      h *= std::pow(x, 1.0 - b);
    } else if (bn && !il1) {
      chgubi_(&pa, &pb, &px, &h, &d);
    }
  }
  if (d < 6) kova_sf_report_inaccurate("chgu");
  return h;
}

double kova_sf_hyperg_2F0(double a, double b, double x) {
  if (x < 0.0) {
    const double y = -1.0 / x;
    return std::pow(y, a) * kova_sf_hyperg_U(a, 1.0 + a - b, y);
  }
  if (x == 0.0) return 1.0;
  kova_error_soft("x must be <= 0", "hyperg_2F0");
  return kova_nan();
}

// ---- 0F1 --------------------------------------------------------------------
// 0F1(; b; x) = Gamma(b) (z/2)^(1-b) I_{b-1}(z) for x = z^2/4 > 0 and
// Gamma(b) (z/2)^(1-b) J_{b-1}(z) for x = -z^2/4 < 0. The power series is
// used where it keeps its accuracy (always for x > 0); for x < 0 and large
// z, where the alternating series cancels, the Bessel function J is computed
// by Miller's backward recurrence or, for z far beyond the order, by
// Hankel's expansion.
namespace {

const int MAX0F1 = 10000;  // most terms of the 0F1 series

// The power series with its loss estimate (1 when cut off).
double hy0f1s(double b, double x, double *loss) {
  double u = 1.0, s = 1.0, umax = 1.0;
  int k = 0;
  for (;;) {
    u = u * x / ((b + k) * (k + 1.0));
    s += u;
    umax = std::fmax(umax, std::fabs(u));
    ++k;
    if (std::fabs(u) <= EPS * std::fabs(s)) break;
    if (k >= MAX0F1 || !kova_isfinite(s)) {
      *loss = 1.0;
      return s;
    }
  }
  *loss = k * EPS + (s != 0.0 ? umax * EPS / std::fabs(s) : 1.0);
  return s;
}

// 0F1(; nu + 1; -z^2/4) = Gamma(nu + 1) (z/2)^-nu J_nu(z), nu > -1, by
// Miller's recurrence normalised with
// (z/2)^nu / Gamma(nu + 1) = J_nu + sum_{k>=1} (nu + 2k) (nu + 1)_{k-1}/k! J_{nu+2k}.
double hy0f1_miller(double nu, double z) {
  const double top = std::fmax(z, nu) + 60.0 + 10.0 * std::cbrt(z);
  int K = static_cast<int>(std::ceil((top - nu) / 2.0));
  if (K < 2) K = 2;
  const int N = 2 * K;
  // ln of the weight c_K; the weights run down as
  // c_{k-1} = c_k (nu + 2k - 2)/(nu + 2k) k/(nu + k - 1).
  const double lck =
      std::log(nu + 2.0 * K) + std::lgamma(nu + K) - std::lgamma(K + 1.0) - std::lgamma(nu + 1.0);
  double fp1 = 0.0, f = 1.0e-200, wk = 1.0;
  double sum = wk * f;  // order nu + N
  int k = K;
  for (int j = N; j > 0; --j) {
    const double fm1 = 2.0 * (nu + j) / z * f - fp1;
    fp1 = f;
    f = fm1;
    if (std::fabs(f) > 1.0e200) {
      f *= 1.0e-200;
      fp1 *= 1.0e-200;
      sum *= 1.0e-200;
    }
    if (((j - 1) & 1) == 0) {  // order nu + j - 1 = nu + 2(k - 1)
      --k;
      if (k == 0) break;
      const double kk = k + 1.0;
      wk = wk * (nu + 2.0 * kk - 2.0) / (nu + 2.0 * kk) * kk / (nu + kk - 1.0);
      sum += wk * f;
    }
  }
  // sum = sum_{k>=1} (c_k / c_K) f_{2k}: the result is
  // f_0 / (c_K sum + f_0) = 1 / (1 + exp(lck) sum / f_0).
  if (f == 0.0) return 0.0;
  const double q = sum / f;
  if (q == 0.0) return 1.0;
  const double tl = lck + std::log(std::fabs(q));
  const double sg = q > 0.0 ? 1.0 : -1.0;
  if (tl > 700.0) return sg * std::exp(-tl);
  return 1.0 / (1.0 + sg * std::exp(tl));
}

// J_nu(z) by Hankel's asymptotic expansion; *ok false when its terms do
// not fall below the rounding level.
double bessel_j_hankel(double nu, double z, bool *ok) {
  const double mu = 4.0 * nu * nu;
  double term = 1.0, p = 1.0, q = 0.0;
  *ok = false;
  double prev = 1.0;
  for (int k = 1; k <= 200; ++k) {
    const double odd = 2.0 * k - 1.0;
    term = term * (mu - odd * odd) / (k * 8.0 * z);
    const double at = std::fabs(term);
    if (at <= EPS * (std::fabs(p) + std::fabs(q))) {
      *ok = true;
      break;
    }
    if (k > 2 && at > prev) break;
    prev = at;
    switch (k % 4) {
      case 1:
        q += term;
        break;
      case 2:
        p -= term;
        break;
      case 3:
        q -= term;
        break;
      default:
        p += term;
        break;
    }
  }
  const double chi = z - (0.5 * nu + 0.25) * M_PI;
  return std::sqrt(2.0 / (M_PI * z)) * (p * std::cos(chi) - q * std::sin(chi));
}

// 0F1(; b; x) for x < 0, b > 0, where the series has lost accuracy.
double hy0f1_neg(double b, double x) {
  const double z = 2.0 * std::sqrt(-x);
  const double nu = b - 1.0;
  // Hankel's expansion where its terms fall fast, and where the recurrence
  // would run too long.
  if ((z > 30.0 && z > nu * nu) || std::fmax(z, nu) > 4.0e6) {
    bool ok;
    const double j = bessel_j_hankel(nu, z, &ok);
    if (ok || std::fmax(z, nu) > 4.0e6) {
      if (!ok) mtherr("hyp0f1", KOVA_SF_PLOSS);
      int sg;
      double lg;
      kova_sf_log_gamma_sgn(b, &lg, &sg);
      const double mag = std::exp(lg - nu * std::log(0.5 * z));
      return sg * mag * j;
    }
  }
  return hy0f1_miller(nu, z);
}

}  // namespace

double kova_sf_hyperg_0F1(double b, double x) {
  if (kova_isnan(b) || kova_isnan(x)) return kova_nan();
  if (x == 0.0) return 1.0;
  if (b <= 0.0 && b == std::floor(b)) {
    mtherr("hyp0f1", KOVA_SF_SING);
    return MAX;
  }
  double loss;
  const double y = hy0f1s(b, x, &loss);
  if (x > 0.0 || loss < ETHRESH) {
    if (!kova_isfinite(y)) {
      mtherr("hyp0f1", KOVA_SF_OVERFLOW);
      return y > 0.0 ? MAX : -MAX;
    }
    if (loss > ETHRESH) mtherr("hyp0f1", KOVA_SF_PLOSS);
    return y;
  }
  if (b > 0.0) return hy0f1_neg(b, x);
  // b < 0: recurrence downwards in b from two values with b > 0,
  // F(b - 1) = F(b) + x F(b + 1) / (b (b - 1)).
  if (-b > 1.0e6) {
    // The recurrence would run too long: keep the series, reported.
    mtherr("hyp0f1", KOVA_SF_PLOSS);
    return y;
  }
  const int n = static_cast<int>(std::ceil(-b));
  double beta = b + n;
  double f1 = hy0f1_neg(beta + 1.0, x);
  double f0 = hy0f1_neg(beta, x);
  for (int i = 0; i < n; ++i) {
    const double fm = f0 + x * f1 / (beta * (beta - 1.0));
    f1 = f0;
    f0 = fm;
    beta -= 1.0;
  }
  return f0;
}
