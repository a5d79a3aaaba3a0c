// Characteristic functions of the nine increment models: the martingale
// conditions, the moment table against derivatives of the characteristic
// function, and the tail bounds against the Gaussian tails.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "common/math/levy/levy_increments.h"
#include "kova/kova_normal.h"

namespace {

struct Case {
  const char *name;
  int code;
  std::vector<double> params;  // params[0] unused
};

const Case kCases[] = {
    {"Gauss", 1, {0, 0.25}},
    {"NIG", 2, {0, 15.0, -5.0, 0.5}},
    {"Meixner", 3, {0, 0.3, -0.5, 2.0}},
    {"VG", 4, {0, 0.2, 0.3, -0.15}},
    {"CGMY Y=0.5", 5, {0, 0.5, 12.0, 18.0, 0.5}},
    {"CGMY Y=1.5", 5, {0, 0.05, 10.0, 14.0, 1.5}},
    {"DE", 6, {0, 0.15, 1.0, 0.4, 12.0, 8.0}},
    {"Merton", 7, {0, 0.15, -0.1, 0.8, 0.15}},
    {"shifted gamma", 8, {0, 5.0, 20.0}},
    {"shifted IG", 9, {0, 2.0, 4.0}},
};

constexpr double kR = 0.04, kDt = 0.25;

std::complex<double> cf(const Case &c, double u) {
  const dcomplex v = cfrn(c.code, c.params.data(), kR, kDt, dcomplex{u, 0.0});
  return {v.r, v.i};
}

TEST(LevyIncrements, DiscountedPriceIsAMartingale) {
  for (const Case &c : kCases) {
    const dcomplex at0 = cfrn(c.code, c.params.data(), kR, kDt, dcomplex{0.0, 0.0});
    EXPECT_NEAR(at0.r, 1.0, 1e-13) << c.name;
    EXPECT_NEAR(at0.i, 0.0, 1e-13) << c.name;
    const dcomplex e1 = cfrn(c.code, c.params.data(), kR, kDt, dcomplex{0.0, -1.0});
    EXPECT_NEAR(e1.r, std::exp(kR * kDt), 1e-13) << c.name;
    EXPECT_NEAR(e1.i, 0.0, 1e-13) << c.name;
    // A characteristic function is bounded by 1 on the real axis.
    for (double u : {0.5, 3.0, 20.0}) EXPECT_LE(std::abs(cf(c, u)), 1.0 + 1e-12) << c.name;
  }
}

// Mean and variance of the increment from central differences of ln cfrn at
// 0 (mean = Im of the first derivative, variance = -Re of the second).
TEST(LevyIncrements, MomentTableMatchesTheCharacteristicFunction) {
  const double h = 1e-3;
  for (const Case &c : kCases) {
    if (c.code > 7) continue;
    const std::complex<double> lp = std::log(cf(c, h)), lm = std::log(cf(c, -h));
    const double mean = ((lp - lm) / (2 * h)).imag();
    const double var = -((lp + lm) / (h * h)).real();  // ln cfrn(0) = 0
    const double m1 = MomentsLevy(c.code, 1, c.params.data(), kR, kDt);
    const double m2 = MomentsLevy(c.code, 2, c.params.data(), kR, kDt);
    EXPECT_NEAR(m1, mean, 1e-7) << c.name;
    EXPECT_NEAR(m2 - m1 * m1, var, 1e-6 * var) << c.name;
    EXPECT_GT(m2 - m1 * m1, 0.0) << c.name;
  }
}

TEST(LevyIncrements, GaussianMomentsAndCodesWithoutMoments) {
  const double p[2] = {0, 0.3}, t = 2.0, m = kR - 0.045;
  EXPECT_DOUBLE_EQ(MomentsLevy(1, 1, p, kR, t), m * t);
  EXPECT_DOUBLE_EQ(MomentsLevy(1, 2, p, kR, t), (m * m * t + 0.09) * t);
  EXPECT_EQ(MomentsLevy(1, 3, p, kR, t), 0.0);
  for (const Case &c : kCases) {
    if (c.code > 7) {
      EXPECT_EQ(MomentsLevy(c.code, 1, c.params.data(), kR, t), 0.0) << c.name;
    }
  }
  EXPECT_EQ(MomentsLevy(12, 1, p, kR, t), 0.0);
  EXPECT_TRUE(std::isnan(cfLevy(10, p, t, dcomplex{1.0, 0.0}).r));
  EXPECT_DOUBLE_EQ(sec(0.5), 1.0 / std::cos(0.5));
}

TEST(LevyIncrements, TailBoundsBoundTheGaussianTails) {
  const double p[2] = {0, 0.3};
  const double m = (kR - 0.045) * kDt, sd = 0.15;
  for (double x : {-1.0, 0.0, 0.2, 0.5, 1.0}) {
    const double up = BoundUpperTailLevy(1, 10, p, x, kR, kDt);
    const double lo = BoundLowerTailLevy(1, 10, p, x, kR, kDt);
    EXPECT_LE(up, 1.0);
    EXPECT_LE(lo, 1.0);
    EXPECT_GE(up, 1.0 - cdf_nor((x - m) / sd)) << x;
    EXPECT_GE(lo, cdf_nor((-x - m) / sd)) << x;
  }
  // Far in the tail the largest exponent (10) gives a small bound.
  EXPECT_LT(BoundUpperTailLevy(1, 10, p, 1.0, kR, kDt), 1e-3);
  for (const Case &c : kCases) {
    EXPECT_LE(BoundUpperTailLevy(c.code, 10, c.params.data(), 0.0, kR, kDt), 1.0) << c.name;
    EXPECT_LE(BoundLowerTailLevy(c.code, 10, c.params.data(), 0.0, kR, kDt), 1.0) << c.name;
  }
}

TEST(LevyIncrements, DerivedTransformsAreTheirDefinitions) {
  const Case &c = kCases[1];
  const double *p = c.params.data();
  const dcomplex u{0.7, 0.0};
  const std::complex<double> base = cf(c, 0.7);
  const dcomplex sh = cfrnshifted(c.code, p, 0.3, kR, kDt, u);
  const std::complex<double> expect_sh = base * std::exp(std::complex<double>(0, -0.3 * 0.7));
  EXPECT_NEAR(sh.r, expect_sh.real(), 1e-15);
  EXPECT_NEAR(sh.i, expect_sh.imag(), 1e-15);
  // Standardised: the variance of the scaled increment is 1.
  const double h = 1e-3;
  auto lst = [&](double v) {
    const dcomplex z = cfrnstandardized(c.code, p, kR, kDt, dcomplex{v, 0.0});
    return std::log(std::complex<double>(z.r, z.i));
  };
  EXPECT_NEAR(-((lst(h) + lst(-h)) / (h * h)).real(), 1.0, 1e-6);
}

}  // namespace
