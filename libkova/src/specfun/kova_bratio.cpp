// Regularised incomplete beta ratio I_x(a,b) and its complement: a region
// selection over (a, b, x) dispatching to power series, a continued fraction,
// asymptotic expansions and shifts of the parameters.
#include <cfloat>
#include <cmath>

#include "kova/kova_specfun.h"
#include "specfun/kova_cdf_kernels.h"

namespace {

constexpr double EULER = 0.577215664901533;
constexpr double RT2PIN = 0.398942280401433;
// Cap on the terms of the series and continued fraction: they converge long
// before for any finite argument; the cap only stops a computation gone wrong.
constexpr int MAXTERMS = 1000000;

// exp(mu + x) without spurious overflow or underflow of one factor.
double esum(double mu, double x) {
  if (x > 0.0) {
    if (mu <= 0.0 && mu + x >= 0.0) return std::exp(mu + x);
  } else {
    if (mu >= 0.0 && mu + x <= 0.0) return std::exp(mu + x);
  }
  return std::exp(mu) * std::exp(x);
}

// 1/Gamma(a + b) * (a + b) related factor: 1 + gam1(apb) if apb <= 1, else
// (1 + gam1(apb - 1))/apb, i.e. 1/Gamma(apb) / apb... used as the divisor t.
double gam_apb(double apb, double a0b0m1) {
  // Both branches give 1/Gamma(1 + apb), since gam1(v) is 1/Gamma(1 + v) - 1 and Gamma(1 + apb) =
  // apb Gamma(apb). The split keeps gam1's argument small. The second parameter must equal apb - 1
  // and is read only in the second branch.
  if (apb <= 1.0) {
    double v = apb;
    return 1.0 + gam1(&v);
  }
  double v = a0b0m1;
  return (1.0 + gam1(&v)) / apb;
}

// The small-a, middle-b case a0 < 1 < b0 < 8 of the beta prefactors: b0 is
// lowered by whole steps into (0, 1], `u` takes gamln1(a0) less the log of the
// ratios dropped on the way, and the result is split in `num` = 1 + gam1(b0)
// and the divisor `t` so that callers keep their own order of operations.
struct LoweredB {
  double u, num, t;
};

LoweredB lower_b(double a0, double b0) {
  double aa = a0;
  double u = gamln1(&aa);
  // With b0 = 3.5, n is 2: the loop collects 2.5/(a0 + 2.5) and 1.5/(a0 + 1.5), leaving b0 at 1.5.
  // The last subtraction below gives 0.5 and adds no ratio, because num / t already accounts for
  // that step. A whole b0 such as 3 ends at 0.
  const int n = static_cast<int>(b0 - 1.0);
  if (n >= 1) {
    double c = 1.0;
    for (int i = 0; i < n; i++) {
      b0 -= 1.0;
      c *= b0 / (a0 + b0);
    }
    u = std::log(c) + u;
  }
  b0 -= 1.0;
  const double apb = a0 + b0;
  const double t = gam_apb(apb, a0 + b0 - 1.0);
  double bb = b0;
  return {u, 1.0 + gam1(&bb), t};
}

// e^mu x^a y^b / B(a, b).
double beta_prefactor(double mu, double a, double b, double x, double y) {
  // Returning here keeps log(0) out of the code below.
  if (x == 0.0 || y == 0.0) return 0.0;
  const double a0 = std::fmin(a, b);
  if (a0 < 8.0) {
    double lnx, lny;
    // The logarithm of the argument nearer 1 is taken from its small complement. For x = 1e-20, y
    // rounds to 1 and log(y) would be 0, losing the -1e-20 that a large b can make significant.
    if (x <= 0.375) {
      lnx = std::log(x);
      lny = log1p_rational(-x);
    } else if (y <= 0.375) {
      lnx = log1p_rational(-y);
      lny = std::log(y);
    } else {
      lnx = std::log(x);
      lny = std::log(y);
    }
    double z = a * lnx + b * lny;
    if (a0 >= 1.0) {
      double aa = a, bb = b;
      z -= betaln(&aa, &bb);
      return esum(mu, z);
    }
    double b0 = std::fmax(a, b);
    if (b0 >= 8.0) {
      double aa = a0, bb = b0;
      const double u = gamln1(&aa) + algdiv(&aa, &bb);
      // The leading a0 comes from 1/Gamma(a0) = a0/Gamma(1 + a0); gamln1 supplies the logarithm of
      // Gamma(1 + a0), which stays finite as a0 goes to 0.
      return a0 * esum(mu, z - u);
    }
    if (b0 > 1.0) {
      const LoweredB lb = lower_b(a0, b0);
      z -= lb.u;
      return a0 * esum(mu, z) * lb.num / lb.t;
    }
    const double ans = esum(mu, z);
    if (ans == 0.0) return 0.0;
    const double apb = a + b;
    const double zz = gam_apb(apb, a + b - 1.0);
    double aa = a, bb = b;
    const double c = (1.0 + gam1(&aa)) * (1.0 + gam1(&bb)) / zz;
    // Here 1/B(a, b) is written as ab/(a + b) times Gamma(1 + a + b)/(Gamma(1 + a) Gamma(1 + b)).
    // The last ratio is c, and a0/(1 + a0/b0) is ab/(a + b).
    return ans * (a0 * c) / (1.0 + a0 / b0);
  }
  // Both parameters are at least 8 from here on. x0 = a/(a + b) and y0 = b/(a + b) are built from
  // h <= 1, and lambda measures how far x lies below x0. The two lambda formulas agree when x + y
  // = 1.
  double h, x0, y0, lambda;
  if (a <= b) {
    h = a / b;
    x0 = h / (1.0 + h);
    y0 = 1.0 / (1.0 + h);
    lambda = a - (a + b) * x;
  } else {
    h = b / a;
    x0 = 1.0 / (1.0 + h);
    y0 = h / (1.0 + h);
    lambda = (a + b) * y - b;
  }
  double e = -lambda / a;
  // u is e - ln(1 + e), where 1 + e = x/x0. For small e the two parts nearly cancel, so
  // x_minus_log1p replaces the plain subtraction; v does the same for y/y0.
  const double u = (std::fabs(e) > 0.6) ? e - std::log(x / x0) : x_minus_log1p(e);
  e = lambda / b;
  const double v = (std::fabs(e) > 0.6) ? e - std::log(y / y0) : x_minus_log1p(e);
  const double z = esum(mu, -(a * u + b * v));
  return RT2PIN * std::sqrt(b * x0) * z * std::exp(-stirling_del_sum(a, b));
}

// Series for b < min(eps, eps a): gives I_x(a,b).
double beta_tiny_b_series(double a, double b, double x, double eps) {
  double f;
  // For a at or below 1e-3 eps, x^a is taken as 1. Otherwise a power too small for exp ends the
  // calculation with 0.
  if (a > 1e-3 * eps) {
    const double t = a * std::log(x);
    if (t < exp_arg_limit(1)) return 0.0;
    f = std::exp(t);
  } else {
    f = 1.0;
  }
  f = (b / a) * f;
  // The sum is later multiplied by a, so a term may be as large as eps / a before it matters.
  const double tol = eps / a;
  double an = a + 1.0, t = x, s = t / an, c;
  int k = 0;
  do {
    an += 1.0;
    t = x * t;
    c = t / an;
    s += c;
  } while (std::fabs(c) > tol && ++k < MAXTERMS);
  return f * (1.0 + a * s);
}

// Series for a < min(eps, eps b), b x <= 1, x <= 0.5: gives 1 - I_x(a,b).
double beta_tiny_a_series(double a, double b, double x, double eps) {
  const double bx = b * x;
  double t = x - bx, c;
  // For large b, ln b stands in for psi(b) and merges with ln x into log(bx). With eps = 1e-15 the
  // change comes at b = 2e13.
  if (b * eps <= 0.02)
    c = std::log(x) + kova_sf_psi(b) + EULER + t;
  else
    c = std::log(bx) + EULER + t;
  const double tol = 5.0 * eps * std::fabs(c);
  double j = 1.0, s = 0.0, aj;
  int k = 0;
  do {
    j += 1.0;
    t *= (x - bx / j);
    aj = t / j;
    s += aj;
  } while (std::fabs(aj) > tol && ++k < MAXTERMS);
  return -a * (c + s);
}

// Continued fraction for a, b > 1, lambda = (a+b) y - b.
double beta_cont_frac(double a, double b, double x, double y, double lambda, double eps) {
  const double f = beta_prefactor(0.0, a, b, x, y);
  // A vanished prefactor makes the result 0 whatever the fraction's value, so the iteration is
  // skipped.
  if (f == 0.0) return 0.0;
  const double c = 1.0 + lambda, c0 = b / a, c1 = 1.0 + 1.0 / a, yp1 = y + 1.0;
  // an/bn and anp1/bnp1 are the last two convergents, and r is the newest one. lambda must not be
  // negative: that keeps c at 1 or more, so the starting r = c1 / c is well defined.
  double n = 0.0, p = 1.0, s = a + 1.0, an = 0.0, bn = 1.0, anp1 = 1.0, bnp1 = c / c1, r = c1 / c,
         r0;
  int k = 0;
  for (;;) {
    n += 1.0;
    double t = n / a;
    const double w = n * (b - n) * x;
    double e = a / s;
    const double alpha = (p * (p + c0) * e * e) * (w * x);
    e = (1.0 + t) / (c1 + t + t);
    const double beta = n + w / s + e * (c + n * yp1);
    p = 1.0 + t;
    s += 2.0;
    t = alpha * an + beta * anp1;
    an = anp1;
    anp1 = t;
    t = alpha * bn + beta * bnp1;
    bn = bnp1;
    bnp1 = t;
    r0 = r;
    r = anp1 / bnp1;
    if (std::fabs(r - r0) <= eps * r || ++k >= MAXTERMS) break;
    // Dividing both convergents by bnp1 leaves their ratios unchanged and stops the recurrence
    // terms from growing without bound.
    an /= bnp1;
    bn /= bnp1;
    anp1 = r;
    bnp1 = 1.0;
  }
  return f * r;
}

// Asymptotic expansion for large a and b, lambda = (a+b) y - b >= 0.
double basym(double a, double b, double lambda, double eps) {
  constexpr double e0 = 1.12837916709551, e1 = 0.353553390593274;
  // Index 0 is unused. The last pass has n = 20 and writes entry n + 1 = 21, so 22 entries are the
  // minimum for the loop limit below.
  double a0[22], b0[22], c[22], d[22];
  double h, r0, r1, w0;
  if (a < b) {
    h = a / b;
    r0 = 1.0 / (1.0 + h);
    r1 = (b - a) / b;
    w0 = 1.0 / std::sqrt(a * (1.0 + h));
  } else {
    h = b / a;
    r0 = 1.0 / (1.0 + h);
    r1 = (b - a) / a;
    w0 = 1.0 / std::sqrt(b * (1.0 + h));
  }
  // Each x - ln(1 + x) is nonnegative, so f >= 0 and its square root below is valid. lambda must
  // stay below a, which holds when x > 0.
  const double f = a * x_minus_log1p(-lambda / a) + b * x_minus_log1p(lambda / b);
  const double t = std::exp(-f);
  if (t == 0.0) return 0.0;
  const double z0 = std::sqrt(f);
  const double z = 0.5 * (z0 / e1);
  const double z2 = f + f;
  a0[1] = (2.0 / 3.0) * r1;
  c[1] = -0.5 * a0[1];
  d[1] = -c[1];
  int ind1 = 1;
  double zz0 = z0;
  double j0 = (0.5 / e0) * erfc1(&ind1, &zz0);
  double j1 = e1;
  double sum = j0 + d[1] * w0 * j1;
  double s = 1.0, h2 = h * h, hn = 1.0, w = w0, znm1 = z, zn = z2;
  // Each pass adds an even and an odd term, so the coefficients a0[n] and a0[n + 1] must be set
  // before the inner loop uses them.
  for (int n = 2; n <= 20; n += 2) {
    hn = h2 * hn;
    a0[n] = 2.0 * r0 * (1.0 + h * hn) / (n + 2.0);
    s += hn;
    a0[n + 1] = 2.0 * r1 * s / (n + 3.0);
    for (int i = n; i <= n + 1; i++) {
      const double r = -0.5 * (i + 1.0);
      b0[1] = r * a0[1];
      for (int m = 2; m <= i; m++) {
        double bsum = 0.0;
        // Recurrence for the coefficients of a power series raised to a power that depends on i,
        // so b0 is rebuilt from its first entry for each i.
        for (int jj = 1; jj <= m - 1; jj++) bsum += (jj * r - (m - jj)) * a0[jj] * b0[m - jj];
        b0[m] = r * a0[m] + bsum / m;
      }
      c[i] = b0[i] / (i + 1.0);
      double dsum = 0.0;
      for (int jj = 1; jj <= i - 1; jj++) dsum += d[i - jj] * c[jj];
      // d holds the coefficients of the reciprocal of the series 1 + c[1] + c[2] + ..., so each
      // d[i] needs all the earlier ones.
      d[i] = -(dsum + c[i]);
    }
    // j0 serves the even terms and j1 the odd ones, each stepped from its value two orders back.
    // znm1 and zn must be advanced only after both are updated.
    j0 = e1 * znm1 + (n - 1.0) * j0;
    j1 = e1 * zn + n * j1;
    znm1 = z2 * znm1;
    zn = z2 * zn;
    w = w0 * w;
    const double t0 = d[n] * w * j0;
    w = w0 * w;
    const double t1 = d[n + 1] * w * j1;
    sum += (t0 + t1);
    if (std::fabs(t0) + std::fabs(t1) <= eps * sum) break;
  }
  return e0 * t * std::exp(-stirling_del_sum(a, b)) * sum;
}

}  // namespace

