// Gauss-Legendre rules, the stored rule and adaptive quadrature of plain
// functions, against closed-form integrals and high-precision nodes.
#include "common/math/functions/gauss_legendre.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/common/math/functions/helpers_reference.h"

namespace {

TEST(Gauleg, OnePointRuleIsTheMidpoint) {
  double x[2] = {-7.0, 0.0}, w[2] = {-7.0, 0.0};
  EXPECT_EQ(gauleg(x, w, 1, 2.0, 5.0), 0);
  EXPECT_DOUBLE_EQ(x[1], 3.5);
  EXPECT_DOUBLE_EQ(w[1], 3.0);
  EXPECT_EQ(x[0], -7.0);  // entry 0 untouched
  EXPECT_EQ(w[0], -7.0);
}

TEST(Gauleg, NonPositiveSizeWritesNothing) {
  double x[3] = {1, 2, 3}, w[3] = {4, 5, 6};
  gauleg(x, w, 0, 0.0, 1.0);
  gauleg(x, w, -4, 0.0, 1.0);
  EXPECT_EQ(x[1], 2);
  EXPECT_EQ(w[1], 5);
}

TEST(Gauleg, MatchesHighPrecisionSevenPointRule) {
  std::vector<double> x(8), w(8);
  gauleg(x.data(), w.data(), 7, -1.0, 1.0);
  for (int i = 1; i <= 7; ++i) {
    EXPECT_NEAR(x[i], kGaussLegendre7[i - 1][0], 2e-16) << i;
    // The weights use the derivative of the last Newton step, a few ulps off.
    EXPECT_NEAR(w[i], kGaussLegendre7[i - 1][1], 1e-14) << i;
  }
  // The middle node of an odd rule is the interval's midpoint.
  gauleg(x.data(), w.data(), 7, 1.0, 4.0);
  EXPECT_NEAR(x[4], 2.5, 1e-15);
}

TEST(Gauleg, WeightsSumToLengthAndNodesIncrease) {
  for (int n : {1, 2, 3, 10, 20, 64, 257, 1000}) {
    std::vector<double> x(n + 1), w(n + 1);
    ASSERT_EQ(gauleg(x.data(), w.data(), n, -0.5, 2.5), 0) << n;
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) {
      sum += w[i];
      EXPECT_GT(w[i], 0.0);
      EXPECT_GT(x[i], -0.5);
      EXPECT_LT(x[i], 2.5);
      if (i > 1) {
        EXPECT_GT(x[i], x[i - 1]) << n << " " << i;
      }
    }
    EXPECT_NEAR(sum, 3.0, 1e-12) << n;
  }
}

TEST(Gauleg, NPointsIntegrateDegreeTwoNMinusOneExactly) {
  const double a = -0.75, b = 1.25;
  for (int n : {3, 20}) {
    std::vector<double> x(n + 1), w(n + 1);
    gauleg(x.data(), w.data(), n, a, b);
    for (int k = 0; k <= 2 * n; ++k) {
      double q = 0.0;
      for (int i = 1; i <= n; ++i) q += w[i] * std::pow(x[i], k);
      const double exact = (std::pow(b, k + 1) - std::pow(a, k + 1)) / (k + 1);
      if (k < 2 * n) {
        EXPECT_NEAR(q, exact, 1e-13 * std::fabs(exact) + 1e-15) << n << " " << k;
      } else if (n == 3) {  // degree 2n is the first the rule misses
        EXPECT_GT(std::fabs(q - exact), 1e-3) << k;
      }
    }
  }
}

double exp_fn(double x) { return std::exp(x); }
double sin_fn(double x) { return std::sin(x); }
double fast_sin(double x) { return std::sin(100.0 * x); }

void moments3(int n, double *values, double x) {
  for (int k = 0; k < n; ++k) values[k] = std::pow(x, k);
}

std::string call_without_rule(int *status) {
  testing::internal::CaptureStdout();
  const double v = integrale_gauss(exp_fn, 0.0, 1.0, status);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(v, 0.0);
  return out;
}

