// Special functions, densities, moments and test surfaces against
// high-precision references, closed forms and their own identities.
#include "common/math/functions/special_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/math/functions/gauss_legendre.h"
#include "tests/common/math/functions/helpers_reference.h"

namespace {

// Compares each function with tabulated high-precision rows, a closed form or an identity such as
// a derivative against a difference quotient. Table rows hold the arguments first and the expected
// values after them, so column order matters throughout. Bad arguments are checked through
// stderr_of, which captures the error message while the call reports its status through an
// optional pointer. The density test also relies on gauleg for its integration nodes, which are
// stored from index 1.
TEST(NormalDistribution, AgainstHighPrecision) {
  EXPECT_EQ(normCDF(0.0), 0.5);  // through gammp(0.5, 0) = 0
  for (const auto &row : kNormCdf) {
    const double x = row[0], ref = row[1];
    // The tolerance is relative so that tiny tail probabilities are still checked; the added
    // 1e-300 keeps it above zero if the reference vanishes.
    EXPECT_NEAR(normCDF(x), ref, 1e-8 * ref + 1e-300) << x;
    EXPECT_NEAR(normCDF(x) + normCDF(-x), 1.0, 1e-15) << x;
  }
  EXPECT_EQ(normCDF(-INFINITY), 0.0);
  // The square of 1e200 overflows a double, so these finite arguments must reach the limits 0 and
  // 1 without producing NaN.
  EXPECT_EQ(normCDF(-1e200), 0.0);
  EXPECT_EQ(normCDF(1e200), 1.0);
  EXPECT_TRUE(std::isnan(normCDF(NAN)));
  EXPECT_DOUBLE_EQ(normPDF(1.0), std::exp(-0.5) / std::sqrt(2 * M_PI));
}

TEST(IncompleteGamma, AgainstHighPrecision) {
  for (const auto &row : kIncGamma) {
    const double a = row[0], x = row[1];
    // Starting at -1 proves that success writes 0 instead of leaving the status alone.
    int sp = -1, sq = -1;
    EXPECT_NEAR(gammp(a, x, &sp), row[2], 2e-8 * row[2] + 1e-300) << a << " " << x;
    EXPECT_NEAR(gammq(a, x, &sq), row[3], 2e-8 * row[3] + 1e-300) << a << " " << x;
    EXPECT_EQ(sp, 0);
    EXPECT_EQ(sq, 0);
  }
  double g, gln;
  EXPECT_EQ(gser(&g, &gln, 2.5, 0.0), 0.0);
  EXPECT_DOUBLE_EQ(gln, std::lgamma(2.5));
  // Row 9 of the table must stay the one for a = 2.5, x = 4; reordering the rows breaks this
  // check.
  EXPECT_NEAR(gcf(&g, &gln, 2.5, 4.0), kIncGamma[9][3], 2e-8 * kIncGamma[9][3]);
  EXPECT_EQ(g, gcf(&g, &gln, 2.5, 4.0));
  EXPECT_EQ(gammp(3.0, INFINITY), 1.0);
  EXPECT_EQ(gammq(3.0, INFINITY), 0.0);
}

// Runs call, returning what it wrote on the standard error stream.
template <class F>
std::string stderr_of(F call) {
  // Google Test allows one stderr capture at a time, so call must not start another.
  testing::internal::CaptureStderr();
  call();
  return testing::internal::GetCapturedStderr();
}

TEST(SpecialFunctionFailures, MessageAndStatusInsteadOfExit) {
  struct Case {
    std::string message;
    // A plain function pointer, so the lambdas in the table cannot capture; the gser case
    // therefore declares its outputs inside its body.
    double (*call)(int *);
  };
  const std::vector<Case> cases = {
      {"Invalid arguments in routine gammp", [](int *s) { return gammp(0.0, 1.0, s); }},
      {"Invalid arguments in routine gammp", [](int *s) { return gammp(1.0, -1.0, s); }},
      {"Invalid arguments in routine gammq", [](int *s) { return gammq(-1.0, 1.0, s); }},
      {"Invalid arguments in routine gammq", [](int *s) { return gammq(1.0, NAN, s); }},
      {"x less than 0 in routine gser",
       [](int *s) {
         double g, l;
         return gser(&g, &l, 1.0, -2.0, s);
       }},
      // The series needs far more than 100 terms here.
      {"a too large, ITMAX too small in routine gser", [](int *s) { return gammp(1e4, 1e4, s); }},
      {"bad argument in expint", [](int *s) { return expint(1, 0.0, s); }},
      {"bad argument in expint", [](int *s) { return expint(0, 0.0, s); }},
      {"bad argument in expint", [](int *s) { return expint(-1, 1.0, s); }},
      {"bad argument in expint", [](int *s) { return expint(2, -0.5, s); }},
  };
  for (const Case &c : cases) {
    // Both start away from the expected results, 1 and 0, so an untouched status or value fails
    // the test.
    int status = 0;
    double value = -1.0;
    EXPECT_EQ(stderr_of([&] { value = c.call(&status); }), "Error: " + c.message + "\n");
    EXPECT_EQ(status, 1) << c.message;
    EXPECT_EQ(value, 0.0) << c.message;
  }
  // Without a status pointer the failure is still only reported.
  EXPECT_EQ(stderr_of([] { EXPECT_EQ(expint(1, 0.0), 0.0); }), "Error: bad argument in expint\n");
}

TEST(ExponentialIntegral, AgainstHighPrecision) {
  for (const auto &row : kExpint) {
    const int n = static_cast<int>(row[0]);
    int status = -1;
    EXPECT_NEAR(expint(n, row[1], &status), row[2], 5e-8 * row[2]) << n << " " << row[1];
    EXPECT_EQ(status, 0);
  }
  // At x = 0 the integral is 1 / (n - 1), for example 1 for n = 2 and 0.2 for n = 6. It diverges
  // for n = 1, which is why that case is among the failures above.
  for (int n = 2; n <= 6; ++n) EXPECT_EQ(expint(n, 0.0), 1.0 / (n - 1));
  EXPECT_EQ(expint(3, INFINITY), 0.0);
}

TEST(Bessel, PolynomialApproximationsAgainstHighPrecision) {
  for (const auto &row : kBessel1) {
    const double x = row[0];
    // The approximations' published error bounds: 8e-9 (x < 3.75 for I1,
    // x <= 2 for K1) and 2.2e-7 in the scaled forms beyond.
    const double ti = x < 3.75 ? 3e-8 : 6e-7;
    // For small x the error bound is absolute while K1 itself decreases, so the relative tolerance
    // grows with exp(x): about 7.4e-8 at x = 2.
    const double tk = x <= 2.0 ? 1e-8 * std::exp(x) : 2e-7;
    EXPECT_NEAR(bessi1(x), row[1], ti * row[1]) << x;
    EXPECT_EQ(bessi1(-x), -bessi1(x));
    EXPECT_NEAR(bessk1(x), row[2], tk * row[2]) << x;
  }
  EXPECT_EQ(bessi1(0.0), 0.0);
}

TEST(Factorials, CachesAndBinomials) {
  EXPECT_EQ(factln(0), 0.0);
  EXPECT_EQ(factln(1), 0.0);
  EXPECT_EQ(factln(-4), 0.0);
  EXPECT_NEAR(factln(10), std::log(3628800.0), 1e-14);
  EXPECT_NEAR(factln(10), std::log(3628800.0), 1e-14);  // cached
  EXPECT_NEAR(factln(150), std::lgamma(151.0), 1e-12);
  EXPECT_EQ(factrl(0), 1.0);
  // Exact equality is possible because 20! has enough factors of two to fit a double without
  // rounding. This call must precede factrl(12), which then falls inside the filled range.
  EXPECT_EQ(factrl(20), 2432902008176640000.0);
  EXPECT_EQ(factrl(12), 479001600.0);  // below the filled top
  EXPECT_NEAR(factrl(40), std::tgamma(41.0), 1e-12 * std::tgamma(41.0));
  EXPECT_EQ(factrl(-1), 0.0);
  EXPECT_EQ(bico(7, 0), 1.0);
  // Binomials are compared exactly, so the result has to be a whole number even if it is computed
  // through logarithms.
  EXPECT_EQ(bico(10, 3), 120.0);
  EXPECT_EQ(bico(30, 15), 155117520.0);
  EXPECT_EQ(bico(120, 2), 7140.0);
}

TEST(Moments, ClosedFormsAndDirectIntegration) {
  EXPECT_EQ(Moments(0, 0.05, 0.2, 2.0), 1.0);
  EXPECT_EQ(Moments(1, 0.0, 0.2, 1.0), 1.0);
  EXPECT_EQ(Moments(1, 0.0, 0.2, 2.5), 2.5);  // E[A] = T when r = 0
  for (double r : {0.05, -0.03, 0.7}) {
    for (double T : {0.5, 1.0, 3.0})
      EXPECT_NEAR(Moments(1, r, 0.3, T), std::expm1(r * T) / r, 1e-12) << r << " " << T;
  }
  for (const auto &row : kGbmIntegralMoments) {
    const double r = row[0], s = row[1], T = row[2];
    // Near a vanishing denominator (r = 0, r = -sigma^2/2) the rate is
    // moved by 1e-6, which costs about 1e-6 relative.
    const bool moved = r == 0.0 || std::fabs(r + s * s / 2) < 1e-12;
    const double tol = moved ? 3e-6 : 1e-9;
    EXPECT_NEAR(Moments(2, r, s, T), row[3], tol * row[3]) << r << " " << s << " " << T;
    EXPECT_NEAR(Moments(3, r, s, T), row[4], tol * row[4]) << r << " " << s << " " << T;
  }
  // Higher moments at r = 0 stay finite and log-convex.
  const double m4 = Moments(4, 0.0, 0.3, 1.0), m5 = Moments(5, 0.0, 0.3, 1.0),
               m6 = Moments(6, 0.0, 0.3, 1.0);
  // Stops here on an overflow, since the inequalities below would say nothing about an infinite
  // moment.
  ASSERT_TRUE(std::isfinite(m5));
  // Moments of a non-constant positive variable satisfy m5 > m4^(5/4) and m5^2 < m4 m6, so the
  // values can be checked without references.
  EXPECT_GT(m5, std::pow(m4, 1.25));
  EXPECT_LT(m5 * m5, m4 * m6);
  // sigma = 0: the deterministic integral.
  EXPECT_NEAR(Moments(3, 0.04, 0.0, 2.0), std::pow(std::expm1(0.08) / 0.04, 3), 1e-13);
  EXPECT_EQ(Moments(-1, 0.04, 0.2, 1.0), 0.0);
}

TEST(Densities, DerivativesAndNormalisation) {
  for (const auto &row : kLogdens) {
    const double x = row[0], m = row[1], s = row[2];
    EXPECT_NEAR(logdens(x, m, s), row[3], 1e-14 * std::fabs(row[3]));
    EXPECT_NEAR(Der1Logdens(x, m, s), row[4], 1e-11 * std::fabs(row[4]));
    EXPECT_NEAR(Der2Logdens(x, m, s), row[5], 1e-11 * std::fabs(row[5]));
    EXPECT_NEAR(Der3Logdens(x, m, s), row[6], 1e-11 * std::fabs(row[6]));
    EXPECT_NEAR(Der4Logdens(x, m, s), row[7], 1e-11 * std::fabs(row[7]));
  }
  // The lognormal density has no mass at or below zero, so it and its derivatives return 0 there
  // instead of taking a logarithm.
  EXPECT_EQ(logdens(0.0, 0.0, 1.0), 0.0);
  EXPECT_EQ(Der2Logdens(-1.0, 0.0, 1.0), 0.0);

  // Normal density derivatives against central differences of the lower one.
  const double h = 1e-5;
  // The order matters: D[k] must be the derivative of D[k - 1] for the loop below.
  double (*const D[5])(double, double, double) = {Normdens, Der1Normdens, Der2Normdens,
                                                  Der3Normdens, Der4Normdens};
  for (double x : {-1.3, 0.2, 0.9, 2.4})
    for (int k = 1; k <= 4; ++k) {
      // With h = 1e-5 truncation is of order 1e-10 and rounding near 1e-11, both well under the
      // 1e-7 allowed.
      const double fd = (D[k - 1](x + h, 0.3, 0.7) - D[k - 1](x - h, 0.3, 0.7)) / (2 * h);
      EXPECT_NEAR(D[k](x, 0.3, 0.7), fd, 1e-7 * (1 + std::fabs(fd))) << k << " " << x;
    }

  // The Gamma density integrates to 1 and has mean a theta.
  std::vector<double> xg(81), wg(81);
  // The upper limit stands in for infinity: with scale 2 the density decays like exp(-x / 2),
  // leaving about exp(-40) times a power of x. The expected mean is 3.5 * 2 = 7.
  gauleg(xg.data(), wg.data(), 80, 0.0, 80.0);
  double mass = 0, mean = 0;
  for (int i = 1; i <= 80; ++i) {
    mass += wg[i] * gammadensity(xg[i], 3.5, 2.0);
    mean += wg[i] * xg[i] * gammadensity(xg[i], 3.5, 2.0);
  }
  EXPECT_NEAR(mass, 1.0, 1e-9);
  EXPECT_NEAR(mean, 7.0, 1e-8);
  // The third argument is a variance, not a deviation: the exponent is 3 * 0.1 + 9 * 0.04 / 2 =
  // 0.48.
  EXPECT_DOUBLE_EQ(momlog(3, 0.1, 0.04), std::exp(0.3 + 9 * 0.04 / 2));
}

TEST(Polint, NevilleInterpolation) {
  // A cubic through four points is reproduced exactly.
  const double xa[5] = {0, -1.0, 0.5, 2.0, 3.0};
  double ya[5] = {0};
  auto cubic = [](double x) { return 2 * x * x * x - x * x + 0.5 * x - 3; };
  for (int i = 1; i <= 4; ++i) ya[i] = cubic(xa[i]);
  for (double x : {-0.7, 0.5, 1.1, 2.9}) {
    double y = 0, dy = 0;
    ASSERT_EQ(polint(xa, ya, 4, x, &y, &dy), 0);
    EXPECT_NEAR(y, cubic(x), 1e-12) << x;
  }
  // sin on six nodes: accurate value, small error estimate.
  double xs[7], ys[7];
  for (int i = 1; i <= 6; ++i) {
    xs[i] = 0.2 * i;
    ys[i] = std::sin(xs[i]);
  }
  double y, dy;
  polint(xs, ys, 6, 0.73, &y, &dy);
  EXPECT_NEAR(y, std::sin(0.73), 1e-6);
  EXPECT_LT(std::fabs(dy), 1e-5);
  // Two equal abscissas are reported.
  const double bad_x[4] = {0, 1.0, 1.0, 2.0}, bad_y[4] = {0, 1, 2, 3};
  int status = 0;
  EXPECT_EQ(stderr_of([&] { status = polint(bad_x, bad_y, 3, 1.5, &y, &dy); }),
            "Error: Error in routine polint\n");
  EXPECT_EQ(status, 1);
}

TEST(LocalVolatilitySurfaces, ValuesClampsAndDerivatives) {
  EXPECT_EQ(quorvel_local_vol(0, 0.5, 10.0), 1.0);     // 1.5 clamped
  EXPECT_EQ(quorvel_local_vol(0, 0.5, 3000.0), 0.01);  // 0.005 clamped
  EXPECT_DOUBLE_EQ(quorvel_local_vol(0, 0.5, 100.0), 0.15);
  // At time 2 the time term adds 0.01 * 2 = 0.02 to the part that depends on the price.
  EXPECT_DOUBLE_EQ(quorvel_local_vol(1, 2.0, 100.0), 0.01 + 0.1 * std::exp(-1.0) + 0.02);
  EXPECT_EQ(quorvel_local_vol(7, 2.0, 100.0), 0.01);
  const double h = 1e-4;
  for (int type : {0, 1})
    for (double S : {50.0, 120.0}) {
      // The time term is left out because it cancels in differences over the price. Both prices
      // avoid the clamps: 15 / 50 = 0.3 and 15 / 120 = 0.125.
      auto raw = [&](double s) { return type == 0 ? 15 / s : 0.01 + 0.1 * std::exp(-s / 100); };
      EXPECT_NEAR(quorvel_local_vol_x(type, 1.0, S), (raw(S + h) - raw(S - h)) / (2 * h), 1e-8);
      // Dividing by h * h = 1e-8 magnifies rounding, hence a looser tolerance than for the first
      // derivative.
      EXPECT_NEAR(quorvel_local_vol_xx(type, 1.0, S),
                  (raw(S + h) - 2 * raw(S) + raw(S - h)) / (h * h), 1e-6);
    }
  // An unknown type has a constant volatility of 0.01, so both derivatives are zero.
  EXPECT_EQ(quorvel_local_vol_x(2, 1.0, 100.0), 0.0);
  EXPECT_EQ(quorvel_local_vol_xx(2, 1.0, 100.0), 0.0);
}

}  // namespace
