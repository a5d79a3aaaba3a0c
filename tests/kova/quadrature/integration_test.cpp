// Integration entry points: composite rules, Gauss-Kronrod on finite and
// infinite ranges, break points and the two-dimensional forms.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "kova/kova_quadrature.h"

namespace {

struct Counted {
  std::function<double(double)> g;
  int calls = 0;
  // The record points back at this object, so the counter has to stay alive and unmoved while an
  // integrator holds the record.
  KovaFunc rec() { return KovaFunc{&Counted::call, this}; }
  static double call(double x, void *p) {
    Counted *c = static_cast<Counted *>(p);
    ++c->calls;
    return c->g(x);
  }
};

// The two-variable counterpart: one count is one (x, y) pair, so grid sizes can be read off as
// products.
struct Counted2 {
  std::function<double(double, double)> g;
  int calls = 0;
  KovaFunc2D rec() { return KovaFunc2D{&Counted2::call, this}; }
  static double call(double x, double y, void *p) {
    Counted2 *c = static_cast<Counted2 *>(p);
    ++c->calls;
    return c->g(x, y);
  }
};

TEST(CompositeRules, EvaluationCountsAndSingleInterval) {
  auto g = [](double x) { return std::exp(x); };
  for (int n : {1, 2, 7}) {
    // Each rule gets its own counter, since the three costs are compared separately below.
    Counted r{g}, t{g}, s{g};
    KovaFunc fr = r.rec(), ft = t.rec(), fs = s.rec();
    const double vr = kova_integration(&fr, 0.0, 1.0, n, "rect");
    const double vt = kova_integration(&ft, 0.0, 1.0, n, "trap");
    const double vs = kova_integration(&fs, 0.0, 1.0, n, "simpson");
    // Points shared by neighbouring intervals are evaluated once. For n = 2 the three rules cost
    // 2, 3 and 5 calls.
    EXPECT_EQ(r.calls, n);
    EXPECT_EQ(t.calls, n + 1);
    EXPECT_EQ(s.calls, 2 * n + 1);
    if (n == 1) {
      const double e = std::exp(1.0);
      // One rectangle on [0, 1] gives exp(0) = 1, which shows that the height is taken at the left
      // end.
      EXPECT_DOUBLE_EQ(vr, 1.0);
      EXPECT_DOUBLE_EQ(vt, (1.0 + e) / 2);
      EXPECT_DOUBLE_EQ(vs, (1.0 + 4 * std::exp(0.5) + e) / 6);
    }
  }
}

TEST(CompositeRules, ConvergenceOrders) {
  // Errors on exp over [0, 1] fall like h, h^2 and h^4.
  Counted c{[](double x) { return std::exp(x); }};
  KovaFunc f = c.rec();
  const double exact = std::exp(1.0) - 1.0;
  struct {
    const char *meth;
    double order;
  } rules[] = {{"rect", 1}, {"trap", 2}, {"simpson", 4}};
  for (const auto &r : rules) {
    const double e1 = std::fabs(kova_integration(&f, 0, 1, 10, r.meth) - exact);
    const double e2 = std::fabs(kova_integration(&f, 0, 1, 20, r.meth) - exact);
    // Doubling the number of intervals divides the error by 2^order, so the log of the ratio
    // recovers the order: Simpson's errors differ by a factor near 16, and log2(16) = 4.
    EXPECT_NEAR(std::log2(e1 / e2), r.order, 0.1) << r.meth;
  }
  // The trapezoidal error is about h^2/12 (e - 1), or 1.4e-3 for h = 0.1, just inside the bound.
  EXPECT_NEAR(kova_integration(&f, 0, 1, 10, "trap"), exact, 2e-3);
  Counted one{[](double) { return 1.0; }};
  f = one.rec();
  EXPECT_NEAR(kova_integration(&f, 0, 1, 10, "trap"), 1.0, 1e-15);
  EXPECT_EQ(one.calls, 11);
  // Equal bounds make the step width zero, so the sum is exactly 0 and needs no tolerance.
  for (const char *m : {"rect", "trap", "simpson"}) EXPECT_EQ(kova_integration(&f, 2, 2, 5, m), 0);
}

TEST(CompositeRules, UnknownMethodIsAnErrorNotAnAbort) {
  Counted c{[](double x) { return x; }};
  KovaFunc f = c.rec();
  // Names are matched whole and with regard to case, so a wrong capital or an extra letter is
  // enough to get NaN.
  for (const char *m : {"Rect", "TRAP", "simpsons", ""}) {
    EXPECT_TRUE(std::isnan(kova_integration(&f, 0, 1, 4, m))) << m;
  }
  EXPECT_TRUE(std::isnan(kova_integration(&f, 0, 1, 4, nullptr)));
  // The name is checked before any sampling, so a bad one costs no evaluations.
  EXPECT_EQ(c.calls, 0);
  Counted2 c2{[](double x, double y) { return x * y; }};
  KovaFunc2D f2 = c2.rec();
  EXPECT_TRUE(std::isnan(kova_integration_2d(&f2, 0, 1, 0, 1, 3, 3, "gauss")));
  EXPECT_EQ(c2.calls, 0);
}

TEST(CompositeRules, TwoDimensionalProductGrid) {
  Counted2 c{[](double x, double y) { return x * x * y * y * y; }};
  KovaFunc2D f = c.rec();
  // Simpson is exact for cubics in each variable.
  const double v = kova_integration_2d(&f, 0, 2, -1, 1, 4, 3, "simpson");
  // y^3 is odd over [-1, 1], so the exact value is 0 and only an absolute tolerance makes sense.
  EXPECT_NEAR(v, (8.0 / 3.0) * 0.0, 1e-14);
  c.calls = 0;
  const double w = kova_integration_2d(&f, 0, 2, 0, 1, 4, 3, "simpson");
  EXPECT_NEAR(w, (8.0 / 3.0) * 0.25, 1e-14);
  // Four and three Simpson intervals need 2*4 + 1 = 9 and 2*3 + 1 = 7 points, and the product grid
  // evaluates each pair once.
  EXPECT_EQ(c.calls, 9 * 7);
  c.calls = 0;
  kova_integration_2d(&f, 0, 2, 0, 1, 4, 3, "trap");
  EXPECT_EQ(c.calls, 5 * 4);
}

TEST(GaussKronrodEntry, NonAdaptive) {
  Counted c{[](double x) { return std::pow(x, 19); }};
  KovaFunc f = c.rec();
  double result, abserr;
  int neval;
  EXPECT_EQ(kova_integration_GK(&f, 0, 1, 1e-10, 0, &result, &abserr, &neval), 0);
  // The first rule already meets the tolerance for x^19, so the longer rules are not tried.
  EXPECT_EQ(neval, 21);
  EXPECT_NEAR(result, 0.05, 1e-15);
  // Reversed bounds are accepted and change the sign of the result.
  EXPECT_EQ(kova_integration_qng(&f, 1, 0, 1e-10, 0, &result, &abserr, &neval), 0);
  EXPECT_NEAR(result, -0.05, 1e-15);
  // Zero tolerances: a failure status, not the end of the process.
  EXPECT_EQ(kova_integration_GK(&f, 0, 1, 0, 0, &result, &abserr, &neval), 1);
  // Rejected tolerances clear the outputs, so the -0.05 from the call before does not survive.
  EXPECT_EQ(result, 0.0);
  EXPECT_EQ(neval, 0);
  // A singular integrand misses a tight tolerance: status 1 with the 87-point value.
  Counted s{[](double x) { return 1 / std::sqrt(x); }};
  f = s.rec();
  EXPECT_EQ(kova_integration_GK(&f, 0, 1, 0, 1e-10, &result, &abserr, &neval), 1);
  EXPECT_EQ(neval, 87);
  // Even on failure the reported error has to cover the true one; the exact integral is 2.
  EXPECT_LE(std::fabs(result - 2.0), abserr);
}

TEST(AdaptiveEntry, FiniteAndInfiniteRanges) {
  double result, abserr;
  int neval;
  Counted s{[](double x) { return 1 / std::sqrt(x); }};
  KovaFunc f = s.rec();
  EXPECT_EQ(kova_integration_qag(&f, 0, 1, 0, 1e-10, 0, &result, &abserr, &neval), 0);
  EXPECT_NEAR(result, 2.0, 1e-10);
  EXPECT_LE(std::fabs(result - 2.0), abserr);
  // The first pass costs 21 points, and each bisection replaces one interval by two, adding 42.
  // The total is 21 + 42k, which leaves 21 modulo 42.
  EXPECT_EQ(neval % 42, 21);

  Counted e{[](double x) { return std::exp(-x); }};
  f = e.rec();
  EXPECT_EQ(kova_integration_qag(&f, 0, INFINITY, 1e-12, 1e-10, 0, &result, &abserr, &neval), 0);
  EXPECT_NEAR(result, 1.0, 1e-10);
  // Infinite ranges use a 15-point rule, so the total is 15 + 30k.
  EXPECT_EQ(neval % 30, 15);
  EXPECT_EQ(e.calls, neval);
  const int n1 = neval;
  EXPECT_EQ(kova_integration_qag(&f, INFINITY, 0, 1e-12, 1e-10, 0, &result, &abserr, &neval), 0);
  EXPECT_NEAR(result, -1.0, 1e-10);
  // Swapping the bounds only flips the sign; the work done is the same.
  EXPECT_EQ(neval, n1);

  Counted g{[](double x) { return std::exp(-x * x); }};
  f = g.rec();
  EXPECT_EQ(
      kova_integration_qag(&f, -INFINITY, INFINITY, 1e-12, 1e-10, 0, &result, &abserr, &neval), 0);
  EXPECT_NEAR(result, std::sqrt(M_PI), 1e-10);
  // On the whole line each point stands for one on either side, which doubles the cost to 30 +
  // 60k.
  EXPECT_EQ(neval % 60, 30);
  EXPECT_EQ(kova_integration_qag(&f, -INFINITY, 0, 1e-12, 1e-10, 0, &result, &abserr, &neval), 0);
  EXPECT_NEAR(result, std::sqrt(M_PI) / 2, 1e-10);

  g.calls = 0;
  // Equal bounds must be caught before any arithmetic on them, because infinity minus infinity is
  // NaN.
  EXPECT_EQ(kova_integration_qag(&f, INFINITY, INFINITY, 0, 1e-10, 0, &result, &abserr, &neval), 0);
  EXPECT_EQ(result, 0.0);
  EXPECT_EQ(neval, 0);
  EXPECT_EQ(g.calls, 0);
}

TEST(AdaptiveEntry, FailuresReturnOne) {
  double result, abserr;
  int neval;
  Counted c{[](double x) { return std::cos(30 * x); }};
  KovaFunc f = c.rec();
  // The 1 before the outputs allows a single interval. One 21-point pass cannot resolve cos(30x)
  // to 1e-12, and no bisection may follow.
  EXPECT_EQ(kova_integration_qag(&f, 0, 1, 0, 1e-12, 1, &result, &abserr, &neval), 1);
  EXPECT_EQ(neval, 21);
  c.calls = 0;
  EXPECT_EQ(kova_integration_qag(&f, 0, 1, 0, 0, 0, &result, &abserr, &neval), 1);
  EXPECT_EQ(result, 0.0);
  EXPECT_EQ(neval, 0);
  // Two zero tolerances are refused before the integrand is touched.
  EXPECT_EQ(c.calls, 0);
}

TEST(AdaptiveEntry, BreakPoints) {
  // The guard returns 0 at the singular point itself, where the logarithm would be minus infinity
  // and spoil the whole sum.
  Counted c{
      [](double x) { return std::fabs(x - 0.25) < 1e-300 ? 0 : std::log(std::fabs(x - 0.25)); }};
  KovaFunc f = c.rec();
  // The integral of log|x - c| over [0, 1] is (1-c) log(1-c) - (1-c) + c log(c) - c, here with c =
  // 0.25.
  const double exact = 0.75 * std::log(0.75) - 0.75 + 0.25 * std::log(0.25) - 0.25;
  double result, abserr;
  int neval;
  double bp[1] = {0.25};
  // The vector is a view of bp, not a copy: the later write to bp[0] changes the break point that
  // v passes on.
  KovaVect v = kova_vect_wrap_array(bp, 1);
  EXPECT_EQ(kova_integration_qagp(&f, 0, 1, &v, 0, 1e-10, 0, &result, &abserr, &neval), 0);
  EXPECT_NEAR(result, exact, 1e-10);
  EXPECT_LE(std::fabs(result - exact), abserr);
  EXPECT_EQ(kova_integration_qagp(&f, 1, 0, &v, 0, 1e-10, 0, &result, &abserr, &neval), 0);
  EXPECT_NEAR(result, -exact, 1e-10);
  // Length zero means no break points. The singularity must then be found by bisection alone, and
  // the check is a little looser.
  KovaVect empty = kova_vect_wrap_array(bp, 0);
  EXPECT_EQ(kova_integration_qagp(&f, 0, 1, &empty, 0, 1e-10, 0, &result, &abserr, &neval), 0);
  EXPECT_NEAR(result, exact, 1e-9);
  bp[0] = 2.0;
  // A break point of 2 lies outside [0, 1], so the call fails and clears the result.
  EXPECT_EQ(kova_integration_qagp(&f, 0, 1, &v, 0, 1e-10, 0, &result, &abserr, &neval), 1);
  EXPECT_EQ(result, 0.0);
}

TEST(NestedEntry, ProductOfCoordinates) {
  Counted2 c{[](double x, double y) { return x * y; }};
  KovaFunc2D f = c.rec();
  double result, abserr;
  int neval;
  EXPECT_EQ(kova_integration_GK2D(&f, 0, 1, 0, 1, 1e-10, 0, &result, &abserr, &neval), 0);
  EXPECT_NEAR(result, 0.25, 1e-15);
  // Each of the 21 outer points runs a 21-point inner integral: 21 * 21 = 441.
  EXPECT_EQ(neval, 441);
  EXPECT_EQ(c.calls, 441);
  EXPECT_EQ(kova_integration_qng_2d(&f, 0, 2, 0, 3, 1e-10, 0, &result, &abserr, &neval), 0);
  // The integral factors into 2 for x over [0, 2] and 4.5 for y over [0, 3].
  EXPECT_NEAR(result, 9.0, 1e-13);
}

TEST(NestedEntry, FailedInnerIntegralKeepsItsEstimate) {
  // The inner integral of y^(-1/2) misses a tight tolerance at every x: the
  // call reports 1, and the outer result still uses the inner estimates.
  Counted2 c{[](double x, double y) { return (1 + x) / std::sqrt(y); }};
  KovaFunc2D f = c.rec();
  double result, abserr;
  int neval;
  EXPECT_EQ(kova_integration_GK2D(&f, 0, 1, 0, 1, 0, 1e-9, &result, &abserr, &neval), 1);
  // The exact value is 1.5 * 2 = 3. The wide margin allows for the error that the inner rule
  // leaves at y = 0.
  EXPECT_NEAR(result, 3.0, 0.05);
  // neval adds up the inner evaluations, not just the outer points.
  EXPECT_EQ(neval, c.calls);
  // Invalid tolerances: failure without any evaluation.
  c.calls = 0;
  EXPECT_EQ(kova_integration_GK2D(&f, 0, 1, 0, 1, 0, 0, &result, &abserr, &neval), 1);
  EXPECT_EQ(c.calls, 0);
}

}  // namespace
