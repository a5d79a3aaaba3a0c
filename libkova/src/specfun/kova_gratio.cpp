// Incomplete gamma ratios P(a,x), Q(a,x) by region (Taylor series, continued
// fraction, asymptotic expansion, finite sums, Temme's uniform expansion),
// their inverse by Schroder iteration, and the factor exp(-x) x^a / Gamma(a).
#include <cfloat>
#include <cmath>

#include "kova/kova_specfun.h"
#include "specfun/kova_cdf_kernels.h"
#include "specfun/kova_sf_tables.h"

using namespace kova_tab;

namespace {

constexpr double EPS = DBL_EPSILON;  // 2^-52
constexpr double RT2PIN = 0.398942280401433;
constexpr double RTPI = 1.77245385090552;
constexpr double THIRD = 0.333333333333333;

// Continued fraction for Q(a, x) / r.
double q_cont_frac(double a, double x, double tol) {
  // Numerators and denominators of successive convergents follow a two-term recurrence. Each pass
  // advances two convergents, am0 and an0, and stops when they agree to tol relative to an0.
  // Multiplying the result by r = exp(-x) x^a / Gamma(a) gives Q.
  double a2nm1 = 1.0, a2n = 1.0, b2nm1 = x, b2n = x + (1.0 - a), c = 1.0, am0, an0;
  // Converges for every x >= 1.1 in a few dozen terms; the cap only guards
  // against arguments gone non-finite.
  int k = 0;
  do {
    a2nm1 = x * a2n + c * a2nm1;
    b2nm1 = x * b2n + c * b2nm1;
    am0 = a2nm1 / b2nm1;
    c += 1.0;
    const double cma = c - a;
    a2n = a2nm1 + cma * a2n;
    b2n = b2nm1 + cma * b2n;
    an0 = a2n / b2n;
  } while (std::fabs(an0 - am0) >= tol * an0 && ++k < 100000);
  return an0;
}

}  // namespace

// P and Q for small a. The caller supplies r, which is read only in the continued fraction at the
// end (x >= 1.1 and a not 0.5); gratio passes 0 because its calls return earlier. tol_s stops the
// Taylor series and tol_c the continued fraction.
void gamma_ratio_small_a(double a, double x, double r, double tol_s, double tol_c, double *p,
                         double *q) {
  // One argument is 0 or the product underflowed. x <= a puts all the mass above x, so P = 0;
  // otherwise P = 1.
  if (a * x == 0.0) {
    if (x <= a) {
      *p = 0.0;
      *q = 1.0;
    } else {
      *p = 1.0;
      *q = 0.0;
    }
    return;
  }
  // P(1/2, x) = erf(sqrt(x)). The smaller of the two ratios is computed directly and the other by
  // subtraction, with the switch at x = 0.25.
  if (a == 0.5) {
    if (x < 0.25) {
      *p = kova_sf_erf(std::sqrt(x));
      *q = 0.5 + (0.5 - *p);
    } else {
      int ind = 0;
      double rx = std::sqrt(x);
      *q = erfc1(&ind, &rx);
      *p = 0.5 + (0.5 - *q);
    }
    return;
  }
  if (x < 1.1) {
    // Taylor series for P/x^a.
    double an = 3.0, c = x, sum = x / (a + 3.0), t;
    int k = 0;
    do {
      an += 1.0;
      c = -(c * (x / an));
      t = c / (a + an);
      sum += t;
    } while (std::fabs(t) > tol_s && ++k < 100000);
    // j collects the series so that P = x^a (1 - j) / Gamma(a + 1). The first two terms are
    // written out and sum holds the rest, scaled by 6.
    const double j = a * x * ((sum / 6.0 - 0.5 / (a + 2.0)) * x + 1.0 / (a + 1.0));
    const double z = a * std::log(x);
    double aa = a;
    // gam1(a) is 1/Gamma(a + 1) - 1, so g is 1/Gamma(a + 1), and h keeps the digits that 1 + h
    // would round away.
    const double h = gam1(&aa);
    const double g = 1.0 + h;
    // Chooses which ratio to form directly. With x = 0.1 and a = 0.05, z = -0.115 is above
    // -0.13394, so Q is formed from l = x^a - 1 and h without subtracting P from 1.
    if ((x < 0.25 && z > -0.13394) || (x >= 0.25 && a < x / 2.59)) {
      const double l = kova_expm1(z);
      const double w = 0.5 + (0.5 + l);
      *q = (w * j - l) * g - h;
      // Rounding can push a Q near zero slightly below it; the pair is then set to exactly 1 and
      // 0.
      if (*q < 0.0) {
        *p = 1.0;
        *q = 0.0;
      } else {
        *p = 0.5 + (0.5 - *q);
      }
    } else {
      *p = std::exp(z) * g * (0.5 + (0.5 - j));
      *q = 0.5 + (0.5 - *p);
    }
    return;
  }
  *q = r * q_cont_frac(a, x, tol_c);
  *p = 0.5 + (0.5 - *q);
}

