// Gauss-Kronrod kernels, the non-adaptive sequence and the adaptive
// integrators, checked against closed-form integrals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "kova/kova_quadrature.h"

namespace {

// Spacing of doubles at 1, about 2.2e-16; the round-off floors and tolerance limits below are
// multiples of it.
const double kEps = std::numeric_limits<double>::epsilon();

// An integrand that counts its evaluations.
struct Counted {
  std::function<double(double)> g;
  int calls = 0;
  // Binds the record to this object's address, so assigning a new record to f also switches which
  // counter is charged.
  KovaFunc rec() { return KovaFunc{&Counted::call, this}; }
  static double call(double x, void *p) {
    Counted *c = static_cast<Counted *>(p);
    ++c->calls;
    return c->g(x);
  }
};

// The signature shared by the fixed rules, which lets one loop run them all. The bounds go in by
// address; the result, its error estimate and two auxiliary integrals come out.
typedef int (*Kernel)(const KovaFunc *, const double *, const double *, double *, double *,
                      double *, double *);

// gauss is the size n of the embedded Gauss rule, and points is 2n + 1.
struct KernelCase {
  Kernel k;
  int points;
  int gauss;
};

const KernelCase kKernels[] = {{kova_dqk15, 15, 7},  {kova_dqk21, 21, 10}, {kova_dqk31, 31, 15},
                               {kova_dqk41, 41, 20}, {kova_dqk51, 51, 25}, {kova_dqk61, 61, 30}};

TEST(GaussKronrodKernels, ExactForPolynomialsUpToKronrodDegree) {
  // A Kronrod rule of 2n+1 points integrates degree 3n+1 exactly; on [-1, 2]
  // the integral of x^d is (2^(d+1) + (-1)^d) / (d+1).
  for (const auto &kc : kKernels) {
    const int n = kc.gauss;
    // For the 15-point rule n = 7 and d = 22, so the exact value is (2^23 + 1)/23. For the
    // 21-point rule d = 31 is odd and the sign turns: (2^32 - 1)/32.
    const int d = 3 * n + 1;
    Counted c{[d](double x) { return std::pow(x, d); }};
    KovaFunc f = c.rec();
    const double a = -1.0, b = 2.0;
    double result, abserr, resabs, resasc;
    kc.k(&f, &a, &b, &result, &abserr, &resabs, &resasc);
    const double exact = (std::ldexp(1.0, d + 1) + (d % 2 ? -1.0 : 1.0)) / (d + 1);
    // The comparison is relative because the integrals grow like 2^(d+1), far beyond the reach of
    // a fixed tolerance.
    EXPECT_NEAR(result / exact, 1.0, 1e-13) << kc.points;
    EXPECT_EQ(c.calls, kc.points);
    // resabs approximates the integral of |f|, which cannot be smaller than the size of the
    // integral itself.
    EXPECT_GE(resabs, std::fabs(result));
  }
}

TEST(GaussKronrodKernels, ErrorEstimateBoundsTheError) {
  // exp(3x) on [0, 1] (smooth) and sqrt(x) (end-point singularity).
  for (const auto &kc : kKernels) {
    Counted e{[](double x) { return std::exp(3 * x); }};
    Counted s{[](double x) { return std::sqrt(x); }};
    // Pointers are used so that the address can tell the two integrands apart when the exact value
    // is chosen.
    for (auto *c : {&e, &s}) {
      KovaFunc f = c->rec();
      const double a = 0.0, b = 1.0;
      double result, abserr, resabs, resasc;
      kc.k(&f, &a, &b, &result, &abserr, &resabs, &resasc);
      const double exact = (c == &e) ? (std::exp(3.0) - 1.0) / 3.0 : 2.0 / 3.0;
      // The estimate must cover the true error even for sqrt(x), whose slope is infinite at 0.
      EXPECT_LE(std::fabs(result - exact), abserr) << kc.points;
      EXPECT_GE(abserr, 0.0);
    }
  }
}

TEST(GaussKronrodKernels, ConstantIntegrandGivesTheRoundoffFloor) {
  for (const auto &kc : kKernels) {
    Counted c{[](double) { return 1.0; }};
    KovaFunc f = c.rec();
    const double a = 0.0, b = 1.0;
    double result, abserr, resabs, resasc;
    kc.k(&f, &a, &b, &result, &abserr, &resabs, &resasc);
    EXPECT_NEAR(result, 1.0, 4 * kEps);
    // Both rules of a pair integrate a constant exactly, so their difference carries no
    // information and the estimate falls back to 50 eps times resabs. With resabs = 1 that is
    // about 1.1e-14.
    EXPECT_NEAR(abserr, 50 * kEps, 1e-12 * 50 * kEps);
  }
}

TEST(GaussKronrodKernels, TransformedKernelEvaluationCounts) {
  Counted c{[](double x) { return std::exp(-x * x); }};
  KovaFunc f = c.rec();
  // The interval [0, 1] is in the transformed variable and stands for the entire infinite range;
  // boun is the finite end of that range.
  const double boun = 0.0, a = 0.0, b = 1.0;
  double result, abserr, resabs, resasc;
  // 1 selects the range above the bound, -1 the range below it, and 2 the whole line.
  for (int inf : {1, -1, 2}) {
    c.calls = 0;
    kova_dqk15i(&f, &boun, &inf, &a, &b, &result, &abserr, &resabs, &resasc);
    // On the whole line each of the 15 points is evaluated on both sides, giving 30 calls.
    EXPECT_EQ(c.calls, inf == 2 ? 30 : 15);
    const double exact = std::sqrt(M_PI) * (inf == 2 ? 1.0 : 0.5);
    EXPECT_LE(std::fabs(result - exact), abserr);
  }
}

TEST(NonAdaptive, DegreeNineteenIsExactWithTwentyOnePoints) {
  Counted c{[](double x) { return std::pow(x, 19); }};
  KovaFunc f = c.rec();
  // Inputs are taken by address, so even constants need named variables.
  const double a = 0, b = 1, epsabs = 1e-10, epsrel = 0;
  double result, abserr;
  int neval, ier;
  kova_dqng(&f, &a, &b, &epsabs, &epsrel, &result, &abserr, &neval, &ier);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(neval, 21);
  EXPECT_EQ(c.calls, 21);
  EXPECT_NEAR(result, 0.05, 1e-15);
}

TEST(NonAdaptive, StepsThroughFortyThreeAndEightySevenPoints) {
  // cos(14x) on [0, 1] is met by the 43-point rule at 1e-13 relative; a
  // kink needs all 87 points and misses a tight tolerance, reporting ier 1.
  Counted e{[](double x) { return std::cos(14 * x); }};
  KovaFunc f = e.rec();
  // The zero absolute tolerance leaves the relative one alone to decide when to stop. The
  // variables are not const because the second integrand changes epsrel.
  double a = 0, b = 1, epsabs = 0, epsrel = 1e-13, result, abserr;
  int neval, ier;
  kova_dqng(&f, &a, &b, &epsabs, &epsrel, &result, &abserr, &neval, &ier);
  EXPECT_EQ(ier, 0);
  // The 21-point result was not accepted and the 43-point one was. The counter agrees with neval,
  // so the longer rule reuses the earlier values.
  EXPECT_EQ(neval, 43);
  EXPECT_EQ(e.calls, 43);
  EXPECT_NEAR(result, std::sin(14.0) / 14, 1e-14);

  Counted k{[](double x) { return std::fabs(x - 0.3); }};
  f = k.rec();
  epsrel = 1e-12;
  kova_dqng(&f, &a, &b, &epsabs, &epsrel, &result, &abserr, &neval, &ier);
  EXPECT_EQ(ier, 1);
  EXPECT_EQ(neval, 87);
  EXPECT_EQ(k.calls, 87);
  // The exact value is 0.3^2/2 + 0.7^2/2 = 0.045 + 0.245 = 0.29.
  EXPECT_LE(std::fabs(result - 0.29), abserr);
}

TEST(NonAdaptive, EqualAndReversedBounds) {
  Counted c{[](double x) { return std::cos(x); }};
  KovaFunc f = c.rec();
  double a = 0.5, b = 0.5, epsabs = 0, epsrel = 1e-10, result, abserr;
  int neval, ier;
  kova_dqng(&f, &a, &b, &epsabs, &epsrel, &result, &abserr, &neval, &ier);
  EXPECT_EQ(result, 0.0);
  EXPECT_EQ(abserr, 0.0);
  EXPECT_EQ(ier, 0);
  // Equal bounds are not short-cut here: the rule runs with zero width and all 21 points fall on
  // 0.5.
  EXPECT_EQ(neval, 21);
  EXPECT_EQ(c.calls, 21);
  // Reversed bounds make the width negative, which turns the sign of sin(1).
  a = 1.0;
  b = 0.0;
  kova_dqng(&f, &a, &b, &epsabs, &epsrel, &result, &abserr, &neval, &ier);
  EXPECT_EQ(ier, 0);
  EXPECT_NEAR(result, -std::sin(1.0), 1e-14);
}

TEST(NonAdaptive, ToleranceValidityIsReportedNotFatal) {
  Counted c{[](double x) { return x; }};
  KovaFunc f = c.rec();
  // The outputs start at 7 so that the zeros checked below must have been written by the routine.
  double a = 0, b = 1, result = 7, abserr = 7;
  int neval = 7, ier = 7;
  // The limit itself is still valid: with epsabs = 0, a relative tolerance of 50 eps passes and 49
  // eps does not.
  double epsabs = 0, epsrel = 50 * kEps;  // smallest valid relative tolerance
  kova_dqng(&f, &a, &b, &epsabs, &epsrel, &result, &abserr, &neval, &ier);
  EXPECT_EQ(ier, 0);
  EXPECT_NEAR(result, 0.5, 1e-15);
  epsrel = 49 * kEps;
  c.calls = 0;
  kova_dqng(&f, &a, &b, &epsabs, &epsrel, &result, &abserr, &neval, &ier);
  // Status 6 marks invalid input. The outputs are cleared and the integrand is never called.
  EXPECT_EQ(ier, 6);
  EXPECT_EQ(result, 0.0);
  EXPECT_EQ(abserr, 0.0);
  EXPECT_EQ(neval, 0);
  EXPECT_EQ(c.calls, 0);
  epsabs = 1e-300;  // any positive absolute tolerance is valid
  epsrel = 0;
  kova_dqng(&f, &a, &b, &epsabs, &epsrel, &result, &abserr, &neval, &ier);
  // Only the validity is checked. An error of 1e-300 is below the round-off floor, so another
  // failure status is acceptable.
  EXPECT_NE(ier, 6);
}

// An integrand with its bounds and exact integral; the name only labels a failed check.
struct AdaptiveCase {
  const char *name;
  std::function<double(double)> g;
  double a, b, exact;
};

// Integrals with closed forms, several with end-point singularities.
std::vector<AdaptiveCase> finite_cases() {
  // The singularities are of different strength: x^-0.9 is barely integrable, with value 1/(1 -
  // 0.9) = 10. In log_abs_kink the singular point 0.3 lies inside the range and the integrator is
  // not told about it.
  return {
      {"inv_sqrt", [](double x) { return 1 / std::sqrt(x); }, 0, 1, 2.0},
      {"log", [](double x) { return std::log(x); }, 0, 1, -1.0},
      {"sqrt_log", [](double x) { return std::sqrt(x) * std::log(x); }, 0, 1, -4.0 / 9.0},
      {"x^-0.9", [](double x) { return std::pow(x, -0.9); }, 0, 1, 10.0},
      {"oscillating", [](double x) { return std::cos(50 * x); }, 0, 1, std::sin(50.0) / 50},
      {"runge", [](double x) { return 1 / (1 + 25 * x * x); }, -1, 1, 0.4 * std::atan(5.0)},
      {"log_abs_kink", [](double x) { return std::log(std::fabs(x - 0.3)); }, 0, 1,
       0.7 * std::log(0.7) - 0.7 + 0.3 * std::log(0.3) - 0.3},
  };
}

TEST(AdaptiveExtrapolating, ClosedFormsWithErrorBounds) {
  for (const auto &tc : finite_cases()) {
    Counted c{tc.g};
    KovaFunc f = c.rec();
    // The caller owns the workspace. Each list needs limit entries, one for each interval that
    // bisection may create.
    std::vector<double> al(200), bl(200), rl(200), el(200);
    std::vector<int> io(200);
    double epsabs = 0, epsrel = 1e-10, result, abserr;
    int limit = 200, neval, ier, last;
    kova_dqagse(&f, &tc.a, &tc.b, &epsabs, &epsrel, &limit, &result, &abserr, &neval, &ier,
                al.data(), bl.data(), rl.data(), el.data(), io.data(), &last);
    EXPECT_EQ(ier, 0) << tc.name;
    EXPECT_LE(std::fabs(result - tc.exact), abserr) << tc.name;
    // Checked apart from abserr, because a huge error estimate would satisfy the line above
    // without the result being any good.
    EXPECT_LE(std::fabs(result - tc.exact), 1e-9 * std::fabs(tc.exact)) << tc.name;
    // last is the number of intervals at the end, reached by last - 1 bisections: 21 + 42 (last -
    // 1). One interval gives 21 and three give 105.
    EXPECT_EQ(neval, 42 * last - 21) << tc.name;
    EXPECT_EQ(c.calls, neval) << tc.name;
  }
}

// The vector form visits the same abscissae in the same order, 21 per call,
// and returns the same result, error, status and subdivision bit for bit.
TEST(AdaptiveExtrapolating, VectorFormIsTheScalarOneBitForBit) {
  for (const auto &tc : finite_cases()) {
    SCOPED_TRACE(tc.name);
    Counted c{tc.g};
    KovaFunc f = c.rec();
    // Forwards a batch to the scalar integrand point by point, so both forms see the same function
    // and can differ only in how they call it.
    struct Vec {
      const KovaFunc *f;
      std::vector<double> xs;
      int calls = 0;
    } v{&f, {}};
    KovaFuncVec fv{[](const double *x, double *y, int n, void *p) {
                     Vec &w = *static_cast<Vec *>(p);
                     w.calls++;
                     // The batch size is fixed at one full 21-point rule.
                     EXPECT_EQ(n, 21);
                     for (int i = 0; i < n; i++) {
                       w.xs.push_back(x[i]);
                       y[i] = w.f->function(x[i], w.f->params);
                     }
                   },
                   &v};
    std::vector<double> al(200), bl(200), rl(200), el(200), al2(200), bl2(200), rl2(200), el2(200);
    std::vector<int> io(200), io2(200);
    double epsabs = 0, epsrel = 1e-10, r1, e1, r2, e2;
    int limit = 200, n1, ier1, last1, n2, ier2, last2;
    kova_dqagse(&f, &tc.a, &tc.b, &epsabs, &epsrel, &limit, &r1, &e1, &n1, &ier1, al.data(),
                bl.data(), rl.data(), el.data(), io.data(), &last1);
    // Must be saved now: the vector form calls the same integrand through w.f, so c.calls keeps
    // growing during the next run.
    const int scalar_calls = c.calls;
    kova_dqagse_vec(&fv, &tc.a, &tc.b, &epsabs, &epsrel, &limit, &r2, &e2, &n2, &ier2, al2.data(),
                    bl2.data(), rl2.data(), el2.data(), io2.data(), &last2);
    // Exact comparison on purpose. Summing the same values in another order could change the last
    // bits and so the choice of later bisections.
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(e1, e2);
    EXPECT_EQ(ier1, ier2);
    EXPECT_EQ(last1, last2);
    EXPECT_EQ(n1, n2);
    EXPECT_EQ(static_cast<int>(v.xs.size()), scalar_calls);
    // Each batch covers 21 scalar evaluations, so the number of batches is the scalar count
    // divided by 21.
    EXPECT_EQ(v.calls * 21, scalar_calls);
    // Only the first last1 entries describe intervals; the rest of the workspace plays no part.
    for (int i = 0; i < last1; i++) EXPECT_EQ(al[i], al2[i]);
  }
}

TEST(AdaptiveExtrapolating, LimitOneStopsAfterTheFirstRule) {
  Counted c{[](double x) { return x * x; }};
  KovaFunc f = c.rec();
  std::vector<double> al(1), bl(1), rl(1), el(1);
  std::vector<int> io(1);
  double a = 0, b = 1, epsabs = 1e-10, epsrel = 0, result, abserr;
  int limit = 1, neval, ier, last;
  kova_dqagse(&f, &a, &b, &epsabs, &epsrel, &limit, &result, &abserr, &neval, &ier, al.data(),
              bl.data(), rl.data(), el.data(), io.data(), &last);
  // Status 1 says that the interval limit was reached, even though a single pass integrates x^2 to
  // rounding. The result is usable all the same.
  EXPECT_EQ(ier, 1);
  EXPECT_EQ(neval, 21);
  EXPECT_NEAR(result, 1.0 / 3.0, 1e-15);
}

TEST(AdaptiveExtrapolating, DivergentIntegralIsFlagged) {
  Counted c{[](double x) { return 1 / x; }};
  KovaFunc f = c.rec();
  std::vector<double> al(100), bl(100), rl(100), el(100);
  std::vector<int> io(100);
  double a = 0, b = 1, epsabs = 0, epsrel = 1e-8, result, abserr;
  int limit = 100, neval, ier, last;
  kova_dqagse(&f, &a, &b, &epsabs, &epsrel, &limit, &result, &abserr, &neval, &ier, al.data(),
              bl.data(), rl.data(), el.data(), io.data(), &last);
  // Any nonzero status will do, since divergence may show as slow convergence, round-off or an
  // exhausted limit.
  EXPECT_NE(ier, 0);
}

TEST(AdaptivePlain, KeysSelectRulesAndCountEvaluations) {
  // Indexed by key: 1 to 6 select the six rules, and values outside that range are taken as the
  // nearest one, so 0 acts like 1 and 7 like 6.
  const int points[] = {15, 15, 21, 31, 41, 51, 61, 61};
  for (int key = 0; key <= 7; ++key) {
    // A polynomial of degree 7 is exact for every pair: no bisection.
    Counted p{[](double x) { return std::pow(x, 7); }};
    KovaFunc f = p.rec();
    std::vector<double> al(50), bl(50), rl(50), el(50);
    std::vector<int> io(50);
    double a = 0, b = 2, epsabs = 0, epsrel = 1e-12, result, abserr;
    int limit = 50, neval, ier, last;
    kova_dqage(&f, &a, &b, &epsabs, &epsrel, &key, &limit, &result, &abserr, &neval, &ier,
               al.data(), bl.data(), rl.data(), el.data(), io.data(), &last);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(neval, points[key]) << key;
    // The integral of x^7 over [0, 2] is 2^8/8 = 32.
    EXPECT_NEAR(result, 32.0, 1e-12);

    // A peaked integrand needs bisections: neval = p (2k + 1).
    Counted q{[](double x) { return 1 / (1e-4 + (x - 0.37) * (x - 0.37)); }};
    // Redirects the record to the second integrand, whose counter is checked below.
    f = q.rec();
    a = 1;  // reversed bounds give the negative
    b = 0;
    kova_dqage(&f, &a, &b, &epsabs, &epsrel, &key, &limit, &result, &abserr, &neval, &ier,
               al.data(), bl.data(), rl.data(), el.data(), io.data(), &last);
    // An antiderivative is 100 atan(100 (x - 0.37)). From 1 down to 0 it changes by -100 (atan(63)
    // + atan(37)).
    const double exact = -100 * (std::atan(63.0) + std::atan(37.0));
    EXPECT_EQ(ier, 0) << key;
    EXPECT_LE(std::fabs(result - exact), abserr) << key;
    EXPECT_NEAR(result / exact, 1.0, 1e-11) << key;
    // The k bisections are last - 1 here, and each applies the chosen rule twice. With 21 points
    // and three intervals that makes 21 * 5 = 105.
    EXPECT_EQ(neval, points[key] * (2 * (last - 1) + 1)) << key;
    EXPECT_EQ(q.calls, neval) << key;
  }
}

TEST(AdaptivePlain, InvalidToleranceReturnsSix) {
  Counted c{[](double x) { return x; }};
  KovaFunc f = c.rec();
  std::vector<double> al(10), bl(10), rl(10), el(10);
  std::vector<int> io(10);
  // With no absolute tolerance, 1e-20 lies far below the smallest relative tolerance accepted.
  double a = 0, b = 1, epsabs = 0, epsrel = 1e-20, result, abserr;
  int key = 2, limit = 10, neval, ier, last;
  kova_dqage(&f, &a, &b, &epsabs, &epsrel, &key, &limit, &result, &abserr, &neval, &ier, al.data(),
             bl.data(), rl.data(), el.data(), io.data(), &last);
  EXPECT_EQ(ier, 6);
  EXPECT_EQ(result, 0.0);
  EXPECT_EQ(neval, 0);
  EXPECT_EQ(c.calls, 0);
}

TEST(AdaptiveInfinite, HalfAndWholeLine) {
  std::vector<double> al(100), bl(100), rl(100), el(100);
  std::vector<int> io(100);
  // The absolute tolerance is needed because one of the integrals is exactly 0, where a relative
  // one could never be met.
  double epsabs = 1e-12, epsrel = 1e-10, result, abserr;
  int limit = 100, neval, ier, last;
  // inf uses the same codes as the transformed kernel. For 2 the bound has no effect: the Gaussian
  // is given 5 and must still yield sqrt(pi).
  struct Case {
    std::function<double(double)> g;
    double bound;
    int inf;
    double exact;
  };
  const Case cases[] = {
      {[](double x) { return std::exp(-x); }, 0.0, 1, 1.0},
      {[](double x) { return std::exp(x); }, 1.0, -1, std::exp(1.0)},
      {[](double x) { return std::exp(-x * x); }, 5.0, 2, std::sqrt(M_PI)},
      {[](double x) { return 1 / (1 + x * x); }, 0.0, 2, M_PI},
      {[](double x) { return std::log(x) / (1 + x * x); }, 0.0, 1, 0.0},
      {[](double x) { return 1 / ((1 + x) * std::sqrt(x)); }, 0.0, 1, M_PI},
  };
  for (const auto &tc : cases) {
    Counted c{tc.g};
    KovaFunc f = c.rec();
    kova_dqagie(&f, &tc.bound, &tc.inf, &epsabs, &epsrel, &limit, &result, &abserr, &neval, &ier,
                al.data(), bl.data(), rl.data(), el.data(), io.data(), &last);
    EXPECT_EQ(ier, 0) << tc.exact;
    EXPECT_LE(std::fabs(result - tc.exact), std::max(abserr, 1e-300)) << tc.exact;
    // A fixed bound as well, so that a large error estimate cannot hide a poor result.
    EXPECT_NEAR(result, tc.exact, 1e-9) << tc.exact;
    // The first pass costs 15 and each bisection 30, so last intervals cost 30 last - 15. The
    // whole line doubles this.
    EXPECT_EQ(neval, (30 * last - 15) * (tc.inf == 2 ? 2 : 1));
    EXPECT_EQ(c.calls, neval);
  }
}

TEST(AdaptiveBreakPoints, SingularitiesAtBreakPoints) {
  // |x - 0.3|^(-1/2) + |x - 0.7|^(-1/2) on [0, 1] with the two break points
  // given in reverse order.
  Counted c{[](double x) {
    // Two singularities inside the range; once they are interval ends, the rule's interior points
    // do not fall on them.
    return 1 / std::sqrt(std::fabs(x - 0.3)) + 1 / std::sqrt(std::fabs(x - 0.7));
  }};
  KovaFunc f = c.rec();
  const int limit = 200;
  // pts and ndin need npts2 entries, one for each end or break point, while the other lists are
  // sized by limit.
  std::vector<double> al(limit), bl(limit), rl(limit), el(limit), pts(4);
  std::vector<int> io(limit), lev(limit), ndin(4);
  // Only the first two entries are break points. The array has npts2 = 4 places, two more than
  // there are points.
  double points[4] = {0.7, 0.3, 0, 0};
  double a = 0, b = 1, epsabs = 0, epsrel = 1e-10, result, abserr;
  int npts2 = 4, neval, ier, last;
  kova_dqagpe(&f, &a, &b, &npts2, points, &epsabs, &epsrel, &limit, &result, &abserr, &neval, &ier,
              al.data(), bl.data(), rl.data(), el.data(), pts.data(), io.data(), lev.data(),
              ndin.data(), &last);
  // Each term integrates to 2 (sqrt(0.3) + sqrt(0.7)), and by symmetry both give the same value,
  // about 5.54 in total.
  const double exact = 2 * (std::sqrt(0.3) + std::sqrt(0.7)) * 2;
  EXPECT_EQ(ier, 0);
  EXPECT_LE(std::fabs(result - exact), abserr);
  EXPECT_NEAR(result, exact, 1e-9);
  // Two break points make three starting intervals at 21 points each. Bisections begin from there
  // and add 42 apiece.
  EXPECT_EQ(neval, 21 * 3 + 42 * (last - 3));
  EXPECT_EQ(c.calls, neval);
  // The points come back in ascending order in pts, between the two ends of the range, although
  // they were passed as 0.7, 0.3.
  EXPECT_EQ(pts[1], 0.3);
  EXPECT_EQ(pts[2], 0.7);

  // Reversed bounds negate; limit = npts2 - 1 stops after the first pass.
  a = 1;
  b = 0;
  kova_dqagpe(&f, &a, &b, &npts2, points, &epsabs, &epsrel, &limit, &result, &abserr, &neval, &ier,
              al.data(), bl.data(), rl.data(), el.data(), pts.data(), io.data(), lev.data(),
              ndin.data(), &last);
  EXPECT_NEAR(result, -exact, 1e-9);
  // Three is exactly the number of starting intervals, so the first pass fits and no bisection is
  // allowed.
  int small_limit = 3;
  kova_dqagpe(&f, &a, &b, &npts2, points, &epsabs, &epsrel, &small_limit, &result, &abserr, &neval,
              &ier, al.data(), bl.data(), rl.data(), el.data(), pts.data(), io.data(), lev.data(),
              ndin.data(), &last);
  EXPECT_EQ(ier, 1);
  // Three intervals at 21 points: 63.
  EXPECT_EQ(neval, 63);

  // A break point outside the range, and too small a limit, are invalid.
  points[0] = 1.5;
  kova_dqagpe(&f, &a, &b, &npts2, points, &epsabs, &epsrel, &limit, &result, &abserr, &neval, &ier,
              al.data(), bl.data(), rl.data(), el.data(), pts.data(), io.data(), lev.data(),
              ndin.data(), &last);
  EXPECT_EQ(ier, 6);
  // The result is cleared, not left at the value of the call before.
  EXPECT_EQ(result, 0.0);
  // The valid break point is put back first, so that the limit alone can cause the next failure.
  points[0] = 0.7;
  // Two places cannot hold the three starting intervals, so the call is refused before any
  // evaluation.
  small_limit = 2;
  kova_dqagpe(&f, &a, &b, &npts2, points, &epsabs, &epsrel, &small_limit, &result, &abserr, &neval,
              &ier, al.data(), bl.data(), rl.data(), el.data(), pts.data(), io.data(), lev.data(),
              ndin.data(), &last);
  EXPECT_EQ(ier, 6);
  EXPECT_EQ(neval, 0);
}

TEST(ErrorList, KeepsTheLeadingEntriesOrdered) {
  // Emulates the bisection loop: the interval of largest error is split into
  // two with smaller errors, the larger staying in its place; the list must then name the largest
  // error first and keep its leading jupbn entries in decreasing order.
  const int limit = 40;
  std::vector<double> elist(limit);
  std::vector<int> iord(limit);
  // A fixed seed makes the sequence of splits the same on each run. The unsigned product wraps
  // modulo 2^32, which is well defined.
  unsigned seed = 12345;
  auto uniform = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    // Takes sixteen middle bits and scales them to [0, 1).
    return ((seed >> 8) & 0xffff) / 65536.0;
  };
  elist[0] = 1.0;
  // iord and maxerr count from 1, so each use as an index into elist subtracts 1.
  iord[0] = 1;
  int maxerr = 1, nrmax = 1;
  double ermax = 1.0;
  for (int last = 2; last <= limit; ++last) {
    // Read before the next line overwrites it, since both halves are scaled from the error of the
    // parent.
    const double old = elist[maxerr - 1];
    // Each half gets between 10% and 90% of the parent's error, so neither is larger than the
    // interval it came from.
    elist[maxerr - 1] = old * (0.1 + 0.8 * uniform());
    elist[last - 1] = old * (0.1 + 0.8 * uniform());
    // The half with the larger error keeps the place maxerr.
    if (elist[last - 1] > elist[maxerr - 1]) std::swap(elist[last - 1], elist[maxerr - 1]);
    // Expects the two new errors to be in place already. It inserts them into the order and moves
    // maxerr, ermax and nrmax on to the interval to split next.
    kova_dqpsrt(&limit, &last, &maxerr, &ermax, elist.data(), iord.data(), &nrmax);
    // With limit 40 the whole list is kept in order up to last = 22. After that only as many
    // entries as splits could still use are kept: 13 at last = 30 and 3 at last = 40.
    const int jupbn = (last > limit / 2 + 2) ? limit + 3 - last : last;
    double top = 0;
    for (int k = 0; k < last; ++k) top = std::max(top, elist[k]);
    // The true maximum is compared only while the full list is ordered, not once it has been cut
    // short.
    if (last <= limit / 2 + 2) {
      EXPECT_EQ(ermax, top) << last;
      EXPECT_EQ(elist[maxerr - 1], top) << last;
    }
    // The chain of neighbours proves the order of the leading entries; later ones carry no
    // promise.
    for (int k = 1; k < jupbn; ++k)
      EXPECT_GE(elist[iord[k - 1] - 1], elist[iord[k] - 1]) << last << " " << k;
  }
}

