// Normal distribution, bivariate normal and Black-Scholes closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "tests/kova/specfun/sf_reference.h"

namespace {

double relerr(double got, double want) {
  if (got == want) return 0.0;
  return std::fabs(got - want) / std::fabs(want);
}

const double INF = std::numeric_limits<double>::infinity();

}  // namespace

TEST(Normal, DistributionFunctionAgainstHighPrecision) {
  for (const auto &r : ref_phi) {
    double cum, ccum;
    cumnor(&r[0], &cum, &ccum);
    EXPECT_LT(relerr(cum, r[1]), 1e-14) << "x = " << r[0];
    EXPECT_LT(relerr(ccum, r[2]), 1e-14) << "x = " << r[0];
    EXPECT_EQ(cdf_nor(r[0]), cum);
    EXPECT_EQ(kova_cdfnor(r[0]), cum);
  }
  EXPECT_EQ(cdf_nor(0.0), 0.5);
  EXPECT_LT(relerr(cdf_nor(-1.0), 0.15865525393145705), 1e-15);
  EXPECT_LT(relerr(cdf_nor(3.0), 0.9986501019683699), 1e-15);
}

TEST(Normal, SymmetryAndLimits) {
  // Phi(x) + Phi(-x) = 1 across all three ranges of the approximation.
  for (double x = -9.0; x <= 9.0; x += 0.173) EXPECT_NEAR(cdf_nor(x) + cdf_nor(-x), 1.0, 2e-16);
  EXPECT_EQ(cdf_nor(INF), 1.0);
  EXPECT_EQ(cdf_nor(-INF), 0.0);
  double x = INF, cum, ccum;
  cumnor(&x, &cum, &ccum);
  EXPECT_EQ(ccum, 0.0);
  EXPECT_TRUE(std::isnan(cdf_nor(std::nan(""))));
  // Below the underflow threshold the tail is flushed to 0, not a subnormal.
  EXPECT_EQ(cdf_nor(-37.6), 0.0);
  EXPECT_GT(cdf_nor(-37.5), 0.0);
  x = 37.6;
  cumnor(&x, &cum, &ccum);
  EXPECT_EQ(ccum, 0.0);
  EXPECT_EQ(cum, 1.0);
  EXPECT_EQ(kova_normal_density(0.0), 0.3989422804014327);
  EXPECT_NEAR(kova_normal_density(1.5), std::exp(-1.125) / std::sqrt(2 * M_PI), 1e-17);
}

TEST(Normal, InverseAgainstHighPrecision) {
  // Near full precision from 1e-100 up; the rational form is not meant for
  // the extreme tail (1e-300 is good to 1e-10).
  for (const auto &r : ref_quantile)
    EXPECT_LT(relerr(kova_inv_cdfnor(r[0]), r[1]), r[0] < 1e-100 ? 1e-10 : 1e-15) << r[0];
  EXPECT_EQ(kova_inv_cdfnor(0.5), 0.0);
  EXPECT_EQ(kova_inv_cdfnor(0.0), -INF);
  EXPECT_EQ(kova_inv_cdfnor(1.0), INF);
  EXPECT_LT(relerr(kova_inv_cdfnor(0.975), 1.959963984540054), 1e-15);
}

TEST(Normal, InverseThenForwardRoundTrip) {
  // Phi(Phi^-1(u)) = u down to 1e-100. A one-ulp error in the quantile x moves
  // Phi by about x^2 ulps in relative terms, hence the x^2 in the bound.
  for (double lu = -100.0; lu <= std::log10(0.5); lu += 0.37) {
    const double u = std::pow(10.0, lu);
    const double x = kova_inv_cdfnor(u);
    EXPECT_LT(relerr(cdf_nor(x), u), 6e-16 * x * x + 4e-15) << "u = " << u;
    EXPECT_NEAR(cdf_nor(-x), 1.0 - u, 2.3e-16) << "u = " << u;
  }
}