// exp(-x) x^a / Gamma(a), the derivative of P(a, x) times x. gaminv divides by it to turn an error
// in P or Q into a relative step in x.
double rcomp(double *a, double *x) {
  if (*a >= 20.0) {
    const double u = *x / *a;
    if (u == 0.0) return 0.0;
    const double t = (1.0 / *a) * (1.0 / *a);
    // Stirling's form for large a: the powers and Gamma(a) combine into -a (u - 1 - ln u) plus a
    // correction that starts with -1/(12a), so neither large factor is formed alone.
    const double t1 =
        (((0.75 * t - 1.0) * t + 3.5) * t - 105.0) / (*a * 1260.0) - *a * xm1_minus_log(u);
    return RT2PIN * std::sqrt(*a) * std::exp(t1);
  }
  const double t = *a * std::log(*x) - *x;
  if (*a < 1.0) {
    double aa = *a;
    // 1/Gamma(a) = a / Gamma(a + 1) = a (1 + gam1(a)) stays accurate as a approaches 0, where
    // Gamma(a) grows without bound.
    return *a * std::exp(t) * (1.0 + gam1(&aa));
  }
  return std::exp(t) / kova_sf_gamma(*a);
}

namespace {

// Temme's expansion t = sum c_k u^k, by level (1..3) and short/full set.
double temme(int level, bool shortset, double z, double u) {
  const double *d0 = gratio_d0, *d1 = gratio_d1, *d2 = gratio_d2, *d3 = gratio_d3, *d4 = gratio_d4,
               *d5 = gratio_d5, *d6 = gratio_d6;
  const double d10 = gratio_d10[0], d20 = gratio_d20[0], d30 = gratio_d30[0], d40 = gratio_d40[0],
               d50 = gratio_d50[0], d60 = gratio_d60[0], d70 = gratio_d70[0];
  if (level == 1 && !shortset) {
    const double c0 =
        ((((((((((((d0[12] * z + d0[11]) * z + d0[10]) * z + d0[9]) * z + d0[8]) * z + d0[7]) * z +
               d0[6]) *
                  z +
              d0[5]) *
                 z +
             d0[4]) *
                z +
            d0[3]) *
               z +
           d0[2]) *
              z +
          d0[1]) *
             z +
         d0[0]) *
            z -
        THIRD;
    const double c1 =
        (((((((((((d1[11] * z + d1[10]) * z + d1[9]) * z + d1[8]) * z + d1[7]) * z + d1[6]) * z +
              d1[5]) *
                 z +
             d1[4]) *
                z +
            d1[3]) *
               z +
           d1[2]) *
              z +
          d1[1]) *
             z +
         d1[0]) *
            z +
        d10;
    const double c2 =
        (((((((((d2[9] * z + d2[8]) * z + d2[7]) * z + d2[6]) * z + d2[5]) * z + d2[4]) * z +
            d2[3]) *
               z +
           d2[2]) *
              z +
          d2[1]) *
             z +
         d2[0]) *
            z +
        d20;
    const double c3 =
        (((((((d3[7] * z + d3[6]) * z + d3[5]) * z + d3[4]) * z + d3[3]) * z + d3[2]) * z + d3[1]) *
             z +
         d3[0]) *
            z +
        d30;
    const double c4 =
        (((((d4[5] * z + d4[4]) * z + d4[3]) * z + d4[2]) * z + d4[1]) * z + d4[0]) * z + d40;
    const double c5 = (((d5[3] * z + d5[2]) * z + d5[1]) * z + d5[0]) * z + d50;
    const double c6 = (d6[1] * z + d6[0]) * z + d60;
    return ((((((d70 * u + c6) * u + c5) * u + c4) * u + c3) * u + c2) * u + c1) * u + c0;
  }
  if (level == 1) {
    const double c0 =
        ((((((d0[6] * z + d0[5]) * z + d0[4]) * z + d0[3]) * z + d0[2]) * z + d0[1]) * z + d0[0]) *
            z -
        THIRD;
    const double c1 =
        (((((d1[5] * z + d1[4]) * z + d1[3]) * z + d1[2]) * z + d1[1]) * z + d1[0]) * z + d10;
    const double c2 = ((((d2[4] * z + d2[3]) * z + d2[2]) * z + d2[1]) * z + d2[0]) * z + d20;
    const double c3 = (((d3[3] * z + d3[2]) * z + d3[1]) * z + d3[0]) * z + d30;
    const double c4 = (d4[1] * z + d4[0]) * z + d40;
    const double c5 = (d5[1] * z + d5[0]) * z + d50;
    const double c6 = d6[0] * z + d60;
    return ((((((d70 * u + c6) * u + c5) * u + c4) * u + c3) * u + c2) * u + c1) * u + c0;
  }
  if (level == 2 && !shortset) {
    const double c0 =
        (((((d0[5] * z + d0[4]) * z + d0[3]) * z + d0[2]) * z + d0[1]) * z + d0[0]) * z - THIRD;
    const double c1 = (((d1[3] * z + d1[2]) * z + d1[1]) * z + d1[0]) * z + d10;
    const double c2 = d2[0] * z + d20;
    return (c2 * u + c1) * u + c0;
  }
  if (level == 2) {
    const double c0 = (d0[1] * z + d0[0]) * z - THIRD;
    const double c1 = d1[0] * z + d10;
    return (d20 * u + c1) * u + c0;
  }
  if (!shortset) return ((d0[2] * z + d0[1]) * z + d0[0]) * z - THIRD;
  return d0[0] * z - THIRD;
}

}  // namespace

