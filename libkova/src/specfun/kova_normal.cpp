// Normal distribution: Cody's rational approximations for Phi, Newton's
// method for the quantile, a non-iterative inverse for simulation and
// Drezner's quadrature for the bivariate law.
#include "kova/kova_normal.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kova/kova_object.h"
#include "specfun/kova_sf_tables.h"

// Coefficients are stored in ascending powers, constant term first, as poly reads them. This pair
// serves the central range, where kova_inv_cdfnor passes a length of 7, so the trailing 0.0 in
// both arrays is padding that is not read.
const double InvNormal2P1[8] = {
    16.030495584406623, -90.78495926296033, 186.44914861620987, -169.0014273464238,
    65.45466284794487,  -8.642130115872478, 0.176058782139059,  0.0};
const double InvNormal2Q1[8] = {14.780647071513831,
                                -91.37416702426032,
                                210.1579048620532,
                                -222.10254121855132,
                                107.60453916055124,
                                -20.601073032826545,
                                1.0,
                                0.0};
const double InvNormal2P2[8] = {-0.015238926344072612, 0.3444556924136125,  -2.9344398672542478,
                                11.763505705217828,    -22.655292823101103, 19.12133439658033,
                                -5.478927619598319,    0.237516689024448};
const double InvNormal2Q2[8] = {
    -0.010846516960205995, 0.2610628885843079, -2.406831810439376, 10.695129973387015,
    -23.71671552159658,    24.640158943917285, -10.01437634978307, 1.0};
const double InvNormal2P3[12] = {5.6451977709864484e-05, 0.005350414748789302,  0.12969550099727353,
                                 1.0426158549298266,     2.830267790175449,     2.6255672879448073,
                                 2.078974263017492,      0.7271880623155681,    0.066816807711805,
                                 -0.01779100457511176,   0.0022419563223346345, 0.0};
const double InvNormal2Q3[9] = {5.645169986276065e-05, 0.005350558706793065, 0.12986615416911648,
                                1.0542932232626492,    3.0379331173522206,   3.763116853640503,
                                3.878285827704201,     2.0372431817412178,   1.0};

namespace {

// Serves two tests: the size of |x| below which cumnor drops x*x, and the tolerance on p + q = 1
// in kova_cdf_nor.
constexpr double EPS = 2.220446049250313e-16;    // 2^-52
constexpr double UFL = 2.2250738585072014e-308;  // 2^-1022
constexpr double INV_SQRT_2PI = 0.3989422804014327;

// Split point trunc(1.6*v)/1.6 of exp(-v^2/2) = exp(-g^2/2) exp(-(v-g)(v+g)/2).
// The product is clamped first so that the split stays finite for any v
// (infinite v then gives 0 * 0 rather than an undefined product).
inline double split_point(double v) {
  double s = v * kova_tab::cumnor_sixten[0];
  if (s > 2147483647.0) s = 2147483647.0;
  if (s < -2147483647.0) s = -2147483647.0;
  return std::trunc(s) / kova_tab::cumnor_sixten[0];
}

}  // namespace