const char *kNoRule = "Erreur : vous devez initialiser les points de les poids de Gauss.\n";

TEST(StoredRule, LifecycleAndMissingRule) {
  free_gauss();
  int status = -5;
  EXPECT_EQ(call_without_rule(&status), kNoRule);
  EXPECT_EQ(status, 1);

  ASSERT_EQ(init_gauss(10), 0);
  ASSERT_EQ(init_gauss(12), 0);  // replaces (and releases) the first rule
  status = -5;
  EXPECT_NEAR(integrale_gauss(exp_fn, 0.0, 2.0, &status), std::expm1(2.0), 1e-13);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(integrale_gauss(exp_fn, 1.5, 1.5), 0.0);
  EXPECT_NEAR(integrale_gauss(exp_fn, 2.0, 0.0), -std::expm1(2.0), 1e-13);

  double out[3] = {-1, -1, -1};
  EXPECT_EQ(integrale_gauss_vect(moments3, 3, out, 1.0, 3.0), 0);
  EXPECT_NEAR(out[0], 2.0, 1e-13);
  EXPECT_NEAR(out[1], 4.0, 1e-13);
  EXPECT_NEAR(out[2], 26.0 / 3.0, 1e-13);

  // After free_gauss the rule is gone: the same report, no read of freed
  // storage.
  free_gauss();
  status = 0;
  EXPECT_EQ(call_without_rule(&status), kNoRule);
  EXPECT_EQ(status, 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(integrale_gauss_vect(moments3, 3, out, 1.0, 3.0), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), kNoRule);

  // An empty rule integrates to 0; a negative size prepares nothing.
  ASSERT_EQ(init_gauss(0), 0);
  EXPECT_EQ(integrale_gauss(exp_fn, 0.0, 1.0), 0.0);
  EXPECT_EQ(init_gauss(-3), 1);
  EXPECT_EQ(call_without_rule(&status), kNoRule);
  free_gauss();
}

TEST(Intg, AdaptiveIntegralWithSubintervalLimit) {
  double result = -1, abserr = -1;
  // The callers' arguments: epsabs 1e-14 and L = 1e-10, i.e. the default
  // limit and a purely absolute tolerance (which roundoff may keep the
  // routine from certifying; the callers ignore the status).
  intg(0.0, M_PI, sin_fn, 1e-14, 1e-10, &result, &abserr);
  EXPECT_NEAR(result, 2.0, 1e-14);
  EXPECT_EQ(intg(0.0, M_PI, sin_fn, 1e-11, 1e-10, &result, &abserr), 0);
  EXPECT_NEAR(result, 2.0, 1e-11);
  EXPECT_LE(abserr, 1e-11);
  intg(M_PI, 0.0, sin_fn, 1e-14, 1e-10, &result, &abserr);
  EXPECT_NEAR(result, -2.0, 1e-13);
  EXPECT_EQ(intg(1.0, 1.0, sin_fn, 1e-14, 1e-10, &result, &abserr), 0);
  EXPECT_EQ(result, 0.0);

  // L is a subinterval count: one subinterval cannot resolve sin(100 x),
  // the default limit can.
  const double exact = (1.0 - std::cos(1000.0)) / 100.0;
  EXPECT_EQ(intg(0.0, 10.0, fast_sin, 1e-12, 1.9, &result, &abserr), 1);
  EXPECT_EQ(intg(0.0, 10.0, fast_sin, 1e-12, 0.0, &result, &abserr), 0);
  EXPECT_NEAR(result, exact, 1e-11);
  // A negative or NaN limit is refused.
  EXPECT_EQ(intg(0.0, 1.0, sin_fn, 1e-12, -3.0, &result, &abserr), 1);
  EXPECT_EQ(intg(0.0, 1.0, sin_fn, 1e-12, NAN, &result, &abserr), 1);
}

}  // namespace