// Power series in x for I_x(a,b): f becomes x^a / (a B(a,b)), computed by the form that suits the
// sizes of a and b, and is then multiplied by 1 + a * sum. It does not need y.
double bpser(double *ap, double *bp, double *xp, double *epsp) {
  const double a = *ap, b = *bp, x = *xp, eps = *epsp;
  if (x == 0.0) return 0.0;
  double a0 = std::fmin(a, b), b0 = std::fmax(a, b), f;
  if (a0 >= 1.0) {
    double aa = a, bb = b;
    f = std::exp(a * std::log(x) - betaln(&aa, &bb)) / a;
  } else if (b0 >= 8.0) {
    double aa = a0, bb = b0;
    const double u = gamln1(&aa) + algdiv(&aa, &bb);
    // 1/B(a,b) contributes a factor a0 and the series divides by a; a0 / a is exactly 1 when a is
    // the smaller parameter.
    f = a0 / a * std::exp(a * std::log(x) - u);
  } else if (b0 > 1.0) {
    const LoweredB lb = lower_b(a0, b0);
    const double z = a * std::log(x) - lb.u;
    f = std::exp(z) * (a0 / a) * lb.num / lb.t;
  } else {
    f = std::pow(x, a);
    if (f == 0.0) return 0.0;
    const double apb = a + b;
    const double z = gam_apb(apb, a + b - 1.0);
    double aa = a, bb = b;
    const double c = (1.0 + gam1(&aa)) * (1.0 + gam1(&bb)) / z;
    f = f * c * (b / apb);
  }
  // With a this small, a * sum cannot change the result.
  if (f == 0.0 || a <= 0.1 * eps) return f;
  const double tol = eps / a;
  double n = 0.0, sum = 0.0, c = 1.0, w;
  int k = 0;
  do {
    n += 1.0;
    // The bracket is 1 - b/n. For whole b the series ends exactly: b = 3 gives factors -2, -0.5
    // and 0, so w becomes 0 at n = 3.
    c *= (0.5 + (0.5 - b / n)) * x;
    w = c / (a + n);
    sum += w;
  } while (std::fabs(w) > tol && ++k < MAXTERMS);
  return f * (1.0 + a * sum);
}