TEST(Normal, InverseOutsideUnitIntervalIsNaN) {
  // A probability outside [0, 1] has no quantile: NaN, and the process goes on.
  EXPECT_TRUE(std::isnan(kova_inv_cdfnor(-0.1)));
  EXPECT_TRUE(std::isnan(kova_inv_cdfnor(1.1)));
  EXPECT_TRUE(std::isnan(kova_inv_cdfnor(std::nan(""))));
  EXPECT_TRUE(std::isnan(kova_inv_cdfnor(-INF)));
}

TEST(Normal, SolverStatusCodes) {
  struct Case {
    int which;
    double p, q, sd;
    int status;
    double bound;
  };
  const Case cases[] = {
      {5, 0.5, 0.5, 1.0, -1, 4.0},  {0, 0.5, 0.5, 1.0, -1, 1.0}, {2, 0.0, 1.0, 1.0, -2, 0.0},
      {2, 1.2, 0.5, 1.0, -2, 1.0},  {2, 0.5, 0.0, 1.0, -3, 0.0}, {2, 0.5, 1.5, 1.0, -3, 1.0},
      {2, 0.6, 0.6, 1.0, 3, 1.0},   {3, 0.2, 0.3, 1.0, 3, 1.0},  {1, 0.5, 0.5, 0.0, -6, 0.0},
      {2, 0.5, 0.5, -1.0, -6, 0.0},
  };
  for (const Case &c : cases) {
    int which = c.which, status = 99;
    double p = c.p, q = c.q, x = 0.3, mean = 0.0, sd = c.sd, bound = -7.0;
    kova_cdf_nor(&which, &p, &q, &x, &mean, &sd, &status, &bound);
    EXPECT_EQ(status, c.status) << "which " << c.which << " p " << c.p << " q " << c.q;
    EXPECT_EQ(bound, c.bound) << "which " << c.which << " p " << c.p << " q " << c.q;
  }
}

TEST(Normal, SolverComputesEachUnknown) {
  int which = 2, status;
  double p = 0.975, q = 0.025, x = 0, mean = 0, sd = 1, bound;
  kova_cdf_nor(&which, &p, &q, &x, &mean, &sd, &status, &bound);
  EXPECT_EQ(status, 0);
  EXPECT_LT(relerr(x, 1.959963984540054), 1e-14);
  // Median: Newton must settle at 0 exactly.
  p = 0.5, q = 0.5, mean = 2.0;
  kova_cdf_nor(&which, &p, &q, &x, &mean, &sd, &status, &bound);
  EXPECT_EQ(x, 2.0);
  // Each unknown from the others, around one configuration.
  const double X = 1.3, M = -0.4, S = 2.5;
  which = 1, x = X, mean = M, sd = S;
  kova_cdf_nor(&which, &p, &q, &x, &mean, &sd, &status, &bound);
  EXPECT_LT(relerr(p, cdf_nor((X - M) / S)), 1e-15);
  which = 3, mean = 99;
  kova_cdf_nor(&which, &p, &q, &x, &mean, &sd, &status, &bound);
  EXPECT_NEAR(mean, M, 1e-13);
  which = 4, sd = 99;
  kova_cdf_nor(&which, &p, &q, &x, &mean, &sd, &status, &bound);
  EXPECT_NEAR(sd, S, 1e-13);
  // The quantile solver against the high-precision quantiles, extreme tail
  // included; the upper half through the lower tail q = 1 - u (exact there).
  for (const auto &r : ref_quantile) {
    which = 2, p = r[0], q = 1.0 - r[0], mean = 0, sd = 1;
    kova_cdf_nor(&which, &p, &q, &x, &mean, &sd, &status, &bound);
    EXPECT_EQ(status, 0);
    // Near the median the solver sees min(p, q), whose ulp bounds the
    // absolute accuracy of x (about 3e-16).
    EXPECT_NEAR(x, r[1], 1e-14 * std::fabs(r[1]) + 3e-16) << r[0];
  }
}

