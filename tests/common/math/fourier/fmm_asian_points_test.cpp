// The fewest integration points of the Fourier-matrix Asian pricer: the
// lower end resolves the price within 5% of a fine grid at several laws,
// a third of it does not, and the methods' defaults lie above it.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "common/math/fourier/fmm_asian.h"

namespace {

// A Merton jump-diffusion: volatility sigma, jumps at rate lambda of mean m
// and variance v.
FmmAsianLaw merton(double sigma, double lambda, double m, double v) {
  FmmAsianLaw law;
  law.psi = [=](double h, std::complex<double> u) {
    const std::complex<double> I(0, 1);
    const std::complex<double> chi = std::exp(I * u * m - v * u * u / 2.0);
    return std::exp(-sigma * sigma * h * u * u / 2.0 + lambda * h * (chi - 1.0));
  };
  law.sigma = sigma;
  law.lambda = lambda;
  law.mean_exp_jump = std::exp(m + v / 2);
  law.mean_jump = m;
  law.mean_sq_jump = m * m + v;
  law.up_moment = INFINITY;
  law.down_moment = INFINITY;
  return law;
}

FmmAsianInputs fixed_call(double tau, int N, int n) {
  FmmAsianInputs in;
  in.S = 100;
  in.K = 100;
  in.r = 0.0953;
  in.d = 0;
  in.tau = tau;
  in.N = N;
  in.n = n;
  in.fixed = true;
  in.call = true;
  return in;
}

TEST(FmmAsianPoints, LowerEndResolvesThePriceAndAThirdOfItDoesNot) {
  struct Case {
    double sigma, tau;
    int N;
  };
  // The defaults, and a wider law over a longer maturity and fewer dates.
  const Case cases[] = {{0.2, 1.0, 52}, {0.4, 3.0, 12}};
  for (const Case &c : cases) {
    const FmmAsianLaw law = merton(c.sigma, 0.1, 0.0, 0.16);
    double sd = 0;
    const long long lo = fmm_asian_min_points(law, fixed_call(c.tau, c.N, 2), &sd);
    ASSERT_GT(sd, 0) << c.sigma;
    ASSERT_LT(lo, 5000) << c.sigma;  // the methods' default
    double fine = 0, at_lo = 0, coarse = 0, delta = 0;
    ASSERT_EQ(fmm_asian_price(law, fixed_call(c.tau, c.N, 1200), &fine, &delta), 0);
    ASSERT_EQ(fmm_asian_price(law, fixed_call(c.tau, c.N, static_cast<int>(lo)), &at_lo, &delta),
              0);
    EXPECT_NEAR(at_lo, fine, 0.05 * fine) << c.sigma << " " << c.tau << " " << c.N << " " << lo;
    const int third = static_cast<int>(lo / 3);
    const int status = fmm_asian_price(law, fixed_call(c.tau, c.N, third), &coarse, &delta);
    if (status == 0) EXPECT_GT(std::fabs(coarse / fine - 1), 0.05) << c.sigma << " " << third;
  }
}

TEST(FmmAsianPoints, HeavyTailsAreMeasuredByTheLawsCore) {
  // Rare large jumps inflate the standard deviation far beyond the width
  // of the density's core, which the grid must resolve.
  const FmmAsianLaw calm = merton(0.2, 0.0, 0.0, 0.0);
  const FmmAsianLaw heavy = merton(0.2, 0.05, 0.0, 4.0);
  double sd_calm = 0, sd_heavy = 0;
  const long long lo_calm = fmm_asian_min_points(calm, fixed_call(1.0, 52, 2), &sd_calm);
  const long long lo_heavy = fmm_asian_min_points(heavy, fixed_call(1.0, 52, 2), &sd_heavy);
  EXPECT_NEAR(sd_calm, 0.2 * std::sqrt(1.0 / 52), 1e-3);
  EXPECT_LE(sd_heavy, 2.0 * 0.2 * std::sqrt(1.0 / 52) * 1.01);
  EXPECT_GE(lo_heavy, lo_calm / 2);
}

}  // namespace