// Gives I_x(a,b) - I_x(a+n,b) as a sum of n terms, each obtained from the previous one by a ratio.
// n must be at least 1.
double bup(double *ap, double *bp, double *xp, double *yp, int *np, double *epsp) {
  const double a = *ap, b = *bp, x = *xp, y = *yp, eps = *epsp;
  const int n = *np;
  const double apb = a + b, ap1 = a + 1.0;
  double mu = 0.0, d = 1.0;
  // When the terms may grow, the prefactor is raised by e^mu and the sum starts at e^-mu, so the
  // two cancel in first * w. This keeps a tiny prefactor from underflowing before a large sum can
  // offset it. For n = 1 no scaling is applied, because first is returned directly.
  if (n != 1 && a >= 1.0 && apb >= 1.1 * ap1) {
    mu = std::fmin(std::floor(std::fabs(exp_arg_limit(1))), std::floor(exp_arg_limit(0)));
    d = std::exp(-mu);
  }
  const double first = beta_prefactor(mu, a, b, x, y) / a;
  if (n == 1 || first == 0.0) return first;
  const int nm1 = n - 1;
  double w = d;
  int k = 0;
  if (b > 1.0) {
    if (y <= 1e-4) {
      k = nm1;
    } else {
      // r estimates where the terms stop rising. For a = 2, b = 11, x = y = 0.5 it is 8: the ratio
      // is 20/10 * 0.5 = 1 at l = 7 and 21/11 * 0.5 < 1 at l = 8. Smallness is tested only past
      // that peak.
      const double r = (b - 1.0) * x / y - a;
      if (r >= 1.0) k = (r < nm1) ? static_cast<int>(r) : nm1;
    }
    for (int i = 0; i < k; i++) {
      const double l = i;
      d = ((apb + l) / (ap1 + l)) * x * d;
      w += d;
    }
  }
  for (int i = k; i < nm1; i++) {
    const double l = i;
    d = ((apb + l) / (ap1 + l)) * x * d;
    w += d;
    if (d <= eps * w) break;
  }
  return first * w;
}

