// The Bromwich inversion of a put on a non-negative variable and the sizes
// its check accepts, against the closed-form put of a gamma law.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "common/error_msg.h"
#include "common/math/fourier/bromwich_put.h"

namespace {

using cplx = std::complex<double>;

// A gamma law of integer shape k and scale s: L(z) = (1 + s z)^-k, and
// E[(x - X)^+] = x F_k(x) - k s F_(k+1)(x), F_j the law's distribution
// function of shape j.
struct Gamma {
  int k;
  double s;
  cplx laplace(cplx z) const { return std::pow(1.0 + s * z, -k); }
  double cdf(int j, double x) const {
    double term = 1.0, sum = 0.0;
    for (int i = 0; i < j; i++) {
      sum += term;
      term *= (x / s) / (i + 1);
    }
    return 1.0 - std::exp(-x / s) * sum;
  }
  double put(double x) const { return x * cdf(k, x) - k * s * cdf(k + 1, x); }
  double mean() const { return k * s; }
};

constexpr int kMost = 24;

int check(const Gamma &g, double c, double x0, double h, int n, bool call) {
  const auto L = [&](cplx z) { return g.laplace(z); };
  const double offset = call ? g.mean() - x0 : 0.0;
  const double value = quorvel_bromwich_put(L, c, x0, h, n) + offset;
  return quorvel_bromwich_sizes_check("M", "Step", "Points", L, c, x0, h, n, kMost, value, offset);
}

TEST(BromwichPut, TheLeastAcceptedCountPricesWithinFivePercent) {
  // Slowly decaying transforms (shape 1 and 2, |L| ~ 1/y^k) and a faster
  // one, at and away from the money, puts and calls by parity.
  struct Case {
    int k;
    double s, x0;
    bool call;
  };
  for (const Case t : {Case{2, 0.005, 0.01, false}, Case{1, 0.01, 0.01, true},
                       Case{4, 0.0025, 0.006, true}, Case{2, 0.02, 0.02, false}}) {
    const Gamma g{t.k, t.s};
    const double c = 10.0, h = 0.5;
    const double exact = g.put(t.x0) + (t.call ? g.mean() - t.x0 : 0.0);
    int least = 1;
    testing::internal::CaptureStdout();
    while (least <= kMost && check(g, c, t.x0, h, least, t.call) != 0) least++;
    testing::internal::GetCapturedStdout();
    ASSERT_LE(least, kMost) << t.k << " " << t.s;
    ASSERT_GT(least, 1) << "a single point is never enough";
    const double at_least =
        quorvel_bromwich_put([&](cplx z) { return g.laplace(z); }, c, t.x0, h, least) +
        (t.call ? g.mean() - t.x0 : 0.0);
    EXPECT_NEAR(at_least, exact, 0.05 * exact) << t.k << " " << t.s << " n " << least;
    // Every larger count is accepted, and a fine one is exact.
    for (int n = least; n <= least + 3; n++) EXPECT_EQ(check(g, c, t.x0, h, n, t.call), 0) << n;
    const double fine =
        quorvel_bromwich_put([&](cplx z) { return g.laplace(z); }, c, t.x0, 0.25, 20) +
        (t.call ? g.mean() - t.x0 : 0.0);
    EXPECT_NEAR(fine, exact, 1e-6 * exact);
  }
}

TEST(BromwichPut, RefusalsNameTheRangeAndTheStepsBound) {
  const Gamma g{2, 0.005};
  const double x0 = 0.01;
  {
    // Too few points: the range of the count, settled on the converged value
    // (the same whatever the short count gave).
    testing::internal::CaptureStdout();
    EXPECT_EQ(check(g, 10.0, x0, 0.5, 2, false), COMPUTATION_FAILED);
    const std::string first = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_EQ(check(g, 10.0, x0, 0.5, 5, false), COMPUTATION_FAILED);
    const std::string second = testing::internal::GetCapturedStdout();
    const auto range = [](const std::string &s) { return s.substr(s.find("it takes from")); };
    EXPECT_NE(first.find("\"Points\" is 2; it takes from"), std::string::npos) << first;
    EXPECT_EQ(range(first).substr(0, 25), range(second).substr(0, 25)) << first << second;
  }
  {
    // A shift close to the pole for the step: the sampling moves the value
    // by 41% (0.001596 against 0.002707), and the step is refused with its
    // bound; a step within it passes with as wide a line.
    testing::internal::CaptureStdout();
    EXPECT_EQ(check(g, 1.2, x0, 0.5, 12, false), COMPUTATION_FAILED);
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_NE(text.find("\"Step\" is 0.5; at most"), std::string::npos) << text;
  }
  EXPECT_EQ(check(g, 1.2, x0, 0.125, 14, false), 0);
  EXPECT_NEAR(quorvel_bromwich_put([&](cplx z) { return g.laplace(z); }, 1.2, x0, 0.125, 14),
              g.put(x0), 0.01 * g.put(x0));
  EXPECT_LT(quorvel_bromwich_aliasing(10.0, x0, 0.5), 1e-20);
}

}  // namespace
