// Incomplete beta and gamma ratios, the inverse gamma ratio and their kernels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kova/kova_specfun.h"
#include "specfun/kova_cdf_kernels.h"
#include "tests/kova/specfun/sf_reference.h"

namespace {

// Tests the ratio routines and their kernels against reference tables, then by relations that need
// no table: complements that sum to 1, recurrences, symmetry and inverse round trips. gr wraps
// gratio so that plain values go in and a pair comes back, and the inverse test passes each x
// found by gaminv through it. Round trips and the beta table are judged on the smaller member of a
// pair, because a relative check on the larger would hide errors in the tail. Status codes are
// checked along with the values returned beside them.
double relerr(double got, double want) {
  if (got == want) return 0.0;
  return std::fabs(got - want) / std::fabs(want);
}

struct Ratio {
  double p, q;
};

// Starts both results at -1, outside the range of a probability, so an output left unwritten
// cannot pass for a result. ind = 0 asks for the tightest accuracy; 1 and 2 are held below only to
// about 5e-6 and 5e-3.
Ratio gr(double a, double x, int ind = 0) {
  Ratio r{-1, -1};
  gratio(&a, &x, &r.p, &r.q, &ind);
  return r;
}

}  // namespace

TEST(RatioKernels, AgainstHighPrecision) {
  for (const auto &r : ref_gam1) {
    // The floor of 1e-3 turns the bound into an absolute 2e-17 near the zeros of gam1 at 0 and 1,
    // where a relative error would lose its meaning.
    double a = r[0];
    // The published rational forms are good to about 1e-14 relative.
    EXPECT_NEAR(gam1(&a), r[1], 2e-14 * std::max(1e-3, std::fabs(r[1]))) << r[0];
  }
  for (const auto &r : ref_gamln1) {
    double a = r[0];
    EXPECT_NEAR(gamln1(&a), r[1], 2e-14 * std::max(1e-3, std::fabs(r[1]))) << r[0];
  }
  for (const auto &r : ref_algdiv) {
    double a = r[0], b = r[1];
    EXPECT_LT(relerr(algdiv(&a, &b), r[2]), 1e-14) << r[0] << " " << r[1];
  }
  for (const auto &r : ref_betaln) {
    double a = r[0], b = r[1];
    EXPECT_NEAR(betaln(&a, &b), r[2], 4e-15 * std::max(1.0, std::fabs(r[2])))
        << r[0] << " " << r[1];
  }
  for (const auto &r : ref_erfc1) {
    // The first argument of erfc1 selects the form: 0 gives erfc(x), 1 gives exp(x^2) erfc(x),
    // which stays representable for large x after the plain form has reached 0.
    int i0 = 0, i1 = 1;
    double x = r[0];
    // Unscaled erfc is 0 once x^2 passes the exponent range (no subnormals).
    if (x * x > -exp_arg_limit(1))
      EXPECT_EQ(erfc1(&i0, &x), 0.0) << x;
    else
      EXPECT_LT(relerr(erfc1(&i0, &x), r[1]), 2e-14) << x;
    EXPECT_LT(relerr(erfc1(&i1, &x), r[2]), 2e-14) << x;
  }
  for (const auto &r : ref_stirling_del_sum)
    EXPECT_LT(relerr(stirling_del_sum(r[0], r[1]), r[2]), 1e-13) << r[0] << " " << r[1];
  for (const auto &r : ref_xm_log1p) {
    EXPECT_LT(relerr(x_minus_log1p(r[0]), r[1]), 2e-14) << r[0];
    EXPECT_LT(relerr(xm1_minus_log(1.0 + r[0]), r[2]), 2e-14) << r[0];
    EXPECT_LT(relerr(log1p_rational(r[0]), r[3]), 4e-16) << r[0];
  }
}