// Writes the lower tail to *cum and the upper tail to *ccum. Outside the central range the smaller
// tail is computed directly and the other is taken as its complement, so a tiny probability keeps
// its relative precision instead of being lost in 1 - value. A NaN argument makes both outputs
// NaN.
void cumnor(const double *arg, double *cum, double *ccum) {
  using namespace kova_tab;
  const double *a = cumnor_a, *b = cumnor_b, *c = cumnor_c, *d = cumnor_d, *p = cumnor_p,
               *q = cumnor_q;
  const double x = *arg;
  if (std::isnan(x)) {
    *cum = x;
    *ccum = x;
    return;
  }
  const double y = std::fabs(x);
  if (y <= cumnor_thrsh[0]) {
    // For |x| this small the square cannot affect the result and could underflow, so zero stands
    // in and the ratio reduces to a[3]/b[3].
    const double xsq = (y > 0.5 * EPS) ? x * x : 0.0;
    double xnum = a[4] * xsq, xden = xsq;
    for (int i = 0; i < 3; i++) {
      xnum = (xnum + a[i]) * xsq;
      xden = (xden + b[i]) * xsq;
    }
    const double r = x * (xnum + a[3]) / (xden + b[3]);
    *cum = 0.5 + r;
    *ccum = 0.5 - r;
  } else {
    // From here r is the upper tail at |x|, which by symmetry equals the lower tail at -|x|. It is
    // stored as for a negative x, and the two outputs are exchanged at the end when x is positive.
    double r;
    if (y <= cumnor_root32[0]) {
      double xnum = c[8] * y, xden = y;
      for (int i = 0; i < 7; i++) {
        xnum = (xnum + c[i]) * y;
        xden = (xden + d[i]) * y;
      }
      r = (xnum + c[7]) / (xden + d[7]);
      const double g = split_point(y);
      const double del = (y - g) * (y + g);
      r = std::exp(-g * g * 0.5) * std::exp(-del * 0.5) * r;
    } else {
      // Far tail, expanded in 1/x^2. For infinite x this is 0 and the division by y brings r to 0,
      // giving exactly 0 and 1 as the two probabilities.
      const double xsq = 1.0 / (x * x);
      double xnum = p[5] * xsq, xden = xsq;
      for (int i = 0; i < 4; i++) {
        xnum = (xnum + p[i]) * xsq;
        xden = (xden + q[i]) * xsq;
      }
      r = xsq * (xnum + p[4]) / (xden + q[4]);
      r = (cumnor_sqrpi[0] - r) / y;
      // Passing the signed x is harmless: split_point is odd, so g*g and (x - g)*(x + g) are the
      // same for x and -x.
      const double g = split_point(x);
      const double del = (x - g) * (x + g);
      r = std::exp(-g * g * 0.5) * std::exp(-del * 0.5) * r;
    }
    *cum = r;
    *ccum = 1.0 - r;
    if (x > 0.0) {
      *ccum = r;
      *cum = 1.0 - r;
    }
  }
  // Results below the smallest normal double are flushed to zero, so callers do not receive
  // subnormal tails.
  if (*cum < UFL) *cum = 0.0;
  if (*ccum < UFL) *ccum = 0.0;
}

namespace {

// Odeh-Evans start of the quantile, for 0 < p < 1.
double stvaln(double p) {
  using namespace kova_tab;
  double sign, z;
  if (p <= 0.5) {
    sign = -1.0;
    z = p;
  } else {
    sign = 1.0;
    z = 1.0 - p;
  }
  const double y = std::sqrt(-2.0 * std::log(z));
  double num = stvaln_xnum[4], den = stvaln_xden[4];
  for (int i = 3; i >= 0; i--) {
    num = num * y + stvaln_xnum[i];
    den = den * y + stvaln_xden[i];
  }
  return sign * (y + num / den);
}

}  // namespace

// Newton's method on cumnor, run on the smaller of *p and *q so that an upper tail too small to
// show in p is still resolved through q. The root found is then negative or zero, and its sign is
// flipped when q was the smaller one.
double dinvnr(const double *p, const double *q) {
  using namespace kova_tab;
  const int maxit = static_cast<int>(dinvnr_maxit[0]);
  const double eps = dinvnr_eps[0], r2pi = dinvnr_r2pi[0];
  const bool qporq = *p <= *q;
  const double pp = qporq ? *p : *q;
  const double strtx = stvaln(pp);
  double xcur = strtx;
  for (int i = 0; i < maxit; i++) {
    double cum, ccum;
    cumnor(&xcur, &cum, &ccum);
    // The Newton step is the error in probability divided by the normal density at xcur.
    const double dx = (cum - pp) / (r2pi * std::exp(-0.5 * xcur * xcur));
    xcur -= dx;
    // Relative step test written as a product so that the median (xcur = 0,
    // dx = 0) converges instead of testing 0/0.
    if (std::fabs(dx) < eps * std::fabs(xcur) || dx == 0.0) return qporq ? xcur : -xcur;
  }
  // Without convergence the starting approximation is returned, not the last iterate, and no error
  // is signalled.
  return qporq ? strtx : -strtx;
}