// Writes P to *ans and Q to *qans. Invalid input, or a point where x and a cannot be told apart
// well enough, is signalled by *ans = 2 with *qans left untouched, so callers must test *ans
// first.
void gratio(double *ap, double *xp, double *ans, double *qans, int *ind) {
  const double a = *ap, x = *xp;
  const double e = EPS;
  if (a < 0.0 || x < 0.0 || (a == 0.0 && x == 0.0) || std::isnan(a) || std::isnan(x)) {
    *ans = 2.0;
    return;
  }
  if (a * x == 0.0) {
    if (x <= a) {
      *ans = 0.0;
      *qans = 1.0;
    } else {
      *ans = 1.0;
      *qans = 0.0;
    }
    return;
  }
  // 0 asks for the full accuracy; 1 and any other value select the two looser settings. The index
  // picks the tolerance and region limits from the tables and later the level of Temme's
  // expansion.
  const int iop = (*ind == 0) ? 0 : (*ind == 1 ? 1 : 2);
  const double acc = std::fmax(gratio_acc0[iop], e);
  const double e0 = gratio_e00[iop], x0 = gratio_x00[iop], big = gratio_big[iop];
  double r;

  if (a < 1.0) {
    if (a == 0.5 || x < 1.1) {
      gamma_ratio_small_a(a, x, 0.0, 3.0 * acc / (a + 1.0), std::fmax(5.0 * e, acc), ans, qans);
      return;
    }
    // exp(-x) x^a / Gamma(a) in the form that suits a < 1. If it underflows, x is far in the upper
    // tail, so P = 1 and Q = 0.
    const double u = a * std::exp(a * std::log(x) - x);
    if (u == 0.0) {
      *ans = 1.0;
      *qans = 0.0;
      return;
    }
    double aa = a;
    r = u * (1.0 + gam1(&aa));
    *qans = r * q_cont_frac(a, x, std::fmax(5.0 * e, acc));
    *ans = 0.5 + (0.5 - *qans);
    return;
  }

  if (a < big) {
    const double twoa = a + a;
    if (a <= x && x < x0 && twoa == std::floor(twoa)) {
      // Finite sums for Q when 2a is an integer.
      double sum, t, c;
      int n, i;
      if (a == std::floor(a)) {
        // For integer a, Q = exp(-x) times the sum of x^k / k! for k < a. With a = 3 and x = 4 the
        // terms are 1 + 4 + 8 = 13, and 13 exp(-4) = 0.2381.
        i = static_cast<int>(a);
        sum = std::exp(-x);
        t = sum;
        n = 1;
        c = 0.0;
      } else {
        // For half-integer a the sum starts from Q(1/2, x) = erfc(sqrt(x)). Starting c at -0.5
        // makes the divisors 0.5, 1.5 and so on.
        i = static_cast<int>(a - 0.5);
        int ind0 = 0;
        double rx = std::sqrt(x);
        sum = erfc1(&ind0, &rx);
        t = std::exp(-x) / (RTPI * rx);
        n = 0;
        c = -0.5;
      }
      while (n != i) {
        n += 1;
        c += 1.0;
        t = x * t / c;
        sum += t;
      }
      *qans = sum;
      *ans = 0.5 + (0.5 - *qans);
      return;
    }
    r = std::exp(a * std::log(x) - x) / kova_sf_gamma(a);
  } else {
    // Uniform region.
    const double l = x / a;
    if (l == 0.0) {
      *ans = 0.0;
      *qans = 1.0;
      return;
    }
    const double s = 0.5 + (0.5 - l);
    double z = xm1_minus_log(l);
    // exp(-a z) is negligible here, so P is 0 or 1 by the side of a on which x lies. If x/a equals
    // 1 to within rounding, the side itself is unknown and the error value is returned.
    if (z >= 700.0 / a) {
      if (std::fabs(s) <= 2.0 * e) {
        *ans = 2.0;
        return;
      }
      if (x <= a) {
        *ans = 0.0;
        *qans = 1.0;
      } else {
        *ans = 1.0;
        *qans = 0.0;
      }
      return;
    }
    const double y = a * z;
    const double rta = std::sqrt(a);
    if (std::fabs(s) <= e0 / rta || std::fabs(s) <= 0.4) {
      double c, w, t;
      const double u = 1.0 / a;
      if (std::fabs(s) <= e0 / rta) {
        // Temme's expansion at l = 1.
        if (a * e * e > 3.28e-3) {
          *ans = 2.0;
          return;
        }
        // For y near 0 the exponential and erfc are replaced by short series: c stands for exp(-y)
        // and c * w for erfc(sqrt(y)) / 2.
        c = 0.5 + (0.5 - y);
        w = (0.5 - std::sqrt(y) * (0.5 + (0.5 - y / 3.0)) / RTPI) / c;
        z = std::sqrt(z + z);
        if (l < 1.0) z = -z;
        t = temme(iop + 1, true, z, u);
      } else {
        if (std::fabs(s) <= 2.0 * e && a * e * e > 3.28e-3) {
          *ans = 2.0;
          return;
        }
        c = std::exp(-y);
        int ind1 = 1;
        double ry = std::sqrt(y);
        // erfc1 with a nonzero flag returns exp(y) erfc(sqrt(y)), so the factor exp(-y) is applied
        // once, through c.
        w = 0.5 * erfc1(&ind1, &ry);
        z = std::sqrt(z + z);
        if (l < 1.0) z = -z;
        const bool shortset = (iop == 0 && std::fabs(s) <= 1e-3);
        t = temme(iop + 1, shortset, z, u);
      }
      // The ratio on the near side of a is formed directly and the other by subtraction. At x = a,
      // w = 0.5 and t is close to -1/3, so Q is about 0.5 - 0.133 / sqrt(a).
      if (l < 1.0) {
        *ans = c * (w - RT2PIN * t / rta);
        *qans = 0.5 + (0.5 - *ans);
      } else {
        *qans = c * (w + RT2PIN * t / rta);
        *ans = 0.5 + (0.5 - *qans);
      }
      return;
    }
    const double t = (1.0 / a) * (1.0 / a);
    // The same Stirling form as in rcomp, reusing y = a (l - 1 - ln l) computed above.
    const double t1 = (((0.75 * t - 1.0) * t + 3.5) * t - 105.0) / (a * 1260.0) - y;
    r = RT2PIN * rta * std::exp(t1);
  }

  // Given r = exp(-x) x^a / Gamma(a).
  if (r == 0.0) {
    if (x <= a) {
      *ans = 0.0;
      *qans = 1.0;
    } else {
      *ans = 1.0;
      *qans = 0.0;
    }
    return;
  }
  // Indexed from 1 to 20; slot 0 is not used. It holds the large leading terms until the small
  // ones have been summed.
  double wk[21];
  if (x <= std::fmax(a, 2.30258509299405)) {
    // Taylor series for P/r; the first terms are added last, smallest first.
    double apn = a + 1.0, t = x / apn;
    wk[1] = t;
    int n;
    for (n = 2; n <= 20; n++) {
      apn += 1.0;
      t = t * x / apn;
      if (t <= 1e-3) break;
      wk[n] = t;
    }
    // After a break, term n is in t but not in wk, so the sum starts with t and adds wk[n-1] down
    // to wk[1]. A loop that ran to its end leaves n = 21; setting it to 20 keeps wk[20], which
    // equals t, from being added twice.
    if (n > 20) n = 20;
    double sum = t;
    int k = 0;
    do {
      apn += 1.0;
      t = t * x / apn;
      sum += t;
    } while (t > 0.5 * acc && ++k < 100000);
    for (int m = n - 1; m >= 1; m--) sum += wk[m];
    *ans = (r / a) * (1.0 + sum);
    *qans = 0.5 + (0.5 - *ans);
    return;
  }
  if (x < x0) {
    *qans = r * q_cont_frac(a, x, std::fmax(5.0 * e, acc));
    *ans = 0.5 + (0.5 - *qans);
    return;
  }
  // Asymptotic expansion for Q.
  double amn = a - 1.0, t = amn / x;
  wk[1] = t;
  int n;
  for (n = 2; n <= 20; n++) {
    amn -= 1.0;
    t = t * amn / x;
    if (std::fabs(t) <= 1e-3) break;
    wk[n] = t;
  }
  if (n > 20) n = 20;
  double sum = t;
  int k = 0;
  while (std::fabs(t) > acc && ++k < 100000) {
    amn -= 1.0;
    t = t * amn / x;
    sum += t;
  }
  for (int m = n - 1; m >= 1; m--) sum += wk[m];
  *qans = (r / x) * (1.0 + sum);
  *ans = 0.5 + (0.5 - *qans);
}