TEST(RatioKernels, EdgeValues) {
  double a = 0.0;
  EXPECT_EQ(gam1(&a), 0.0);
  a = 1.0;
  EXPECT_NEAR(gam1(&a), 0.0, 1e-15);
  a = 0.5;
  EXPECT_NEAR(gam1(&a), 0.12837916709551257, 1e-15);
  a = 0.0;
  EXPECT_EQ(gamln1(&a), 0.0);
  a = 1.0;
  EXPECT_NEAR(gamln1(&a), 0.0, 1e-15);
  double b = 1.0;
  a = 1.0;
  EXPECT_NEAR(betaln(&a, &b), 0.0, 1e-15);
  int i0 = 0, i1 = 1;
  double x = 0.0;
  EXPECT_EQ(erfc1(&i0, &x), 1.0);
  x = -6.0;
  EXPECT_EQ(erfc1(&i0, &x), 2.0);
  x = 30.0;
  EXPECT_EQ(erfc1(&i0, &x), 0.0);
  // The leading asymptotic term of the scaled form is 1 / (x sqrt(pi)). The next one changes it by
  // 1 / (2x^2) = 5.6e-4 relative, within the 1e-3 allowed.
  EXPECT_NEAR(erfc1(&i1, &x), 1.0 / (30.0 * std::sqrt(M_PI)), 1e-3 / (30.0 * std::sqrt(M_PI)));
  EXPECT_EQ(x_minus_log1p(0.0), 0.0);
  EXPECT_EQ(xm1_minus_log(1.0), 0.0);
  // Continuity across the switch points of the reductions.
  for (double s : {-0.39, -0.18, 0.18, 0.57}) {
    // The function is smooth, so its values at the two neighbours of s nearly coincide, and a
    // larger jump means that the formulas on either side disagree.
    const double lo = x_minus_log1p(std::nextafter(s, -1.0)),
                 hi = x_minus_log1p(std::nextafter(s, 1.0));
    EXPECT_LT(relerr(lo, hi), 1e-14) << s;
  }
  for (double s : {0.61, 0.82, 1.18, 1.57}) {
    const double lo = xm1_minus_log(std::nextafter(s, 0.0)),
                 hi = xm1_minus_log(std::nextafter(s, 2.0));
    EXPECT_LT(relerr(lo, hi), 1e-14) << s;
  }
  EXPECT_NEAR(log1p_rational(0.375), std::log(1.375), 2e-16);
  EXPECT_NEAR(log1p_rational(0.376), std::log(1.376), 2e-16);
  // Argument 1 selects the lower limit and 0 the upper. They sit just inside the logarithms of the
  // smallest normal, -708.3964, and of the largest double, 709.7827.
  EXPECT_NEAR(exp_arg_limit(1), -708.3893, 1e-3);
  EXPECT_NEAR(exp_arg_limit(0), 709.7756, 1e-3);
}

TEST(GammaRatio, AgainstHighPrecisionAndCompleteness) {
  for (const auto &r : ref_igam) {
    const Ratio g = gr(r[0], r[1]);
    EXPECT_NEAR(g.p, r[2], 5e-14 * std::max(r[2], 1e-2)) << r[0] << " " << r[1];
    EXPECT_NEAR(g.q, r[3], 5e-14 * std::max(r[3], 1e-2)) << r[0] << " " << r[1];
    EXPECT_NEAR(g.p + g.q, 1.0, 3e-16);
    // Lower accuracy levels meet their promises.
    const Ratio g1 = gr(r[0], r[1], 1), g2 = gr(r[0], r[1], 2);
    EXPECT_NEAR(g1.p, r[2], 5e-6 * std::max(r[2], 1e-2)) << r[0] << " " << r[1];
    EXPECT_NEAR(g2.p, r[2], 5e-3 * std::max(r[2], 1e-2)) << r[0] << " " << r[1];
  }
}

