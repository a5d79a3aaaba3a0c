// Extended-precision normal integrals Hh_n, I_n and exact factorials,
// against direct quadrature of their defining integrals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/math/kou_laplace/kou_special.h"

namespace {

const long double SQRT2PI = std::sqrt(2 * 3.14159265358979323846264338327950288L);

// Composite Simpson rule on [a, b] with n (even) intervals, in long double.
template <class F>
long double simpson(F f, long double a, long double b, int n) {
  const long double h = (b - a) / n;
  long double s = f(a) + f(b);
  for (int i = 1; i < n; ++i) s += (i % 2 ? 4 : 2) * f(a + i * h);
  return s * h / 3;
}

// Hh_n(x) = (1/n!) integral over [x, inf) of (t - x)^n e^(-t^2/2) dt.
long double hh_quad(int n, long double x) {
  long double fact = 1;
  for (int i = 2; i <= n; ++i) fact *= i;
  const auto g = [&](long double t) { return std::pow(t - x, n) * std::exp(-t * t / 2); };
  return simpson(g, x, std::fmax(x, 0.0L) + 40, 40000) / fact;
}

}  // namespace

TEST(KouSpecial, Hh0MirrorsAcrossItsBranchPoints) {
  // The kit takes sqrt of 2 pi rounded to double: 4e-17 relative from the
  // exact constant.
  EXPECT_NEAR(static_cast<double>(Hh0(0.0L) / (SQRT2PI / 2)), 1.0, 1e-16);
  EXPECT_NEAR(static_cast<double>(dnorm(0.0L)), static_cast<double>(1 / SQRT2PI), 1e-17);
  // |x|/sqrt 2 = 0.25 and 1.25 are where the formula changes; cover both
  // sides of each, the interior of every range and the far tail.
  const long double r2 = std::sqrt(2.0L);
  const long double eps = 1e-12L;
  for (long double x : {0.1L, 0.25L * r2 - eps, 0.25L * r2, 0.25L * r2 + eps, 1.0L,
                        1.25L * r2 - eps, 1.25L * r2, 1.25L * r2 + eps, 3.0L, 8.0L, 12.0L}) {
    const long double sum = Hh0(x) + Hh0(-x);
    EXPECT_NEAR(static_cast<double>(sum / (2 * Hh0(0.0L))), 1.0, 1e-18) << (double)x;
    // Against the double-precision complementary error function.
    const double ref = 0.5 * std::erfc(static_cast<double>(x) / std::sqrt(2.0));
    EXPECT_NEAR(static_cast<double>(Hh0(x) / SQRT2PI) / ref, 1.0, 1e-13);
  }
  // Far tail: positive and tiny, not 0 (Phi(-20) = 2.7536e-89).
  EXPECT_GT(Hh0(20.0L), 0);
  EXPECT_NEAR(static_cast<double>(Hh0(20.0L) / SQRT2PI) / 2.7536241186062337e-89, 1.0, 1e-12);
}

TEST(KouSpecial, HhnAgreesWithItsIntegralAndCutsTheUnstableTail) {
  for (long double x : {-2.0L, -0.3L, 0.0L, 0.7L, 2.5L}) {
    const std::vector<long double> h = Hhn(x, 8);
    ASSERT_EQ(h.size(), 8u);
    for (int n = 0; n < 8; ++n)
      EXPECT_NEAR(static_cast<double>(h[n] / hh_quad(n, x)), 1.0, 1e-10)
          << "n " << n << " x " << (double)x;
  }
  EXPECT_EQ(Hhn(1.0L, 1).size(), 1u);
  // Large positive x: the recursion cancels; the first negative entry and
  // every later one are exactly 0, none is negative.
  const std::vector<long double> h = Hhn(30.0L, 20);
  bool zero = false;
  for (long double v : h) {
    EXPECT_GE(v, 0);
    if (zero) {
      EXPECT_EQ(v, 0);
    }
    if (v == 0) zero = true;
  }
  EXPECT_TRUE(zero);
  int st = 0;
  EXPECT_TRUE(Hhn(1.0L, 0, &st).empty());
  EXPECT_EQ(st, COMPUTATION_FAILED);
}