// Adds an expansion of I_x(a,b) for large a to the value already in *w, so the caller must
// initialise *w. On failure *ierr is 1 and *w is left as it was. The callers here pass a > 15 and
// b <= 1.
void bgrat(double *ap, double *bp, double *xp, double *yp, double *w, double *epsp, int *ierr) {
  const double a = *ap, b = *bp, x = *xp, y = *yp, eps = *epsp;
  double c[31], d[31];
  const double bm1 = (b - 0.5) - 0.5;
  const double nu = a + 0.5 * bm1;
  const double lnx = (y > 0.375) ? std::log(x) : log1p_rational(-y);
  const double z = -nu * lnx;
  if (b * z == 0.0) {
    *ierr = 1;
    return;
  }
  double bb = b;
  const double r = b * (1.0 + gam1(&bb)) * std::exp(b * std::log(z)) * std::exp(a * lnx) *
                   std::exp(0.5 * bm1 * lnx);
  double aa = a;
  bb = b;
  const double u = algdiv(&bb, &aa) + b * std::log(nu);
  const double uu = r * std::exp(-u);
  if (uu == 0.0) {
    *ierr = 1;
    return;
  }
  double p, q;
  gamma_ratio_small_a(b, z, r, 0.1 * eps / (b + 1.0), eps, &p, &q);
  const double v = 0.25 * (1.0 / nu) * (1.0 / nu);
  const double t2 = 0.25 * lnx * lnx;
  // The incoming *w in units of uu, so that convergence is judged against the final total and not
  // the increment alone.
  const double l = *w / uu;
  double j = q / r, sum = j, t = 1.0, cn = 1.0, n2 = 0.0;
  for (int n = 1; n <= 30; n++) {
    const double bp2n = b + n2;
    j = (bp2n * (bp2n + 1.0) * j + (z + bp2n + 1.0) * t) * v;
    n2 += 2.0;
    t *= t2;
    // cn is 1/(2n + 1)!: 1/6 for n = 1, then 1/6/(4 * 5) = 1/120 for n = 2.
    cn /= n2 * (n2 + 1.0);
    c[n] = cn;
    double s = 0.0;
    if (n > 1) {
      double coef = b - n;
      for (int i = 1; i <= n - 1; i++) {
        s += coef * c[i] * d[n - i];
        coef += b;
      }
    }
    d[n] = bm1 * cn + s / n;
    const double dj = d[n] * j;
    sum += dj;
    if (sum <= 0.0) {
      *ierr = 1;
      return;
    }
    if (std::fabs(dj) <= eps * (sum + l)) break;
  }
  *ierr = 0;
  *w += uu * sum;
}