TEST(GammaRatio, ArgumentsAndSpecialRegions) {
  Ratio g{0, 7};
  double a = -1, x = 1, p = 0, q = 7;
  int ind = 0;
  gratio(&a, &x, &p, &q, &ind);
  // An error is reported through p itself: 2 can never be a probability. Callers have to test p
  // before using q, which keeps its old value.
  EXPECT_EQ(p, 2.0);
  EXPECT_EQ(q, 7.0);  // untouched
  a = 0, x = 0, q = 7;
  gratio(&a, &x, &p, &q, &ind);
  EXPECT_EQ(p, 2.0);
  g = gr(2.0, 0.0);
  EXPECT_EQ(g.p, 0.0);
  EXPECT_EQ(g.q, 1.0);
  // At a = 0 the whole mass sits at zero, so p is 1. kova_sf_gamma_inc_P(0, 2) is expected to
  // return 0 instead, so the two are not interchangeable there.
  g = gr(0.0, 2.0);
  EXPECT_EQ(g.p, 1.0);
  EXPECT_EQ(g.q, 0.0);
  // Finite sums: integer and half-integer a.
  EXPECT_LT(relerr(gr(3.0, 4.0).q, 13.0 * std::exp(-4.0)), 1e-15);
  for (double x1 : {1.0, 2.5, 10.0, 30.0})
    EXPECT_LT(relerr(gr(1.0, x1, 1).q, std::exp(-x1)), 1e-14) << x1;
  for (double x1 : {0.01, 0.2, 0.3, 2.0, 9.0})
    EXPECT_LT(relerr(gr(0.5, x1).p, kova_sf_erf(std::sqrt(x1))), 1e-15) << x1;
  // The median of a gamma variable lies slightly below a, so P(a, a) is a little over one half,
  // about 0.527 for a = 25.
  const Ratio m = gr(25.0, 25.0, 1);
  EXPECT_GT(m.p, 0.5);
  EXPECT_LT(m.p, 0.6);
  // The level moves the uniform region: same point, both levels accurate.
  EXPECT_NEAR(gr(15.0, 15.0, 1).p, gr(15.0, 15.0, 0).p, 5e-6);
  // Agreement with the incomplete gamma functions of the special-function set.
  for (double a1 : {0.3, 0.9, 1.7, 6.0, 19.0, 21.0, 80.0})
    for (double x1 : {0.2, 1.0, 3.0, 17.0, 25.0, 90.0}) {
      const Ratio r = gr(a1, x1);
      EXPECT_NEAR(r.p, kova_sf_gamma_inc_P(a1, x1), 2e-14 * std::max(1.0, a1 / 10))
          << a1 << " " << x1;
    }
  // rcomp against its definition.
  for (double a1 : {0.4, 3.0, 25.0})
    for (double x1 : {0.5, 4.0, 30.0}) {
      const double want = std::exp(-x1 + a1 * std::log(x1) - std::lgamma(a1));
      EXPECT_LT(relerr(rcomp(&a1, &x1), want), 1e-13) << a1 << " " << x1;
    }
}

