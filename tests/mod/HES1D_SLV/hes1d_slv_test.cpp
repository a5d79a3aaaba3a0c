// The Heston stochastic-local-volatility particle methods: the particle
// count and the binned estimate of E[V | S], and both methods against the
// closed form of the local-volatility limit (a variance without noise makes
// the leverage the local volatility itself).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/math/functions/special_functions.h"
#include "common/payoff.h"
#include "kova/kova_normal.h"
#include "mod/HES1D_SLV/HES1D_SLV_STD/hes1d_slv_std.h"
#include "opt/STD/STD.h"

namespace {

TEST(Hes1dSlvBins, ParticleCount) {
  struct Case {
    long N;
    int B;
    long K, m;
  };
  for (const Case c : {Case{10, 3, 13, 4}, Case{12, 3, 13, 4}, Case{20, 20, 21, 1},
                       Case{5000, 20, 5001, 250}, Case{5, 1, 6, 5}}) {
    long m = 0;
    EXPECT_EQ(slv_particle_count(c.N, c.B, &m), c.K) << c.N << " " << c.B;
    EXPECT_EQ(m, c.m) << c.N << " " << c.B;
  }
}

// Seven particles in three bins of two; the smallest spot (rank 0) belongs
// to no bin's average, negative variances count as 0 and the divisor is
// K / B.
TEST(Hes1dSlvBins, ExpectationsBoundsAndLeverage) {
  const double spot[7] = {105, 90, 120, 100, 95, 130, 110};
  const double var[7] = {0.05, 9.0, 0.0, -0.02, 0.04, 0.07, 0.03};
  SlvLeverage lev;
  lev.build(spot, var, 7, 3, 2);
  // Sorted: 90 (9.0), 95 (0.04), 100 (-0.02), 105 (0.05), 110 (0.03),
  // 120 (0.0), 130 (0.07).
  const std::vector<double> b = {90, 100, 110, 130};
  const std::vector<double> E = {0.04 * 3 / 7.0, 0.08 * 3 / 7.0, 0.07 * 3 / 7.0};
  ASSERT_EQ(lev.bounds().size(), b.size());
  for (size_t j = 0; j < b.size(); j++) EXPECT_EQ(lev.bounds()[j], b[j]);
  for (size_t j = 0; j < E.size(); j++) EXPECT_NEAR(lev.expectations()[j], E[j], 1e-15);
  struct Case {
    double S;
    int bin;
  };
  for (const Case c : {Case{80, 0}, Case{90, 0}, Case{100, 0}, Case{100.5, 1}, Case{110, 1},
                       Case{125, 2}, Case{130, 2}, Case{500, 2}}) {
    const double want = quorvel_local_vol(1, 0.5, c.S) / std::sqrt(E[c.bin]);
    EXPECT_DOUBLE_EQ(lev.leverage(1, 0.5, c.S), want) << c.S;
  }
  // One bin: the mean over all particles but the smallest spot.
  lev.build(spot, var, 7, 1, 6);
  EXPECT_NEAR(lev.expectations()[0], (0.04 + 0.05 + 0.03 + 0.07) / 7.0, 1e-15);
  // A bin of zero variances gives a large but finite leverage.
  const double zero[3] = {0.0, 0.0, 0.0};
  lev.build(spot, zero, 3, 1, 2);
  EXPECT_TRUE(std::isfinite(lev.leverage(0, 0.0, 100.0)));
  EXPECT_DOUBLE_EQ(quorvel_local_vol(0, 0.0, 100.0), 0.15);
}

// Bachelier-type limit: "15/x" makes S sigma_LV = 15, so
// dS = (r - q) S dt + 15 dW and S_T is normal.
double limit_call(double S0, double K, double T, double mu, double r) {
  const double m = S0 * std::exp(mu * T);
  const double s = 15.0 * std::sqrt(std::expm1(2 * mu * T) / (2 * mu));
  const double d = (m - K) / s;
  return std::exp(-r * T) *
         ((m - K) * kova_cdfnor(d) + s * std::exp(-d * d / 2) / std::sqrt(2 * M_PI));
}

TEST(Hes1dSlvMc, BothMethodsReachTheLocalVolatilityLimit) {
  Hes1dSlvInputs m{0.0, 100.0, 0.01, 0.05, 0.04, 2.0, 0.04, 1e-4, 0.0, 0};
  const double T = 1.0, mu = m.r - m.q;
  for (bool call : {true, false}) {
    NumFunc_1 f{};
    f.Compute = call ? Call : Put;
    f.Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 105.0;
    Hes1dSlvRun run{m, T, &f, 2000, 20, 10};
    const double K = 105.0, c = limit_call(m.S0, K, T, mu, m.r);
    const double ref = call ? c : c - m.S0 * std::exp(-m.q * T) + K * std::exp(-m.r * T);
    const double h = 1e-3;
    const double dref =
        (limit_call(m.S0 + h, K, T, mu, m.r) - limit_call(m.S0 - h, K, T, mu, m.r)) / (2 * h) -
        (call ? 0.0 : std::exp(-m.q * T));
    for (auto worker : {MCGuyonLabordere, MCVDStoepGrzelakOosterlee}) {
      double price = NAN, delta = NAN;
      ASSERT_EQ(hes1d_slv_price_delta(worker, run, 0, &price, &delta), 0);
      // Payoff standard deviation about 8 over 2001 particles: 3.5 errors.
      EXPECT_NEAR(price, ref, 0.6) << call;
      // Two independent runs over 0.2 S0, and the curvature over +-10%.
      EXPECT_NEAR(delta, dref, 0.06) << call;
    }
  }
}

TEST(Hes1dSlvMc, RefusesBinsItCannotFill) {
  Hes1dSlvInputs m{0.0, 100.0, 0.0, 0.05, 0.04, 2.0, 0.04, 0.2, 0.5, 1};
  NumFunc_1 f{};
  f.Compute = Call;
  f.Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 100.0;
  struct Case {
    long N;
    int M, B;
  };
  for (const Case c : {Case{100, 10, 0}, Case{100, 10, -3}, Case{5, 10, 20}, Case{100, 0, 5}}) {
    double price = -7.0, delta = -7.0;
    EXPECT_EQ(hes1d_slv_price_delta(MCGuyonLabordere, Hes1dSlvRun{m, 1.0, &f, c.N, c.M, c.B}, 0,
                                    &price, &delta),
              UNTREATED_CASE)
        << c.N << " " << c.B;
    EXPECT_EQ(price, -7.0);
  }
}

}  // namespace