TEST(BivariateNormal, AgainstQuadratureAndLimits) {
  EXPECT_NEAR(kova_cdf2nor(0, 0, 0.5), 1.0 / 3.0, 2e-7);
  EXPECT_NEAR(kova_cdf2nor(0, 0, -0.5), 1.0 / 6.0, 2e-7);
  for (const auto &r : ref_bvn)
    EXPECT_NEAR(kova_cdf2nor(r[0], r[1], r[2]), r[3], 5e-6) << r[0] << " " << r[1] << " " << r[2];
  // Double precision over the three quadrature ranges of the correlation
  // and both signs (values by one-dimensional quadrature in mpmath, 25
  // digits: P = integral over x < a of phi(x) N((b - rho x)/sqrt(1 - rho^2))).
  const double exact[][4] = {
      {2.76, 0.32, 0.1, 0.6240546917218402},   {2.76, 0.12, 0.1, 0.5465276973781085},
      {0.3, -0.2, 0.7, 0.3702721149897406},    {-1.5, 2.0, 0.1, 0.06588616614654055},
      {2.5, 0.3, 0.1, 0.6147624611186055},     {2.9, 0.3, 0.1, 0.6169927426787431},
      {1.0, 1.5, -0.5, 0.7754016492105345},    {-2.5, -2.0, -0.5, 3.033206837169853e-07},
      {0.5, -0.7, 0.95, 0.2419614420223980},   {-1.2, 0.8, -0.97, 0.001273874802271620},
      {-0.3, -2.1, 0.99, 0.01786442056281655}, {0.0, 0.0, -0.9999, 0.002250809547404314}};
  for (const auto &r : exact)
    EXPECT_NEAR(kova_cdf2nor(r[0], r[1], r[2]), r[3], 1e-14) << r[0] << " " << r[1] << " " << r[2];
  for (double a : {-2.0, -0.3, 0.0, 1.1})
    for (double b : {-1.5, 0.0, 0.4, 2.2}) {
      EXPECT_NEAR(kova_cdf2nor(a, b, 0.0), cdf_nor(a) * cdf_nor(b), 5e-6);
      EXPECT_EQ(kova_cdf2nor(a, b, 1.0), cdf_nor(std::min(a, b)));
      EXPECT_EQ(kova_cdf2nor(a, b, -1.0), std::max(0.0, cdf_nor(a) - cdf_nor(-b)));
      // Symmetry in the two arguments.
      EXPECT_NEAR(kova_cdf2nor(a, b, 0.35), kova_cdf2nor(b, a, 0.35), 1e-12);
    }
}

TEST(BivariateNormal, NaNArgumentGivesNaN) {
  const double nan = std::nan("");
  EXPECT_TRUE(std::isnan(kova_cdf2nor(nan, 0.3, 0.2)));
  EXPECT_TRUE(std::isnan(kova_cdf2nor(0.3, nan, -0.2)));
  EXPECT_TRUE(std::isnan(kova_cdf2nor(0.3, 0.1, nan)));
}

TEST(BlackScholes, PublishedValues) {
  double c, dc, p, dp;
  EXPECT_EQ(kova_cf_call_bs(100, 100, 1, 0.05, 0, 0.2, &c, &dc), 0);
  EXPECT_EQ(kova_cf_put_bs(100, 100, 1, 0.05, 0, 0.2, &p, &dp), 0);
  EXPECT_LT(relerr(c, 10.450583572185565), 1e-12);
  EXPECT_LT(relerr(p, 5.573526022256971), 1e-12);
  EXPECT_LT(relerr(dc, 0.6368306511756191), 1e-12);
  EXPECT_LT(relerr(dp, -0.3631693488243809), 1e-12);
  EXPECT_LT(relerr(kova_bs_gamma(100, 100, 1, 0.05, 0, 0.2), 0.018762017345846895), 1e-12);
  EXPECT_LT(relerr(kova_bs_vega(100, 100, 1, 0.05, 0, 0.2), 37.52403469169379), 1e-12);
  EXPECT_LT(relerr(kova_bs_call(100, 100, 1, 0.05, 0.02, 0.2), 9.227005508154036), 1e-12);
  EXPECT_LT(relerr(kova_bs_put(100, 100, 1, 0.05, 0.02, 0.2), 6.3300806275499255), 1e-12);
}

