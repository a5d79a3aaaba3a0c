// CGMY and stable simulators against their cumulants and known laws, and the
// normal distribution function at complex points.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "common/math/levy/levy_increments.h"
#include "common/math/levy/levy_simulators.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"

namespace {

constexpr int kGen = 0;

TEST(NormalCerf, RealAxisIsTheNormalDistributionAndComplexPointsMatchReferences) {
  for (double x : {-6.0, -1.3, 0.0, 0.4, 2.0, 7.5}) {
    const dcomplex v = normal_cerf(dcomplex{x, 0.0});
    EXPECT_NEAR(v.r, cdf_nor(x), 1e-15) << x;
    EXPECT_EQ(v.i, 0.0);
  }
  // 30-digit values from tools/references/normal_cerf_reference.py.
  const double ref[][4] = {
      {1.0, 1.0, 0.98463210597210797, 0.23707381832049712},
      {-0.5, 2.0, -0.69767921745499163, 1.2485036744918702},
      {2.5, -0.75, 1.0041490680645881, -0.0068703849538933246},
  };
  for (const auto &r : ref) {
    const dcomplex v = normal_cerf(dcomplex{r[0], r[1]});
    EXPECT_NEAR(v.r, r[2], 1e-14);
    EXPECT_NEAR(v.i, r[3], 1e-14);
  }
}

TEST(CGMYSimulator, ZeroTimeGivesZeroAndUsesOneNormal) {
  CGMYSimulator sim(0.5, 10.0, 15.0, 0.7, 1e-3, kGen);
  kova_rand_init(kGen, 1, 0);
  kova_rand_normal(kGen);
  const double second = kova_rand_normal(kGen);
  kova_rand_init(kGen, 1, 0);
  EXPECT_EQ(sim.sim(0.0), 0.0);
  EXPECT_EQ(kova_rand_normal(kGen), second);

  double t = 0.0, xb = 1.0, xa = 1.0;
  EXPECT_TRUE(sim.simtojump(t, xb, xa));
  EXPECT_EQ(xb, 0.0);
  EXPECT_EQ(xa, 0.0);

  // Y = 2 makes the constants infinite: NaN, not a hang.
  CGMYSimulator bad(0.5, 10.0, 15.0, 2.0, 1e-3, kGen);
  EXPECT_TRUE(std::isnan(bad.sim(0.1)));
}

// The martingale drift is minus the log exponential moment of the CGMY
// characteristic function over unit time.
TEST(CGMYSimulator, MartingaleDriftMatchesTheCharacteristicFunction) {
  for (double Y : {0.5, 1.0, 1.5}) {
    CGMYSimulator sim(0.4, 8.0, 12.0, Y, 1e-3, kGen);
    if (Y == 1.0) {
      // Y = 1: the limit of the Y != 1 form.
      CGMYSimulator lo(0.4, 8.0, 12.0, 1.0 - 1e-6, 1e-3, kGen);
      CGMYSimulator hi(0.4, 8.0, 12.0, 1.0 + 1e-6, 1e-3, kGen);
      EXPECT_NEAR(sim.gamma_mart(), 0.5 * (lo.gamma_mart() + hi.gamma_mart()), 1e-6);
      continue;
    }
    const double p[5] = {0, 0.4, 8.0, 12.0, Y};
    const dcomplex e = cfLevy(5, p, 1.0, dcomplex{0.0, -1.0});
    EXPECT_NEAR(sim.gamma_mart(), -std::log(e.r), 1e-12) << Y;
    // First cumulant = the mean rate of the characteristic function.
    const double h = 1e-4;
    const dcomplex a = cfLevy(5, p, 1.0, dcomplex{h, 0.0}),
                   b = cfLevy(5, p, 1.0, dcomplex{-h, 0.0});
    const double mean =
        (std::log(std::complex<double>(a.r, a.i)) - std::log(std::complex<double>(b.r, b.i)))
            .imag() /
        (2 * h);
    EXPECT_NEAR(sim.cumulant(1), mean, 1e-7) << Y;
  }
}

// Replacing the jumps below epsilon by their mean biases the law slightly
// (for Y = 1.5, dt = 0.1 the variance is 5% high at epsilon = 1e-3, 1.3% at
// 1e-4, 0.05% at 1e-5, measured with 400000 paths): epsilon is chosen well
// below the Monte Carlo error.
TEST(CGMYSimulator, IncrementsHaveTheCumulantsOfTheModel) {
  struct Case {
    double C, G, M, Y, eps, dt;
    long paths;
  } cases[] = {{1.0, 5.0, 10.0, 0.5, 1e-4, 1.0, 30000}, {0.2, 6.0, 9.0, 1.5, 1e-5, 0.1, 10000}};
  for (const Case &c : cases) {
    CGMYSimulator sim(c.C, c.G, c.M, c.Y, c.eps, kGen);
    kova_rand_init(kGen, 1, 0);
    double s1 = 0, s2 = 0, s4 = 0;
    for (long i = 0; i < c.paths; ++i) {
      const double x = sim.sim(c.dt);
      s1 += x;
      s2 += x * x;
      s4 += x * x * x * x;
    }
    const double n = static_cast<double>(c.paths);
    const double mean = s1 / n, m2 = s2 / n, var = m2 - mean * mean;
    const double k1 = sim.cumulant(1) * c.dt, k2 = sim.cumulant(2) * c.dt;
    const double se_mean = std::sqrt(var / n);
    const double se_var = std::sqrt((s4 / n - m2 * m2) / n);
    EXPECT_NEAR(mean, k1, 4.0 * se_mean) << "Y " << c.Y;
    EXPECT_NEAR(var, k2, 4.0 * se_var) << "Y " << c.Y;
  }
}

TEST(StableRnd, SameStateSameDrawAndKnownLaws) {
  kova_rand_init(kGen, 1, 0);
  StableRnd s(1.3f, 0.7f, 0.4f, 0.1f, kGen);
  const float a = s.next();
  kova_rand_init(kGen, 1, 0);
  EXPECT_EQ(stablernd(kGen, 1.3f, 0.7f, 0.4f, 0.1f), a);

  // alpha = 2: a normal law of variance 2 sigma^2.
  kova_rand_init(kGen, 1, 0);
  StableRnd g(2.0f, 1.0f, 0.0f, 0.0f, kGen);
  const long n = 20000;
  double s1 = 0, s2 = 0;
  for (long i = 0; i < n; ++i) {
    const double x = g.next();
    s1 += x;
    s2 += x * x;
  }
  const double var = s2 / n - (s1 / n) * (s1 / n);
  EXPECT_NEAR(var, 2.0, 4.0 * 2.0 * std::sqrt(2.0 / n));
  // alpha = 1, beta = 0: a Cauchy law, P(X <= sigma + mu) = 3/4.
  kova_rand_init(kGen, 1, 0);
  StableRnd cauchy(1.0f, 2.0f, 0.0f, 1.0f, kGen);
  long below = 0;
  for (long i = 0; i < n; ++i) below += cauchy.next() <= 3.0f;
  const double p = static_cast<double>(below) / n;
  EXPECT_NEAR(p, 0.75, 4.0 * std::sqrt(0.75 * 0.25 / n));
}

}  // namespace
