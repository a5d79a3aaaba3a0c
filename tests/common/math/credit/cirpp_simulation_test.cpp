// Simulation schemes of the CIR++ processes and default times.
#include "common/math/credit/cirpp_simulation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kova/kova_rand.h"
#include "tests/common/math/credit/credit_reference.h"
#include "tests/common/math/credit/credit_test_util.h"

namespace {

constexpr int kGen = 0;

void seed(unsigned long s) {
  ASSERT_EQ(kova_rand_init(kGen, 1, 0), 0);
  kova_rand_sseed(kGen, s);
}

std::vector<double> zcDates, zcPrices;
const std::vector<double> kIntDates = {0, 1, 5};
const std::vector<double> kIntValues = {0.02, 0.03, 0.05};
// x0, speed, long-term mean and volatility of the CIR factor.
const CirFactor kFactor{.x0 = 0.04, .kappa = 1.0, .theta = 0.05, .sigma = 0.2};
const CirFactor kSlowFactor{.x0 = 0.03, .kappa = 0.5, .theta = 0.05, .sigma = 0.1};

struct CIRppSimulation : ::testing::Test {
  void SetUp() override { flat_zero_curve(0.04, 10, zcDates, zcPrices); }
};

// Mean and standard error of batch means of f() over nb batches.
template <class F>
void batch_mean(F f, int nb, double &mean, double &se) {
  double s = 0.0, s2 = 0.0;
  for (int b = 0; b < nb; ++b) {
    const double v = f();
    s += v;
    s2 += v * v;
  }
  mean = s / nb;
  se = std::sqrt((s2 / nb - mean * mean) / (nb - 1));
}

}  // namespace

TEST_F(CIRppSimulation, SchemeTermsAndOneStep) {
  CIRppSR_Explicit0 r(kGen, kFactor, 1.0, zcDates, zcPrices, 0.01);
  EXPECT_EQ(r._N, 100);
  EXPECT_NEAR(r._sqrtDelta, 0.1, 1e-15);
  EXPECT_NEAR(r._alpha, 0.995, 1e-15);
  EXPECT_NEAR(r._beta, 0.0004, 1e-15);
  // G = 1: w = 0.1, y = 0.2 0.1 / 1.99 + 0.995 0.2 = 0.2090503.
  r._step = -1;
  const double v = r.NextI(0.1);
  EXPECT_NEAR(r._xt, 0.20905025125628141 * 0.20905025125628141 + 0.0004, 1e-15);
  EXPECT_NEAR(r._xt, 0.0441020, 5e-8);
  EXPECT_EQ(r._step, 0);
  EXPECT_DOUBLE_EQ(v, r._xt + r._arrayPhi[0]);
  // w = 0: (alpha sqrt(x))^2 + beta, never below beta.
  const double x = r._xt;
  r.NextI(0.0);
  EXPECT_NEAR(r._xt, 0.995 * 0.995 * x + 0.0004, 1e-16);
  // The same step for the intensity, whose step is dt itself.
  CIRppDI_Explicit0 d(kGen, kFactor, 1.0, kIntDates, kIntValues, 0.01);
  d._step = -1;
  d.NextI(0.1);
  EXPECT_NEAR(d._xt, 0.0441020, 5e-8);
}

TEST_F(CIRppSimulation, ShortRateStepsDivideTheHorizonIntensityStepsByDt) {
  CIRppSR_Explicit0 r(kGen, kFactor, 1.0, zcDates, zcPrices, 0.3);
  EXPECT_EQ(r._N, 4);
  EXPECT_NEAR(r._sqrtDelta, 0.5, 1e-15);
  EXPECT_NEAR(r._alpha, 1.0 - 0.125, 1e-15);
  EXPECT_NEAR(r._beta, 0.04 * 0.25, 1e-15);
  CIRppDI_Explicit0 d(kGen, kFactor, 1.0, kIntDates, kIntValues, 0.3);
  EXPECT_EQ(d._N, 4);
  EXPECT_NEAR(d._sqrtDelta * d._sqrtDelta, 0.3, 1e-15);
  // A lower horizon recomputes the short-rate terms; a higher one is refused.
  r.Set_T(0.5);
  EXPECT_EQ(r._N, 2);
  EXPECT_NEAR(r._sqrtDelta, 0.5, 1e-15);
  EXPECT_FALSE(logic_error_text([&] { r.Set_T(2.0); }).empty());
  // A path has at most N steps.
  r._step = -1;
  r.NextI(0.0);
  r.NextI(0.0);
  r.NextI(0.0);
  r.NextI(0.0);
  EXPECT_FALSE(logic_error_text([&] { r.NextI(0.0); }).empty());
}