// Solves p = Phi((x - mean)/sd) for the quantity chosen by *which: 1 gives p and q, 2 gives x, 3
// the mean, 4 the sd. A negative *status is minus the position of the rejected argument, with the
// violated limit in *bound; 3 means p and q do not sum to 1. On such a return the requested output
// is left unwritten, and on success *bound is left untouched.
void kova_cdf_nor(int *which, double *p, double *q, double *x, double *mean, double *sd,
                  int *status, double *bound) {
  if (*which < 1) {
    *status = -1;
    *bound = 1.0;
    return;
  }
  if (*which > 4) {
    *status = -1;
    *bound = 4.0;
    return;
  }
  *status = 0;
  // With *which = 1, p and q are outputs and may hold anything on entry, so they are not checked.
  // The sd is likewise exempt when it is the unknown.
  if (*which != 1) {
    if (*p <= 0.0) {
      *status = -2;
      *bound = 0.0;
      return;
    }
    if (*p > 1.0) {
      *status = -2;
      *bound = 1.0;
      return;
    }
    if (*q <= 0.0) {
      *status = -3;
      *bound = 0.0;
      return;
    }
    if (*q > 1.0) {
      *status = -3;
      *bound = 1.0;
      return;
    }
    const double pq = *p + *q;
    if (std::fabs(pq - 0.5 - 0.5) > 3.0 * EPS) {
      *status = 3;
      *bound = (pq < 0.0) ? 0.0 : 1.0;
      return;
    }
  }
  if (*which != 4 && *sd <= 0.0) {
    *status = -6;
    *bound = 0.0;
    return;
  }
  if (*which == 1) {
    const double z = (*x - *mean) / *sd;
    cumnor(&z, p, q);
    return;
  }
  // The remaining modes share the standard quantile z and rearrange x = mean + sd*z. With p =
  // 0.975, q = 0.025, mean 10 and sd 2, z is about 1.96 and x about 13.92.
  const double z = dinvnr(p, q);
  if (*which == 2)
    *x = *sd * z + *mean;
  else if (*which == 3)
    *mean = *x - *sd * z;
  else
    *sd = (*x - *mean) / z;
}

double cdf_nor(double x) {
  double cum, ccum;
  cumnor(&x, &cum, &ccum);
  return cum;
}

double kova_cdfnor(double x) { return cdf_nor(x); }

double kova_normal_density(double x) { return std::exp(-0.5 * x * x) * INV_SQRT_2PI; }

namespace {

// Horner evaluation of c[0] + c[1]*x + ... + c[n-1]*x^(n-1); n must be at least 1.
inline double poly(const double *c, int n, double x) {
  double r = c[n - 1];
  for (int i = n - 2; i >= 0; i--) r = r * x + c[i];
  return r;
}

}  // namespace