TEST(EpsilonAlgorithm, AcceleratesAnAlternatingSeries) {
  // Partial sums of 1 - 1/3 + 1/5 - ... converge like 1/n to pi/4.
  double epstab[52], res3la[3], result = 0, abserr = 0;
  // n is the current length of the table and nres counts the calls. Both are passed by address, so
  // they must persist over the loop.
  int n = 0, nres = 0;
  double s = 0;
  for (int k = 0; k < 12; ++k) {
    s += (k % 2 ? -1.0 : 1.0) / (2 * k + 1);
    // The new partial sum goes at index n, not k, because the routine may shorten the table. n is
    // raised before the call so that it counts the new entry.
    epstab[n] = s;
    ++n;
    kova_dqelg(&n, epstab, &result, &abserr, res3la, &nres);
    if (k == 0) {
      EXPECT_EQ(result, 1.0);
      // One element cannot be extrapolated, so the sum itself is returned with the largest double
      // as its error.
      EXPECT_EQ(abserr, std::numeric_limits<double>::max());
    }
  }
  // Twelve terms alone leave an error of about 1/48, or 0.02; the extrapolation gains more than
  // six digits.
  EXPECT_NEAR(result, M_PI / 4, 1e-8);
  EXPECT_LE(std::fabs(result - M_PI / 4), abserr);
  // Without this bound, the check above would also pass with the huge error that the first call
  // reports.
  EXPECT_LT(abserr, 1e-6);
}

}  // namespace