TEST(GammaInverse, RoundTripAndStatusCodes) {
  for (double a : {0.05, 0.3, 0.5, 0.9, 1.5, 4.0, 30.0, 700.0})
    for (double p : {1e-8, 0.01, 0.3, 0.5, 0.75, 0.99, 1 - 1e-9}) {
      // x0 = 0 leaves the choice of a starting point to gaminv. p and q are both passed and must
      // be complements, or the call is refused with a negative code.
      double aa = a, x, x0 = 0, pp = p, q = 1 - p;
      int ierr = 99;
      gaminv(&aa, &x, &x0, &pp, &q, &ierr);
      // Stops here on a negative code, since x would not be a solution. Code 0 marks an answer
      // found without iterating, a positive one an answer that was iterated.
      ASSERT_GE(ierr, 0) << a << " " << p;
      const Ratio r = gr(a, x);
      if (p <= 0.5)
        EXPECT_LT(relerr(r.p, p), 1e-9) << a << " " << p;
      else
        EXPECT_LT(relerr(r.q, q), 1e-9) << a << " " << p;
    }
  auto inv = [](double a, double p, double q, double x0, int *ierr) {
    double x;
    gaminv(&a, &x, &x0, &p, &q, ierr);
    return x;
  };
  int ierr;
  EXPECT_EQ(inv(2.0, 0.0, 1.0, 0, &ierr), 0.0);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(inv(2.0, 1.0, 0.0, 0, &ierr), std::numeric_limits<double>::max());
  EXPECT_EQ(ierr, 0);
  EXPECT_LT(relerr(inv(1.0, 0.3, 0.7, 0, &ierr), -std::log(0.7)), 1e-15);
  EXPECT_EQ(ierr, 0);
  EXPECT_LT(relerr(inv(1.0, 0.05, 0.95, 0, &ierr), -std::log1p(-0.05)), 1e-15);
  EXPECT_EQ(inv(0.0, 0.5, 0.5, 0, &ierr), 0.0);
  EXPECT_EQ(ierr, -2);
  // p + q = 0.9 here, which gives -4; the call before it gives -2 for a = 0.
  inv(2.0, 0.3, 0.6, 0, &ierr);
  EXPECT_EQ(ierr, -4);
  const double med = inv(0.5, 0.5, 0.5, 0, &ierr);
  EXPECT_GT(ierr, 0);
  EXPECT_NEAR(med, 0.2274682115, 1e-9);
  // For tiny a the solution is near p^(1/a) = 0.5^(1e300), far below the range of a double, so 0
  // comes back with a code of its own.
  EXPECT_EQ(inv(1e-300, 0.5, 0.5, 0, &ierr), 0.0);
  EXPECT_EQ(ierr, -3);
  // A starting value goes straight to the iteration.
  const double xs = inv(4.0, 0.2, 0.8, 3.0, &ierr);
  EXPECT_GT(ierr, 0);
  EXPECT_LT(relerr(gr(4.0, xs).p, 0.2), 1e-9);
}

TEST(BetaRatio, StatusCodes) {
  struct Case {
    double a, b, x, y;
    int ierr;
  };
  // The codes in order: 1 for a negative parameter, 2 for a = b = 0, 3 for x outside [0, 1], 4 for
  // y outside it, 5 for x + y not 1, 6 for x = a = 0 and 7 for y = b = 0. In the third row y is
  // bad as well, so x must be checked first. The 9s put in w and w1 show that a refused call
  // clears both.
  const Case cases[] = {{-1, 2, 0.5, 0.5, 1}, {0, 0, 0.5, 0.5, 2},  {2, 3, 1.5, -0.5, 3},
                        {2, 3, 0.5, -0.1, 4}, {2, 3, 0.3, 0.6, 5},  {0, 3, 0.0, 1.0, 6},
                        {2, 0, 1.0, 0.0, 7},  {2, 3, 0.25, 0.75, 0}};
  for (const Case &c : cases) {
    double a = c.a, b = c.b, x = c.x, y = c.y, w = 9, w1 = 9;
    int ierr = 99;
    bratio(&a, &b, &x, &y, &w, &w1, &ierr);
    EXPECT_EQ(ierr, c.ierr) << c.a << " " << c.b << " " << c.x << " " << c.y;
    if (c.ierr != 0) {
      EXPECT_EQ(w, 0.0);
      EXPECT_EQ(w1, 0.0);
    }
  }
  const double nan = std::nan("");
  double a = nan, b = 2, x = 0.5, y = 0.5, w, w1;
  int ierr;
  bratio(&a, &b, &x, &y, &w, &w1, &ierr);
  EXPECT_NE(ierr, 0);
}