TEST_F(CIRppSimulation, DrawsFollowTheGeneratorInOrder) {
  CIRppSR_Explicit0_Correlated a(kGen, kFactor, 1.0, 0.6, zcDates, zcPrices, 0.01);
  CIRppSR_Explicit0 b(kGen, kFactor, 1.0, zcDates, zcPrices, 0.01);
  EXPECT_NEAR(a._rhoBar, 0.8, 1e-15);
  seed(7);
  const double G1 = kova_rand_normal(kGen), G2 = kova_rand_normal(kGen),
               G3 = kova_rand_normal(kGen);
  seed(7);
  a._step = b._step = -1;
  const double v = a.Next();
  const double u = b.NextI(0.1 * (0.6 * G1 + 0.8 * G2));
  EXPECT_DOUBLE_EQ(v, u);
  // Next(wI): one draw, rhoBar sqrt(Delta) G + rho wI.
  EXPECT_DOUBLE_EQ(a.Next(0.05), b.NextI(0.8 * 0.1 * G3 + 0.6 * 0.05));
  // The plain scheme draws one normal per step.
  seed(7);
  b._xt = b._x0;
  b._step = -1;
  const double w = b.Next();
  b._xt = b._x0;
  b._step = -1;
  EXPECT_DOUBLE_EQ(w, b.NextI(0.1 * G1));
  // rho = 1 follows the intensity's increment alone.
  CIRppSR_Explicit0_Correlated one(kGen, kFactor, 1.0, 1.0, zcDates, zcPrices, 0.01);
  one._step = b._step = -1;
  one._xt = b._xt = 0.04;
  EXPECT_DOUBLE_EQ(one.Next(0.07), b.NextI(0.07));
  // Intensity: Next(w) returns the increment it drew.
  CIRppDI_Explicit0 d(kGen, kFactor, 1.0, kIntDates, kIntValues, 0.01);
  seed(7);
  d._step = -1;
  double inc = 0.0;
  d.Next(inc);
  EXPECT_DOUBLE_EQ(inc, 0.1 * G1);
}

TEST_F(CIRppSimulation, CorrelationOutsideItsRangeIsRefused) {
  for (double rho : {-1.5, 1.0000001}) {
    EXPECT_EQ(logic_error_text([&] {
                CIRppSR_Explicit0_Correlated r(kGen, kFactor, 1.0, rho, zcDates, zcPrices, 0.01);
              }),
              "Correlation must be in [-1, 1].\n");
    EXPECT_EQ(logic_error_text([&] {
                CIRppDI_Explicit0_Correlated d(kGen, kFactor, 1.0, rho, kIntDates, kIntValues,
                                               0.01);
              }),
              "Correlation must be in [-1, 1].\n");
  }
  // The base errors come first.
  EXPECT_NE(logic_error_text([&] {
              CIRppSR_Explicit0_Correlated r(
                  kGen, {.x0 = 0.04, .kappa = 1.0, .theta = 0.05, .sigma = 0.5}, 1.0, -1.5, zcDates,
                  zcPrices, 0.01);
            }),
            "Correlation must be in [-1, 1].\n");
}

TEST_F(CIRppSimulation, SimulatedZeroCouponsMatchTheMarketCurves) {
  // The shift makes E[exp(-integral)] reproduce the curve; the scheme and the
  // right-end sums add an O(dt) bias, far below the statistical error.
  seed(11);
  CIRppSR_Explicit0 r(kGen, kSlowFactor, 3.0, zcDates, zcPrices, 0.01);
  double mean, se;
  batch_mean([&] { return r.ZeroCoupon_MC(3.0, 500); }, 20, mean, se);
  EXPECT_NEAR(mean, r.MarketZC(3.0), 3 * se + 2e-4) << se;
  CIRppDI_Explicit0 d(kGen, kSlowFactor, 3.0, kIntDates, kIntValues, 0.01);
  batch_mean([&] { return d.ZeroCoupon_MC(3.0, 500); }, 20, mean, se);
  EXPECT_NEAR(mean, std::exp(-d.IntegralPLin(3.0)), 3 * se + 2e-4) << se;
  // The supremum of the paths lies above every path's start and mean level.
  EXPECT_GT(d.ComputeSup(3.0, 50), d.PLinShortRate(3.0));
  EXPECT_FALSE(logic_error_text([&] { d.ZeroCoupon_MC(3.0, 0); }).empty());
}

TEST_F(CIRppSimulation, DefaultTimes) {
  seed(3);
  DefaultTimeCIRpp none(kGen, kSlowFactor, 5.0, kIntDates, kIntValues, 0.01, 0.0);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(none.Next(), 0.0);
  // A barrier that never skips: survival against the market curve, and
  // default times on the grid within the horizon.
  DefaultTimeCIRpp dt(kGen, kSlowFactor, 5.0, kIntDates, kIntValues, 0.01, 1e6);
  const int n = 20000;
  const double s = dt.SurvivalProb_MC(5.0, n);
  EXPECT_DOUBLE_EQ(s * n, std::round(s * n));
  const double cf = dt.SurvivalProb_CF(5.0);
  EXPECT_NEAR(s, cf, 3 * std::sqrt(cf * (1 - cf) / n));
  std::vector<double> w;
  for (int i = 0; i < 200; ++i) {
    const double tau = dt.Next(w);
    ASSERT_GE(tau, 0.0);
    ASSERT_LE(tau, 5.0 + 1e-12);
    if (tau > 0) {
      ASSERT_NEAR(tau / 0.01, std::round(tau / 0.01), 1e-9);
    }
  }
  EXPECT_EQ(w.size(), 500u);
  // A shorter horizon.
  const double s2 = dt.SurvivalProb_MC(1.0, n);
  const double cf2 = dt.SurvivalProb_CF(1.0);
  EXPECT_NEAR(s2, cf2, 3 * std::sqrt(cf2 * (1 - cf2) / n));
  EXPECT_FALSE(logic_error_text([&] { dt.SurvivalProb_MC(6.0, 10); }).empty());
}