// Solves P(a, x) = p, Q(a, x) = q for x. A positive *x0 is the starting value; otherwise one is
// built from a, p and q. On success *ierr is the number of iterations, 0 if none was needed; a
// negative value reports a failure or a result of uncertain accuracy.
void gaminv(double *ap, double *x, double *x0, double *pp, double *qp, int *ierr) {
  const double a = *ap, p = *pp, q = *qp;
  const double e = EPS, xmin = DBL_MIN, xmax = DBL_MAX;
  const double ln10 = gaminv_ln10[0], c = gaminv_c[0];
  const double *a_ = gaminv_a, *b_ = gaminv_b;
  *x = 0.0;
  if (!(a > 0.0)) {
    *ierr = -2;
    return;
  }
  const double t0 = p + q - 1.0;
  // p and q are both passed so that the smaller keeps its digits; they must add to 1 within 2^-52.
  // The negated tests here and for a also reject NaN.
  if (!(std::fabs(t0) <= e)) {
    *ierr = -4;
    return;
  }
  *ierr = 0;
  if (p == 0.0) return;
  if (q == 0.0) {
    *x = xmax;
    return;
  }
  // For a = 1, Q = exp(-x). When q is near 1 the logarithm is taken through p, which still has the
  // digits that q has lost.
  if (a == 1.0) {
    *x = (q >= 0.9) ? -log1p_rational(-p) : -std::log(q);
    return;
  }
  const double e2 = 2.0 * e;
  const double amax = 0.4e-10 / (e * e);
  const int iop = (e > 1e-10) ? 1 : 0;
  const double eps = gaminv_eps0[iop], amin = gaminv_amin[iop], bmin = gaminv_bmin[iop],
               dmin = gaminv_dmin[iop], emin = gaminv_emin[iop], tol = gaminv_tol[0];
  double xn = *x0, s = 0.0, y = 0.0, z = 0.0, w, t, u, b = 0.0, am1, d, r, h;
  double pn, qn;

  enum { ITER_P, ITER_Q, SERIES } next;

  if (*x0 > 0.0) goto choose;
  if (a <= 1.0) {
    double ap1 = a + 1.0;
    const double g = kova_sf_gamma(ap1);
    const double qg = q * g;
    if (qg == 0.0) {
      *x = xmax;
      *ierr = -8;
      return;
    }
    // b = q Gamma(a), and its size selects the starting formula. The cases below are tried in
    // order, so later ones rely on the earlier tests having failed.
    b = qg / a;
    if (qg > 0.6 * a || ((a >= 0.3 || b < 0.35) && b >= 0.45)) {
      if (b * q <= 1e-8) {
        xn = std::exp(-(q / a + c));
      } else if (p > 0.9) {
        double aa = a;
        xn = std::exp((log1p_rational(-q) + gamln1(&aa)) / a);
      } else {
        // Inverts the leading term P = x^a / Gamma(a + 1); the division by t then adds the next
        // order. For a = 0.5 and p = 0.2, xn = 0.177245^2 = 0.03142, t = 0.97906 and the start
        // becomes 0.03209, against the solution 0.03209.
        xn = std::exp(std::log(p * g) / a);
      }
      if (xn == 0.0) {
        *ierr = -3;
        return;
      }
      t = 0.5 + (0.5 - xn / (a + 1.0));
      xn /= t;
      goto choose;
    }
    if (a < 0.3 && b >= 0.35) {
      t = std::exp(-(b + c));
      u = t * std::exp(t);
      xn = t * std::exp(u);
      goto choose;
    }
    // b < 0.45
    if (b == 0.0) {
      *x = xmax;
      *ierr = -8;
      return;
    }
    y = -std::log(b);
    s = 0.5 + (0.5 - a);
    z = std::log(y);
    t = y - s * z;
    if (b >= 0.15) {
      xn = y - s * std::log(t) - std::log(1.0 + s / (t + 1.0));
      next = ITER_Q;
    } else if (b > 0.01) {
      u = ((t + 2.0 * (3.0 - a)) * t + (2.0 - a) * (3.0 - a)) / ((t + (5.0 - a)) * t + 2.0);
      xn = y - s * std::log(t) - std::log(u);
      next = ITER_Q;
    } else {
      next = SERIES;
    }
  } else {
    // First approximation for a > 1.
    w = (q <= 0.5) ? std::log(q) : std::log(p);
    t = std::sqrt(-2.0 * w);
    s = t - (((a_[3] * t + a_[2]) * t + a_[1]) * t + a_[0]) /
                ((((b_[3] * t + b_[2]) * t + b_[1]) * t + b_[0]) * t + 1.0);
    if (q > 0.5) s = -s;
    const double rta = std::sqrt(a), s2 = s * s;
    xn = a + s * rta + (s2 - 1.0) / 3.0 + s * (s2 - 7.0) / (36.0 * rta) -
         ((3.0 * s2 + 7.0) * s2 - 16.0) / (810.0 * a) +
         s * ((9.0 * s2 + 256.0) * s2 - 433.0) / (38880.0 * a * rta);
    xn = std::fmax(xn, 0.0);
    if (a >= amin) {
      *x = xn;
      d = 0.5 + (0.5 - *x / a);
      if (std::fabs(d) <= dmin) return;
    }
    if (p > 0.5) {
      if (xn < 3.0 * a) {
        next = ITER_Q;
      } else {
        // y = -ln(q Gamma(a)), the same quantity as -ln(b) for a <= 1. With s and z set as well,
        // the code can share the SERIES block.
        y = -(w + kova_sf_log_gamma(a));
        d = std::fmax(2.0, a * (a - 1.0));
        if (y >= ln10 * d) {
          s = 1.0 - a;
          z = std::log(y);
          next = SERIES;
        } else {
          t = a - 1.0;
          xn = y + t * std::log(xn) - log1p_rational(-t / (xn + 1.0));
          xn = y + t * std::log(xn) - log1p_rational(-t / (xn + 1.0));
          next = ITER_Q;
        }
      }
    } else {
      const double ap1 = a + 1.0;
      if (xn > 0.7 * ap1) {
        next = ITER_P;
      } else {
        w += kova_sf_log_gamma(ap1);
        bool sum_step;
        if (xn <= 0.15 * ap1) {
          const double ap2 = a + 2.0, ap3 = a + 3.0;
          double xx = *x;
          // Fixed-point steps for x^a exp(-x) S(x) = p Gamma(a + 1), where S is the Taylor sum cut
          // after two, then three terms. w already holds the logarithm of the right-hand side.
          xx = std::exp((w + xx) / a);
          xx = std::exp((w + xx - std::log(1.0 + (xx / ap1) * (1.0 + xx / ap2))) / a);
          xx = std::exp((w + xx - std::log(1.0 + (xx / ap1) * (1.0 + xx / ap2))) / a);
          xx = std::exp(
              (w + xx - std::log(1.0 + (xx / ap1) * (1.0 + (xx / ap2) * (1.0 + xx / ap3)))) / a);
          *x = xx;
          xn = xx;
          if (xn <= emin * ap1) return;
          sum_step = xn > 0.01 * ap1;
        } else {
          sum_step = true;
        }
        if (sum_step) {
          double apn = ap1;
          t = xn / apn;
          double sum = 1.0 + t;
          int k = 0;
          do {
            apn += 1.0;
            t *= xn / apn;
            sum += t;
          } while (t > 1e-4 && ++k < 100000);
          t = w - std::log(sum);
          xn = std::exp((xn + t) / a);
          // One Newton step on a ln x - x = t, with the Taylor sum held at its current value.
          xn *= (1.0 - (a * std::log(xn) - xn - t) / (a - xn));
        }
        next = ITER_P;
      }
    }
  }

  // Expansion in 1/y for a small upper tail. It needs y, s and z from the path taken. For a <= 1
  // and b <= bmin the value is returned as it stands; otherwise it starts the iteration on Q.
  if (next == SERIES) {
    const double c1 = -s * z;
    const double c2 = -s * (1.0 + c1);
    const double c3 = s * ((0.5 * c1 + (2.0 - a)) * c1 + (2.5 - 1.5 * a));
    const double c4 = -s * (((c1 / 3.0 + (2.5 - 1.5 * a)) * c1 + ((a - 6.0) * a + 7.0)) * c1 +
                            ((11.0 * a - 46.0) * a + 47.0) / 6.0);
    const double c5 =
        -s * ((((-c1 / 4.0 + (11.0 * a - 17.0) / 6.0) * c1 + ((-3.0 * a + 13.0) * a - 13.0)) * c1 +
               0.5 * (((2.0 * a - 25.0) * a + 72.0) * a - 61.0)) *
                  c1 +
              (((25.0 * a - 195.0) * a + 477.0) * a - 379.0) / 12.0);
    xn = ((((c5 / y + c4) / y + c3) / y + c2) / y + c1) + y;
    if (a > 1.0 || b > bmin) {
      next = ITER_Q;
    } else {
      *x = xn;
      return;
    }
  }
  goto iterate;

choose:
  // Iterates on the smaller of p and q, so the residual is measured against the number with the
  // better relative accuracy.
  next = (p > 0.5) ? ITER_Q : ITER_P;

iterate:
  am1 = (a - 0.5) - 0.5;
  if (next == ITER_P) {
    // A target this close to the smallest normal double is not iterated on; the starting value is
    // returned with -8.
    if (p <= 1e10 * xmin) {
      *x = xn;
      *ierr = -8;
      return;
    }
  } else if (q <= 1e10 * xmin) {
    *x = xn;
    *ierr = -8;
    return;
  }
  for (;;) {
    if (a > amax) {
      d = 0.5 + (0.5 - xn / a);
      if (std::fabs(d) <= e2) {
        *x = xn;
        *ierr = -8;
        return;
      }
    }
    // *ierr doubles as the iteration counter. After 20 passes it becomes -6, and *x keeps the last
    // iterate.
    if (*ierr >= 20) {
      *ierr = -6;
      return;
    }
    *ierr += 1;
    int ind0 = 0;
    double aa = a;
    gratio(&aa, &xn, &pn, &qn, &ind0);
    if (pn == 0.0 || qn == 0.0) {
      *x = xn;
      *ierr = -8;
      return;
    }
    r = rcomp(&aa, &xn);
    if (r == 0.0) {
      *x = xn;
      *ierr = -8;
      return;
    }
    // t is the relative Newton step, since dP/dx = r/x. The Q form has the opposite sign because Q
    // falls as x grows.
    t = (next == ITER_P) ? (pn - p) / r : (q - qn) / r;
    w = 0.5 * (am1 - xn);
    if (std::fabs(t) <= 0.1 && std::fabs(w * t) <= 0.1) {
      // w is half of x P''/P' = (a - 1 - x)/2, so h adds the second-order term of Schroder's
      // method. It is used while both t and w t are at most 0.1; larger steps fall back to plain
      // Newton.
      h = t * (1.0 + w * t);
      *x = xn * (1.0 - h);
      if (*x <= 0.0) {
        *ierr = -7;
        return;
      }
      if (std::fabs(w) >= 1.0 && std::fabs(w) * t * t <= eps) return;
      d = std::fabs(h);
    } else {
      *x = xn * (1.0 - t);
      if (*x <= 0.0) {
        *ierr = -7;
        return;
      }
      d = std::fabs(t);
    }
    xn = *x;
    // A step above tol goes round again and one within eps ends the search. In between, the result
    // is accepted if the residual before this step was already within tol of the target.
    if (d > tol) continue;
    if (d <= eps) return;
    if (next == ITER_P) {
      if (std::fabs(p - pn) <= tol * p) return;
    } else {
      if (std::fabs(q - qn) <= tol * q) return;
    }
  }
}
