// The real-function forms of the complex logarithm, square root and
// exponential, and the arctangent and sine-cosine behind them, against the
// library's functions over moduli from 1e-200 to 1e200, every quadrant, the
// axes and the branch cut.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

#include "common/math/functions/fast_math.h"
#include "common/math/levy/cgmy_exponent.h"
#include "common/math/levy/levy_complex.h"

namespace {

using levy_cx::cx;

double rel(cx a, cx b) { return std::abs(a - b) / std::max(std::abs(b), 1e-300); }

TEST(ComplexHelpers, MatchTheLibraryEverywhere) {
  std::mt19937_64 g(7);
  std::uniform_real_distribution<double> U(-1.0, 1.0);
  std::vector<cx> zs = {
      cx(1, 0),         cx(-1, 0),    cx(-1, -0.0),        cx(0, 1),     cx(0, -1),  cx(0, 0),
      cx(-2.5, 1e-300), cx(1e200, 1), cx(1e-200, -3e-200), cx(1, 1e-17), cx(-4, 0.0)};
  for (int i = 0; i < 200000; i++)
    zs.emplace_back(U(g) * std::pow(10.0, 8 * U(g)), U(g) * std::pow(10.0, 8 * U(g)));
  for (const cx &z : zs) {
    SCOPED_TRACE(testing::Message() << z);
    const cx l = levy_cx::log_principal(z), L = std::log(z);
    if (std::isfinite(L.real())) {
      // log|z| to an absolute 4e-16 (it goes into an exponent), arg to 2 ulp.
      EXPECT_NEAR(l.real(), L.real(), 4e-16 * std::max(1.0, std::fabs(L.real())));
      EXPECT_NEAR(l.imag(), L.imag(), 5e-16 * std::fabs(L.imag()));
    } else {
      EXPECT_EQ(l.real(), L.real());
    }
    EXPECT_LE(rel(levy_cx::sqrt_principal(z), std::sqrt(z)), 4e-16);
    EXPECT_GE(levy_cx::sqrt_principal(z).real(), 0.0);
  }
}

TEST(ComplexHelpers, ExponentialAndSineCosineOverTheReducedRange) {
  std::mt19937_64 g(11);
  std::uniform_real_distribution<double> U(-1.0, 1.0);
  for (int i = 0; i < 200000; i++) {
    const double x = U(g) * std::pow(10.0, 7 * std::fabs(U(g)) - 2);
    double s, c;
    fast_math::sincos(x, &s, &c);
    ASSERT_NEAR(s, std::sin(x), 3e-16) << x;
    ASSERT_NEAR(c, std::cos(x), 3e-16) << x;
    const cx z(10 * U(g), x);
    ASSERT_LE(rel(levy_cx::exp_finite(z), std::exp(z)), 4e-16) << z;
  }
  // Beyond the reduction's range the library takes over.
  double s, c;
  fast_math::sincos(1e12, &s, &c);
  EXPECT_EQ(s, std::sin(1e12));
  EXPECT_EQ(c, std::cos(1e12));
}

}  // namespace

namespace {

// The CGMY exponent against its defining formula away from the poles of
// Gamma(-Y), and at the poles against the closed limits.
TEST(CgmyExponent, FormulaAwayFromThePolesAndLimitsAtThem) {
  const double C = 0.7, G = 5.0, M = 10.0;
  const std::complex<double> I(0.0, 1.0);
  const std::complex<double> us[] = {
      {0.3, 0.0}, {5.0, 0.0}, {50.0, -1.0}, {0.0, -1.0}, {-7.0, -2.5}};
  for (const auto &u : us) {
    SCOPED_TRACE(testing::Message() << u);
    for (double Y : {0.3, 0.5, 0.7, 1.3, 1.7, 1.99}) {
      const auto direct =
          C * std::tgamma(-Y) *
          (std::pow(M - I * u, Y) - std::pow(M, Y) + std::pow(G + I * u, Y) - std::pow(G, Y));
      EXPECT_LE(std::abs(cgmy_exponent(u, C, G, M, Y) - direct), 1e-12 * std::abs(direct)) << Y;
    }
    const auto at0 = -C * (std::log(1.0 - I * u / M) + std::log(1.0 + I * u / G));
    const auto at1 = C * ((M - I * u) * std::log(M - I * u) - M * std::log(M) +
                          (G + I * u) * std::log(G + I * u) - G * std::log(G));
    EXPECT_LE(std::abs(cgmy_exponent(u, C, G, M, 0.0) - at0), 1e-14 * std::abs(at0));
    EXPECT_LE(std::abs(cgmy_exponent(u, C, G, M, 1.0) - at1), 1e-14 * std::abs(at1));
    // Next to the poles: the limits plus a first-order term, no cancellation.
    EXPECT_NEAR(std::abs(cgmy_exponent(u, C, G, M, 1e-12) - at0), 0.0, 1e-10 * std::abs(at0));
    EXPECT_NEAR(std::abs(cgmy_exponent(u, C, G, M, 1.0 + 1e-12) - at1), 0.0, 1e-10 * std::abs(at1));
  }
  EXPECT_NEAR(cgmy_jump_mean_rate(C, G, M, 1.0), C * std::log(G / M), 1e-15);
  EXPECT_NEAR(cgmy_jump_mean_rate(C, G, M, 0.5),
              C * std::tgamma(0.5) * (std::pow(M, -0.5) - std::pow(G, -0.5)), 1e-14);
}

}  // namespace