TEST(BetaRatio, TrivialCases) {
  auto br = [](double a, double b, double x, double y, double *w, double *w1) {
    int ierr;
    bratio(&a, &b, &x, &y, w, w1, &ierr);
    return ierr;
  };
  double w, w1;
  EXPECT_EQ(br(2, 3, 0, 1, &w, &w1), 0);
  EXPECT_EQ(w, 0.0);
  EXPECT_EQ(w1, 1.0);
  EXPECT_EQ(br(2, 3, 1, 0, &w, &w1), 0);
  EXPECT_EQ(w, 1.0);
  // With a = 0 the mass sits at zero, so w is 1 for any x > 0; with b = 0 it sits at one and w is
  // 0. When both are tiny and equal it splits evenly, hence the 0.5 below.
  EXPECT_EQ(br(0, 3, 0.4, 0.6, &w, &w1), 0);
  EXPECT_EQ(w, 1.0);
  EXPECT_EQ(br(2, 0, 0.4, 0.6, &w, &w1), 0);
  EXPECT_EQ(w, 0.0);
  EXPECT_EQ(br(1e-20, 1e-20, 0.3, 0.7, &w, &w1), 0);
  EXPECT_EQ(w, 0.5);
  EXPECT_EQ(w1, 0.5);
  for (double x : {0.01, 0.3, 0.77}) {
    br(1, 1, x, 1 - x, &w, &w1);
    EXPECT_NEAR(w, x, 1e-16);
  }
  // a = b, x = 1/2 gives 1/2 whichever method is chosen.
  for (double a : {0.05, 0.7, 1.0, 3.0, 30.0, 150.0, 2000.0}) {
    br(a, a, 0.5, 0.5, &w, &w1);
    EXPECT_NEAR(w, 0.5, 5e-15) << a;
    EXPECT_NEAR(w1, 0.5, 5e-15) << a;
  }
}

TEST(BetaRatio, OneCasePerRegionAgainstHighPrecision) {
  for (const auto &r : ref_bratio) {
    // y is read from the table and not formed as 1 - x, so it keeps its own digits when x is close
    // to 1.
    double a = r[0], b = r[1], x = r[2], y = r[3], w, w1;
    int ierr;
    bratio(&a, &b, &x, &y, &w, &w1, &ierr);
    ASSERT_EQ(ierr, 0);
    // The smaller of the two is computed directly: relative accuracy there.
    if (r[4] <= r[5])
      EXPECT_LT(relerr(w, r[4]), 2e-14) << a << " " << b << " " << x;
    else
      EXPECT_LT(relerr(w1, r[5]), 2e-14) << a << " " << b << " " << x;
    EXPECT_NEAR(w + w1, 1.0, 2.3e-16);
    EXPECT_GE(w, 0.0);
    EXPECT_LE(w, 1.0);
  }
}

TEST(BetaRatio, SymmetryAndKernelsOnAGrid) {
  // I_x(a,b) = 1 - I_{1-x}(b,a) and the recurrence
  // I_x(a+1,b) = I_x(a,b) - x^a y^b / (a B(a,b)) over all regions.
  for (double a : {0.02, 0.6, 1.5, 7.0, 45.0, 400.0})
    for (double b : {0.03, 0.8, 2.5, 16.0, 120.0})
      for (double x : {0.02, 0.35, 0.5, 0.81, 0.995}) {
        double aa = a, bb = b, xx = x, yy = 1 - x, w, w1, v, v1;
        int ierr;
        bratio(&aa, &bb, &xx, &yy, &w, &w1, &ierr);
        // Swapping a with b and x with y exchanges the two results, so the complement v1 of this
        // call has to match w of the first.
        double a2 = b, b2 = a, x2 = 1 - x, y2 = x;
        bratio(&a2, &b2, &x2, &y2, &v, &v1, &ierr);
        // The tolerance follows the smaller result: 4e-15 * 50 = 2e-13 when both are 0.5, and a
        // floor of 4e-17 once the smaller is under 1e-4.
        EXPECT_NEAR(w, v1, 4e-15 * std::max(std::min(w, w1) * 100, 1e-2))
            << a << " " << b << " " << x;
        double ap1 = a + 1, u, u1;
        bratio(&ap1, &bb, &xx, &yy, &u, &u1, &ierr);
        // Formed through logarithms because the powers alone can underflow: 0.02^400 is about
        // 1e-680. The three lgamma terms make up ln B(a, b).
        const double term = std::exp(a * std::log(x) + b * std::log1p(-x) - std::log(a) -
                                     (std::lgamma(a) + std::lgamma(b) - std::lgamma(a + b)));
        // w - u cancels when the term is small beside w, so the bound also allows a share of w.
        EXPECT_NEAR(w - u, term, 1e-12 * std::max(term, 1e-3) + 1e-13 * w)
            << a << " " << b << " " << x;
      }
}