// Computes sqrt(2) * erfinv(2u - 1) from one of three rational approximations chosen by w = |2u -
// 1|. The cuts at 0.75 and 0.9375 correspond to u in [0.125, 0.875] and [0.03125, 0.96875]. A NaN
// u fails each comparison and comes out as NaN through the tail branch.
double kova_inv_cdfnor(double u) {
  if (u == 0.0) return -std::numeric_limits<double>::infinity();
  if (u == 1.0) return std::numeric_limits<double>::infinity();
  if (u < 0.0 || u > 1.0) {
    // Probabilities outside [0, 1] have no quantile: NaN, reported through
    // the library's message switch, and the caller decides.
    kova_error_soft("u is out of range", "kova_inv_cdfnor");
    return std::numeric_limits<double>::quiet_NaN();
  }
  const double t = 2.0 * u - 1.0;
  const double w = std::fabs(t);
  double r;
  if (w <= 0.75) {
    // The offset is 0.75 squared, so e runs from -0.5625 up to 0 at the edge of the range. The
    // next branch does the same with 0.9375 squared.
    const double e = w * w - 0.5625;
    r = w * poly(InvNormal2P1, 7, e) / poly(InvNormal2Q1, 7, e);
  } else if (w <= 0.9375) {
    const double e = w * w - 0.87890625;
    r = w * poly(InvNormal2P2, 8, e) / poly(InvNormal2Q2, 8, e);
  } else {
    // For small u, 1 - w equals 2u mathematically but not in floating point: with u = 1e-20, w
    // rounds to 1 and 1 - w would be 0, while 2u keeps the value and gives eta of about 0.148.
    const double z = (u > 0.1) ? 1.0 - w : 2.0 * u;
    const double eta = 1.0 / std::sqrt(-std::log(z));
    r = poly(InvNormal2P3, 11, eta) / (eta * poly(InvNormal2Q3, 9, eta));
  }
  r *= 1.4142135623730951;
  return t < 0.0 ? -r : r;
}