TEST(BlackScholes, ParityGreeksAndIncrementOnRandomGrid) {
  std::mt19937 gen(12345);
  std::uniform_real_distribution<double> U(0.0, 1.0);
  for (int n = 0; n < 300; n++) {
    const double s = 20 + 180 * U(gen), K = 20 + 180 * U(gen), T = 0.01 + 5 * U(gen);
    const double r = -0.01 + 0.11 * U(gen), q = 0.08 * U(gen), sig = 0.03 + 0.9 * U(gen);
    double c, dc, p, dp;
    kova_cf_call_bs(s, K, T, r, q, sig, &c, &dc);
    kova_cf_put_bs(s, K, T, r, q, sig, &p, &dp);
    const double fwd = s * std::exp(-q * T) - K * std::exp(-r * T);
    EXPECT_NEAR(c - p, fwd, 1e-12 * (s + K));
    EXPECT_NEAR(dc - dp, std::exp(-q * T), 1e-14);
    EXPECT_EQ(kova_bs_call_put(1, s, K, T, r, q, sig), c);
    EXPECT_EQ(kova_bs_call_put(0, s, K, T, r, q, sig), p);
    // Greeks against central differences of the prices.
    const double hs = 1e-4 * s, hv = 1e-5;
    const double g_fd =
        (kova_bs_call(s + hs, K, T, r, q, sig) - 2 * c + kova_bs_call(s - hs, K, T, r, q, sig)) /
        (hs * hs);
    EXPECT_NEAR(kova_bs_gamma(s, K, T, r, q, sig), g_fd, 1e-5 * (1 + std::fabs(g_fd)) + 2e-6);
    const double v_fd =
        (kova_bs_put(s, K, T, r, q, sig + hv) - kova_bs_put(s, K, T, r, q, sig - hv)) / (2 * hv);
    EXPECT_NEAR(kova_bs_vega(s, K, T, r, q, sig), v_fd, 1e-6 * (1 + v_fd));
    // Residual of the implied-volatility equation at the true volatility.
    KovaBsIncrementParams prm = {n % 2, n % 2 ? c : p, r, q, s, K, T};
    double fx, dfx;
    kova_bs_increment_call_put(sig, &fx, &dfx, &prm);
    EXPECT_NEAR(fx, 0.0, 1e-13 * (s + K));
    EXPECT_EQ(dfx, -kova_bs_vega(s, K, T, r, q, sig));
  }
}

TEST(BlackScholes, ImpliedVolatilityRoundTripByNewton) {
  // Newton on the residual from a fixed start recovers the volatility.
  for (double sig : {0.05, 0.2, 0.6, 1.5})
    for (int is_call : {0, 1}) {
      KovaBsIncrementParams prm = {
          is_call, kova_bs_call_put(is_call, 90, 100, 0.75, 0.03, 0.01, sig), 0.03, 0.01, 90, 100,
          0.75};
      double v = 0.5, fx, dfx;
      for (int it = 0; it < 50; it++) {
        kova_bs_increment_call_put(v, &fx, &dfx, &prm);
        const double step = fx / dfx;
        v -= step;
        if (std::fabs(step) < 1e-15) break;
      }
      EXPECT_NEAR(v, sig, 1e-10) << sig << " " << is_call;
    }
}

TEST(BlackScholes, ZeroMaturity) {
  double c, dc, p, dp;
  kova_cf_call_bs(120, 100, 0, 0.05, 0, 0.2, &c, &dc);
  kova_cf_put_bs(120, 100, 0, 0.05, 0, 0.2, &p, &dp);
  EXPECT_EQ(c, 20.0);
  EXPECT_EQ(dc, 1.0);
  EXPECT_EQ(p, 0.0);
  EXPECT_TRUE(std::isnan(kova_bs_call(100, 100, 0, 0.05, 0, 0.2)));
}
