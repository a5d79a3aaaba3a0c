// Bessel draws: goodness of fit against the law normalised by direct
// summation (independent of the Bessel function), the probability of 0 and
// parameters far out.
#include "kova/kova_bessel.h"
#include "kova/kova_specfun.h"
#include "tests/kova/draws/draws_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// P(m) for m = 0 .. M - 1, normalised by the sum of the terms.
std::vector<double> bessel_pmf(double nu, double a, int M) {
  std::vector<double> lp(M), p(M);
  double mx = -INFINITY;
  for (int m = 0; m < M; ++m) {
    // Log of (a/2)^(2m+nu) / (m! Gamma(m+nu+1)); the powers and gammas themselves could overflow
    // for large m.
    lp[m] = (2 * m + nu) * std::log(a / 2) - kova_lgamma(m + 1.0) - kova_lgamma(m + nu + 1.0);
    mx = std::max(mx, lp[m]);
  }
  double s = 0;
  // Subtracting the largest log makes the biggest term exactly 1, and the common factor cancels in
  // the division by s.
  for (int m = 0; m < M; ++m) s += (p[m] = std::exp(lp[m] - mx));
  for (double &v : p) v /= s;
  return p;
}

TEST(BesselDraw, FitsTheLaw) {
  RngPtr g = make_pseudo(KOVA_RNG_MERSENNE, 1234);
  const int n = 50000;
  for (auto [nu, a] : {std::pair{0.5, 2.0}, {3.0, 10.0}, {0.0, 50.0}, {-0.5, 1.0}}) {
    // The law centres near a/2, so a = 50 gives M = 150 with negligible mass beyond. The
    // assertions on m below also guard the index into obs.
    const int M = static_cast<int>(a + 100);
    std::vector<double> p = bessel_pmf(nu, a, M);
    std::vector<double> obs(M, 0.0);
    for (int i = 0; i < n; ++i) {
      const int m = kova_rng_bessel(nu, a, g.get());
      ASSERT_GE(m, 0);
      ASSERT_LT(m, M);
      obs[m] += 1;
    }
    // Chi-square over bins merged to at least 20 expected draws each.
    double stat = 0, e = 0, o = 0, rest = 1;
    // Starts at -1 because the bin counts must add up to n, which costs one degree of freedom.
    int df = -1;
    for (int m = 0; m < M; ++m) {
      e += n * p[m];
      o += obs[m];
      rest -= p[m];
      // A bin closes only while the remaining mass is still worth 20 draws, so the leftover bin
      // added after the loop is not too thin.
      if (e >= 20 && rest * n >= 20) {
        stat += (o - e) * (o - e) / e;
        ++df;
        e = o = 0;
      }
    }
    if (e > 0) stat += (o - e) * (o - e) / e;
    ++df;
    ASSERT_GT(df, 0);
    // A chi-square variable has mean df and variance 2 df, so this allows five standard
    // deviations: df = 8 gives 8 + 5 * 4 = 28.
    EXPECT_LT(stat, df + 5 * std::sqrt(2.0 * df)) << nu << " " << a;
  }
}

TEST(BesselDraw, ZeroExactlyWhenUniformWithinFirstProbability) {
  const double nu = 1.5, a = 1.2;
  const double P0 = std::pow(a / 2, nu) / (kova_bessel_i(nu, a) * kova_sf_gamma(1 + nu));
  RngPtr g = make_pseudo(KOVA_RNG_KNUTH, 9);
  for (int i = 0; i < 2000; ++i) {
    // The copy is taken before the draw, so u is the uniform the draw is about to consume, while g
    // itself does not advance.
    RngPtr ref(kova_rng_copy(g.get()));
    const double u = kova_rng_uni(ref.get());
    const int m = kova_rng_bessel(nu, a, g.get());
    ASSERT_EQ(m == 0, u <= P0) << u;
  }
}

TEST(BesselDraw, LargeParameterAndBadInput) {
  RngPtr g = make_pseudo(KOVA_RNG_MERSENNE, 77);
  // I_nu(800) overflows; the draw works on scaled values. Mean
  // a I_{nu+1}(a) / (2 I_nu(a)).
  const double nu = 2.0, a = 800.0;
  // Both scaled values carry the same exponential factor, which cancels in the ratio.
  const double mean = a * kova_bessel_i_scaled(nu + 1, a) / (2 * kova_bessel_i_scaled(nu, a));
  double s = 0, s2 = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const double m = kova_rng_bessel(nu, a, g.get());
    s += m;
    s2 += m * m;
  }
  const double var = s2 / n - (s / n) * (s / n);
  EXPECT_LT(std::fabs(s / n - mean), 5 * std::sqrt(var / n));
  // At a = 0 all the mass sits at 0; the refused arguments below return -1, which no real draw can
  // be.
  EXPECT_EQ(kova_rng_bessel(1.0, 0.0, g.get()), 0);
  EXPECT_EQ(kova_rng_bessel(-1.0, 1.0, g.get()), -1);
  EXPECT_EQ(kova_rng_bessel(1.0, -1.0, g.get()), -1);
  EXPECT_EQ(kova_rng_bessel(1.0, NAN, g.get()), -1);
  EXPECT_EQ(kova_rng_bessel(1.0, 1e300, g.get()), -1);
  ASSERT_EQ(kova_rand_init(KOVA_RNG_MERSENNE, 1, 1), 0);
  RngPtr ref = make_pseudo(KOVA_RNG_MERSENNE, 0);
  EXPECT_EQ(kova_rand_bessel(0.5, 3.0, KOVA_RNG_MERSENNE), kova_rng_bessel(0.5, 3.0, ref.get()));
}

}  // namespace