namespace {

double phi(double x) {
  double cum, ccum;
  cumnor(&x, &cum, &ccum);
  return cum;
}

// Gauss-Legendre rule of 2 * half points on [-1, 1]: the nodes of one
// half (the others are their negatives) and their weights, by Newton's
// method on the Legendre polynomial.
struct HalfRule {
  // Must not exceed 10, the size of the arrays below.
  int half;
  double x[10], w[10];
};

HalfRule make_half_rule(int half) {
  HalfRule rule{half, {}, {}};
  const int n = 2 * half;
  for (int i = 0; i < half; i++) {
    // Starting guess for the i-th largest root. For six points and i = 0 it is cos(0.75 pi / 6.5),
    // about 0.935, against the root 0.9325. Only positive roots are sought.
    double z = std::cos(M_PI * (i + 0.75) / (n + 0.5)), dp = 0.0;
    for (int it = 0; it < 100; it++) {
      double p1 = 1.0, p2 = 0.0;
      for (int j = 1; j <= n; j++) {
        // The three-term recurrence leaves the degree n polynomial at z in p1 and the degree n - 1
        // one in p2, which together give the derivative dp.
        const double p3 = p2;
        p2 = p1;
        p1 = ((2.0 * j - 1.0) * z * p2 - (j - 1.0) * p3) / j;
      }
      dp = n * (z * p1 - p2) / (z * z - 1.0);
      const double step = p1 / dp;
      z -= step;
      if (std::fabs(step) < 1e-16) break;
    }
    rule.x[i] = z;
    rule.w[i] = 2.0 / ((1.0 - z * z) * dp * dp);
  }
  return rule;
}

// P(X > h, Y > k) for standard normals of correlation r, |r| < 1, in double
// precision: Gauss-Legendre quadrature of Plackett's integral in asin r for
// moderate correlations, and of the series correction of the degenerate
// limit for |r| >= 0.925 (Drezner-Wesolowsky, with Genz's refinements).
double upper_orthant(double h, double k, double r) {
  // Built once, on the first call, and reused: rules of 6, 12 and 20 points, with more points as
  // |r| grows.
  static const HalfRule rules[3] = {make_half_rule(3), make_half_rule(6), make_half_rule(10)};
  const HalfRule &g = std::fabs(r) < 0.3 ? rules[0] : (std::fabs(r) < 0.75 ? rules[1] : rules[2]);
  const double two_pi = 2.0 * M_PI;
  double hk = h * k, bvn = 0.0;
  if (std::fabs(r) < 0.925) {
    const double hs = (h * h + k * k) / 2.0, asr = std::asin(r);
    for (int i = 0; i < g.half; i++)
      for (double sign : {-1.0, 1.0}) {
        // Maps the node from [-1, 1] to an angle between 0 and asin r. The integral adds the
        // effect of correlation to the independent case phi(-h) * phi(-k), so r = 0 returns just
        // that product.
        const double sn = std::sin(asr * (1.0 + sign * g.x[i]) / 2.0);
        bvn += g.w[i] * std::exp((sn * hk - hs) / (1.0 - sn * sn));
      }
    return bvn * asr / (2.0 * two_pi) + phi(-h) * phi(-k);
  }
  // Reflecting Y turns a negative correlation into a positive one, so the code below treats only
  // the limit r = 1. The end of the function undoes this.
  if (r < 0.0) {
    k = -k;
    hk = -hk;
  }
  // The factored form avoids the rounding of r*r when |r| is close to 1. It must stay positive,
  // since it is a divisor below; kova_cdf2nor ensures that.
  const double as = (1.0 - r) * (1.0 + r);
  double a = std::sqrt(as);
  const double bs = (h - k) * (h - k), c = (4.0 - hk) / 8.0, d = (12.0 - hk) / 16.0;
  bvn = a * std::exp(-(bs / as + hk) / 2.0) *
        (1.0 - c * (bs - as) * (1.0 - d * bs / 5.0) / 3.0 + c * d * as * as / 5.0);
  // Skipping loses nothing: at hk <= -160, b is at least sqrt(640), about 25.3, and a is at most
  // 0.38, so phi(-b / a) is 0. Without the test, exp(-hk / 2) could overflow and infinity times 0
  // would give NaN.
  if (hk > -160.0) {
    const double b = std::sqrt(bs);
    bvn -= std::exp(-hk / 2.0) * std::sqrt(two_pi) * phi(-b / a) * b *
           (1.0 - c * bs * (1.0 - d * bs / 5.0) / 3.0);
  }
  a /= 2.0;
  for (int i = 0; i < g.half; i++)
    for (double sign : {-1.0, 1.0}) {
      const double xs = (a * (sign * g.x[i] + 1.0)) * (a * (sign * g.x[i] + 1.0));
      // Here asr is the exponent, not an arcsine. The bracket below subtracts the series already
      // integrated in closed form above, leaving a small remainder for the quadrature; exponents
      // below -100 are negligible.
      const double rs = std::sqrt(1.0 - xs), asr = -(bs / xs + hk) / 2.0;
      if (asr > -100.0)
        bvn += a * g.w[i] * std::exp(asr) *
               (std::exp(-hk * xs / (2.0 * (1.0 + rs) * (1.0 + rs))) / rs -
                (1.0 + c * xs * (1.0 + d * xs)));
    }
  bvn = -bvn / two_pi;
  if (r > 0.0) return bvn + phi(-std::max(h, k));
  bvn = -bvn;
  // For negative r the result is P(X > h) - P(X > max(h, k)) minus the correction, with k already
  // reflected. The two equivalent differences are chosen by the sign of h to subtract small tails
  // rather than values near 1.
  if (k > h) bvn += h < 0.0 ? phi(k) - phi(h) : phi(-h) - phi(-k);
  return bvn;
}

}  // namespace

// P(X <= a, Y <= b). Negating both variables keeps their correlation, so this equals the upper
// orthant at (-a, -b).
double kova_cdf2nor(double a, double b, double rho) {
  // A NaN argument has no probability.
  if (std::isnan(a) || std::isnan(b) || std::isnan(rho))
    return std::numeric_limits<double>::quiet_NaN();
  // Within 1e-7 of 1, or above it, Y is taken as equal to X, so the smaller limit decides.
  if (rho + 1e-7 >= 1.0) return phi(a < b ? a : b);
  // Here Y is taken as -X, leaving P(-b <= X <= a), which is empty unless a > -b. For a = b = 1 it
  // is 0.8413 - 0.1587, about 0.683.
  if (rho - 1e-7 <= -1.0) return (a > -b) ? phi(a) - phi(-b) : 0.0;
  return upper_orthant(-a, -b, rho);
}