// After the argument checks and exact edge cases, one method computes either w or w1 and the other
// follows by subtraction. On any nonzero *ierr both outputs are 0.
void bratio(double *ap, double *bp, double *xp, double *yp, double *w, double *w1, int *ierr) {
  const double a = *ap, b = *bp, x = *xp, y = *yp;
  double eps = DBL_EPSILON;
  *w = 0.0;
  *w1 = 0.0;
  if (a < 0.0 || b < 0.0) {
    *ierr = 1;
    return;
  }
  if (a == 0.0 && b == 0.0) {
    *ierr = 2;
    return;
  }
  if (x < 0.0 || x > 1.0) {
    *ierr = 3;
    return;
  }
  if (y < 0.0 || y > 1.0) {
    *ierr = 4;
    return;
  }
  // y is passed separately so that a tiny complement keeps its digits; it must still match 1 - x
  // within 3 eps. eps is raised only after this test.
  if (std::fabs(((x + y) - 0.5) - 0.5) > 3.0 * eps) {
    *ierr = 5;
    return;
  }
  // NaN arguments pass the tests above (every comparison is false); they
  // are refused as the first argument error rather than run through the
  // series.
  if (std::isnan(a) || std::isnan(b)) {
    *ierr = 1;
    return;
  }
  if (std::isnan(x) || std::isnan(y)) {
    *ierr = 3;
    return;
  }
  *ierr = 0;
  if (x == 0.0) {
    if (a == 0.0) {
      *ierr = 6;
      return;
    }
    *w = 0.0;
    *w1 = 1.0;
    return;
  }
  if (y == 0.0) {
    if (b == 0.0) {
      *ierr = 7;
      return;
    }
    *w = 1.0;
    *w1 = 0.0;
    return;
  }
  if (a == 0.0) {
    *w = 1.0;
    *w1 = 0.0;
    return;
  }
  if (b == 0.0) {
    *w = 0.0;
    *w1 = 1.0;
    return;
  }
  eps = std::fmax(eps, 1e-15);
  // For such tiny parameters the result no longer depends on x: a = 1e-20 and b = 3e-20 give w =
  // 0.75.
  if (std::fmax(a, b) < 1e-3 * eps) {
    *w = b / (a + b);
    *w1 = a / (a + b);
    return;
  }

  bool swapped = false;
  double a0 = a, b0 = b, x0 = x, y0 = y;
  // Uses I_x(a,b) = 1 - I_y(b,a). It copies from the original arguments, so it must run before a0
  // or b0 is shifted; the outputs are exchanged back at the end.
  auto swap = [&]() {
    swapped = true;
    a0 = b;
    b0 = a;
    x0 = y;
    y0 = x;
  };
  // Which output the method gives: true for w, false for w1.
  bool gives_w = true;
  double val = 0.0;
  double eps15 = 15.0 * eps;
  // w1 by 20 terms of bup, then bgrat from b0 + 20.
  auto bup_then_bgrat = [&]() {
    // bup gives I_y0(b0,a0) - I_y0(b0+20,a0), and bgrat adds the missing I_y0(b0+20,a0). The shift
    // makes the first parameter large enough for bgrat.
    int n = 20;
    val = bup(&b0, &a0, &y0, &x0, &n, &eps);
    b0 += 20.0;
    int ierr1;
    bgrat(&b0, &a0, &y0, &x0, &val, &eps15, &ierr1);
    gives_w = false;
  };

  if (std::fmin(a, b) <= 1.0) {
    // Leaves x0 at about 0.5 or less, which the branches below rely on for fast convergence.
    if (x > 0.5) swap();
    if (b0 < std::fmin(eps, eps * a0)) {
      val = beta_tiny_b_series(a0, b0, x0, eps);
      gives_w = true;
    } else if (a0 < std::fmin(eps, eps * b0) && b0 * x0 <= 1.0) {
      val = beta_tiny_a_series(a0, b0, x0, eps);
      gives_w = false;
    } else if (std::fmax(a0, b0) > 1.0) {
      if (b0 <= 1.0) {
        // With b0 <= 1 the factors 1 - b0/n in bpser are never negative, so its terms do not
        // cancel.
        val = bpser(&a0, &b0, &x0, &eps);
        gives_w = true;
      } else if (x0 >= 0.3) {
        val = bpser(&b0, &a0, &y0, &eps);
        gives_w = false;
      } else if (x0 < 0.1 && std::pow(x0 * b0, a0) <= 0.7) {
        val = bpser(&a0, &b0, &x0, &eps);
        gives_w = true;
      } else if (b0 > 15.0) {
        val = 0.0;
        int ierr1;
        bgrat(&b0, &a0, &y0, &x0, &val, &eps15, &ierr1);
        gives_w = false;
      } else {
        bup_then_bgrat();
      }
    } else {
      if (a0 >= std::fmin(0.2, b0) || std::pow(x0, a0) <= 0.9) {
        val = bpser(&a0, &b0, &x0, &eps);
        gives_w = true;
      } else if (x0 >= 0.3) {
        val = bpser(&b0, &a0, &y0, &eps);
        gives_w = false;
      } else {
        bup_then_bgrat();
      }
    }
  } else {
    double lambda = (a > b) ? (a + b) * y - b : a - (a + b) * x;
    // A negative lambda means x lies above a/(a + b). For a = 2, b = 3, x = 0.6 it is -1; swapping
    // gives a0 = 3, b0 = 2, x0 = 0.4 and lambda = 1.
    if (lambda < 0.0) {
      swap();
      lambda = std::fabs(lambda);
    }
    gives_w = true;
    if (b0 < 40.0 && b0 * x0 <= 0.7) {
      val = bpser(&a0, &b0, &x0, &eps);
    } else if (b0 < 40.0) {
      int n = static_cast<int>(b0);
      b0 -= n;
      // The remainder must stay positive: b0 = 12.25 splits into n = 12 and 0.25, but b0 = 12 into
      // n = 11 and 1.
      if (b0 == 0.0) {
        n -= 1;
        b0 = 1.0;
      }
      // In terms of the reduced b0, this is I_x0(a0,b0+n) - I_x0(a0,b0). The branches below add
      // I_x0(a0,b0) to complete the value.
      val = bup(&b0, &a0, &y0, &x0, &n, &eps);
      if (x0 <= 0.7) {
        val += bpser(&a0, &b0, &x0, &eps);
      } else {
        if (a0 <= 15.0) {
          int n20 = 20;
          val += bup(&a0, &b0, &x0, &y0, &n20, &eps);
          a0 += 20.0;
        }
        int ierr1;
        bgrat(&a0, &b0, &x0, &y0, &val, &eps15, &ierr1);
      }
    } else if (a0 > b0 && (b0 <= 100.0 || lambda > 0.03 * b0)) {
      val = beta_cont_frac(a0, b0, x0, y0, lambda, eps15);
    } else if (a0 <= b0 && (a0 <= 100.0 || lambda > 0.03 * a0)) {
      val = beta_cont_frac(a0, b0, x0, y0, lambda, eps15);
    } else {
      // Reached only when both parameters exceed 100 and lambda is at most 0.03 of the smaller
      // one, that is, close to the centre.
      val = basym(a0, b0, lambda, 100.0 * eps);
    }
  }
  double ww, ww1;
  if (gives_w) {
    ww = val;
    ww1 = 0.5 + (0.5 - val);
  } else {
    ww1 = val;
    ww = 0.5 + (0.5 - val);
  }
  if (swapped) {
    *w = ww1;
    *w1 = ww;
  } else {
    *w = ww;
    *w1 = ww1;
  }
}