TEST(KouSpecial, InAgainstQuadratureInBothBranches) {
  struct Case {
    long double c, alpha, beta, delta, upper;
  };
  // The two calls of the terminal series (s = 0.3, eta1 = 5, eta2 = 4) and
  // a case with alpha > 0, beta > 0 away from them.
  const Case cases[] = {{0.1L, -5.0L, -1 / 0.3L, -1.5L, 30.0L},
                        {-0.2L, -5.0L, -1 / 0.3L, -1.5L, 30.0L},
                        {0.1L, 4.0L, 1 / 0.3L, -1.2L, 15.0L},
                        {-0.4L, 1.5L, 2.0L, 0.3L, 15.0L}};
  const int n = 6;
  for (const Case &cs : cases) {
    int st = -1;
    const std::vector<long double> I = In(cs.c, cs.alpha, cs.beta, cs.delta, n, &st);
    const std::vector<long double> dI = dIn(cs.c, cs.alpha, cs.beta, cs.delta, n, &st);
    EXPECT_EQ(st, 0);
    const std::vector<long double> hc = Hhn(cs.beta * cs.c - cs.delta, n);
    for (int k = 0; k < n; ++k) {
      const auto g = [&](long double x) {
        return std::exp(cs.alpha * x) * Hhn(cs.beta * x - cs.delta, k + 1)[k];
      };
      const long double ref = simpson(g, cs.c, cs.c + cs.upper, 20000);
      EXPECT_NEAR(static_cast<double>(I[k] / ref), 1.0, 1e-9) << "k " << k;
      // d/dc I_k = -e^(alpha c) Hh_k(beta c - delta).
      const long double dref = -std::exp(cs.alpha * cs.c) * hc[k];
      EXPECT_NEAR(static_cast<double>(dI[k] / dref), 1.0, 1e-9) << "k " << k;
    }
    EXPECT_NEAR(static_cast<double>(I0(cs.c, cs.alpha, cs.beta, cs.delta) / I[0]), 1.0, 1e-15);
  }
  // alpha = 0, beta = 1: entry k is Hh_(k+1)(c - delta); the derivative -Hh_k.
  const std::vector<long double> I = In(0.4L, 0.0L, 1.0L, -0.1L, 5);
  const std::vector<long double> dI = dIn(0.4L, 0.0L, 1.0L, -0.1L, 5);
  const std::vector<long double> h = Hhn(0.5L, 6);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(I[k], h[k + 1]);
    EXPECT_EQ(dI[k], -h[k]);
  }
  EXPECT_EQ(I0(0.4L, 0.0L, 1.0L, -0.1L), (std::exp(-0.25L / 2) - 0.5L * h[0]));
}

TEST(KouSpecial, InvalidArgumentsAreRefusedNotFatal) {
  int st = 0;
  // alpha > 0 with beta < 0, and beta = 0.
  const std::vector<long double> I = In(0.0L, 1.0L, -1.0L, 0.0L, 3, &st);
  EXPECT_EQ(st, COMPUTATION_FAILED);
  ASSERT_EQ(I.size(), 3u);
  EXPECT_TRUE(std::isnan(I[0]));
  st = 0;
  dIn(0.0L, 1.0L, 0.0L, 0.0L, 3, &st);
  EXPECT_EQ(st, COMPUTATION_FAILED);
  st = 0;
  I0(0.0L, 0.0L, -1.0L, 0.0L, &st);
  EXPECT_EQ(st, COMPUTATION_FAILED);
  st = 0;
  EXPECT_TRUE(In(0.0L, -1.0L, -1.0L, 0.0L, 0, &st).empty());
  EXPECT_EQ(st, COMPUTATION_FAILED);
}

TEST(KouSpecial, FactorialsAndBinomialsAreExact) {
  EXPECT_EQ(fact_dia(0), 1u);
  EXPECT_EQ(fact_dia(1), 1u);
  EXPECT_EQ(fact_dia(20), 2432902008176640000ull);
  EXPECT_EQ(bin_dia(3, 5), 0u);
  EXPECT_EQ(bin_dia(5, 5), 1u);
  EXPECT_EQ(bin_dia(20, 10), 184756u);
  EXPECT_EQ(bin_dia(20, 1), 20u);
  EXPECT_EQ(bin_dia(-1, -2), 0u);
  EXPECT_EQ(bin_dia(4, -1), 0u);
  // Outside 0..20 the factorial would wrap around: refused.
  int st = 0;
  EXPECT_EQ(fact_dia(-1, &st), 0u);
  EXPECT_EQ(st, COMPUTATION_FAILED);
  st = 0;
  EXPECT_EQ(fact_dia(21, &st), 0u);
  EXPECT_EQ(st, COMPUTATION_FAILED);
  st = 0;
  EXPECT_EQ(bin_dia(25, 3, &st), 0u);
  EXPECT_EQ(st, COMPUTATION_FAILED);
}
