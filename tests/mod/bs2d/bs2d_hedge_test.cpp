// The two-asset hedging simulator: hedging with exact deltas replicates the
// option (profit and loss near 0, shrinking as the hedging dates grow), the
// model is put back, single paths and early exercise are laid out as
// documented, and a failing method stops the run.
#include <gtest/gtest.h>

#include <cmath>

#include "common/dynamic_tests.h"
#include "common/error_msg.h"
#include "kova/kova_vector.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"
#include "mod/BS2D/bs2d.h"
#include "opt/STD2D/STD2D.h"
#include "tests/catalogue_reset.h"

namespace {

enum { PATHS = 1, HEDGES = 2, EXERCISE = 3, BRIDGE = 4 };
enum {
  MEAN = 0,
  VAR = 1,
  MIN = 2,
  MAX = 3,
  EX_TIME = 4,
  TIME = 5,
  S1MIN = 6,
  PLMIN = 9,
  S2MIN = 12
};

class Bs2dHedgeTest : public testing::Test {
 protected:
  DynamicTest &t = BS2D_STD2D_test;
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS2D_model, {STD2D_family});
    t.Init(&t, &STD2D_CallMaximumEuro);
    // The defaults are set once per process: put back what tests change.
    t.Par[0].Vvalue.V_INT = 0;
    t.Par[EXERCISE].Vvalue.V_INT = 0;
    t.Par[BRIDGE].Vvalue.V_INT = 1;
    t.Par[5].Vvalue.V_DOUBLE = 90;
    t.Par[6].Vvalue.V_DOUBLE = 0.5;
    t.Par[7].Vvalue.V_DOUBLE = 110;
    // A skewed market valued after the origin, with trends away from the
    // interest rate: only a correct hedge removes the drift.
    par(BS2D_CURRENT_DATE) = 0.25;
    STD2D_CallMaximumEuro.OptionParams[STD2D_MATURITY].Vvalue.V_DOUBLE = 1.25;
    STD2D_CallMaximumAmer.OptionParams[STD2D_MATURITY].Vvalue.V_DOUBLE = 1.25;
    par(BS2D_SPOT1) = 105;
    par(BS2D_VOLATILITY1) = 0.3;
    par(BS2D_DIVIDEND1) = 2;
    par(BS2D_TREND1) = 0.12;
    par(BS2D_VOLATILITY2) = 0.25;
    par(BS2D_DIVIDEND2) = 3;
    par(BS2D_TREND2) = -0.05;
    par(BS2D_CORRELATION) = 0.4;
    BS2D_STD2D_CF_CallMax.init = 0;
    BS2D_STD2D_CF_CallMax.Init(&BS2D_STD2D_CF_CallMax, &STD2D_CallMaximumEuro);
  }
  void TearDown() override {
    for (int i = TIME; i < QUORVEL_TEST_NPAR && t.Res[i].Vtype != QUORVEL_NULLTYPE; i++)
      kova_vect_free(&t.Res[i].Vvalue.V_VECT);
  }
  static double &par(int i) { return BS2D_model.ModelParams[i].Vvalue.V_DOUBLE; }
  double res(int i) const { return t.Res[i].Vvalue.V_DOUBLE; }
  const double *vec(int i) const { return t.Res[i].Vvalue.V_VECT->array; }
  int simulate(Option &opt, long paths, long hedges, PricingMethod &met = BS2D_STD2D_CF_CallMax) {
    t.Par[PATHS].Vvalue.V_LONG = paths;
    t.Par[HEDGES].Vvalue.V_LONG = hedges;
    return t.Simulator(opt.OptionParams, BS2D_model.ModelParams, &met, &t);
  }
};

TEST_F(Bs2dHedgeTest, ExactDeltasReplicateTheOptionBetterWithMoreDates) {
  t.Par[BRIDGE].Vvalue.V_INT = 0;
  double price, d1, d2;
  CallMaxAn(&price, &d1, &d2, 105, 100, 100, 1.0, std::log(1.05), std::log(1.02), std::log(1.03),
            0.3, 0.25, 0.4);
  ASSERT_EQ(simulate(STD2D_CallMaximumEuro, 200, 16), 0);
  const double sd16 = std::sqrt(res(VAR));
  ASSERT_EQ(simulate(STD2D_CallMaximumEuro, 200, 256), 0);
  const double sd256 = std::sqrt(res(VAR));
  // The hedging error falls like the square root of the step: a factor 4.
  EXPECT_LT(sd256, 0.4 * sd16);
  EXPECT_GT(sd256, 0.1 * sd16);
  EXPECT_LT(sd256, 0.05 * price);
  EXPECT_LT(std::fabs(res(MEAN)), 3 * sd256 / std::sqrt(200.0) + 0.01 * price);
  EXPECT_LE(res(MIN), res(MEAN));
  EXPECT_GE(res(MAX), res(MEAN));
  // The model's date and prices are back.
  EXPECT_EQ(par(BS2D_CURRENT_DATE), 0.25);
  EXPECT_EQ(par(BS2D_SPOT1), 105);
  EXPECT_EQ(par(BS2D_SPOT2), 100);
  // Layout: the dates, and each kept path ends on its final profit and loss.
  EXPECT_DOUBLE_EQ(vec(TIME)[0], 0.25);
  EXPECT_DOUBLE_EQ(vec(TIME)[256], 1.25);
  EXPECT_DOUBLE_EQ(vec(PLMIN)[256], res(MIN));
  EXPECT_DOUBLE_EQ(vec(PLMIN + 1)[256], res(MAX));
  EXPECT_EQ(vec(S1MIN)[0], 105);
  EXPECT_EQ(vec(S2MIN)[0], 100);
  EXPECT_DOUBLE_EQ(res(EX_TIME), 1.25);
}

TEST_F(Bs2dHedgeTest, BridgeSteersThePathsToTheTargets) {
  ASSERT_EQ(simulate(STD2D_CallMaximumEuro, 3, 100), 0);
  // Target date 0.5 is a quarter of the way: every path passes through both
  // targets at entry 25, correlated assets included, and not before.
  for (int g = 0; g < 3; g++) {
    EXPECT_NEAR(vec(S1MIN + g)[25], 90, 1e-9) << g;
    EXPECT_NEAR(vec(S2MIN + g)[25], 110, 1e-9) << g;
    EXPECT_GT(std::fabs(vec(S1MIN + g)[24] - 90), 1e-6) << g;
  }
  EXPECT_EQ(vec(15)[0], 0.5);
  EXPECT_EQ(vec(15)[1], 90);
  EXPECT_EQ(vec(16)[1], 110);
  t.Par[5].Vvalue.V_DOUBLE = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(simulate(STD2D_CallMaximumEuro, 3, 10), COMPUTATION_FAILED);
  testing::internal::GetCapturedStdout();
}

TEST_F(Bs2dHedgeTest, OnePathFillsEveryGroupWithIt) {
  t.Par[BRIDGE].Vvalue.V_INT = 0;
  ASSERT_EQ(simulate(STD2D_CallMaximumEuro, 1, 8), 0);
  EXPECT_NEAR(res(VAR), 0, 1e-9);
  EXPECT_EQ(res(MIN), res(MEAN));
  EXPECT_EQ(res(MAX), res(MEAN));
  for (int l = 0; l <= 8; l++)
    for (int g = 1; g < 3; g++) {
      EXPECT_EQ(vec(S1MIN + g)[l], vec(S1MIN)[l]);
      EXPECT_EQ(vec(PLMIN + g)[l], vec(PLMIN)[l]);
    }
  // One hedging interval: no rebalancing, the result from the final move.
  ASSERT_EQ(simulate(STD2D_CallMaximumEuro, 50, 1), 0);
  EXPECT_TRUE(std::isfinite(res(MEAN)));
}

TEST_F(Bs2dHedgeTest, EarlyExerciseFlattensThePathsAfterTheExerciseDate) {
  t.Init(&t, &STD2D_CallMaximumAmer);
  EXPECT_EQ(t.Par[EXERCISE].Viterable, QUORVEL_ITERABLE);
  t.Par[EXERCISE].Vvalue.V_INT = 1;
  t.Par[BRIDGE].Vvalue.V_INT = 0;
  ASSERT_EQ(simulate(STD2D_CallMaximumAmer, 20, 40), 0);
  const double dt = 1.0 / 40;
  const long k = std::lround((res(EX_TIME) - 0.25) / dt);
  ASSERT_GE(k, 1);
  ASSERT_LE(k, 40);
  if (k < 40)
    for (long l = k; l <= 40; l++)
      for (int g = 0; g < 3; g++) {
        EXPECT_EQ(vec(S1MIN + g)[l], vec(S1MIN + g)[k - 1]);
        EXPECT_EQ(vec(PLMIN + g)[l], vec(PLMIN + g)[k - 1]);
      }
  EXPECT_EQ(vec(17)[0], res(EX_TIME));
  // European options hide the exercise rule.
  t.Init(&t, &STD2D_CallMaximumEuro);
  EXPECT_EQ(t.Par[EXERCISE].Viterable, QUORVEL_HIDDEN);
}

TEST_F(Bs2dHedgeTest, AFailingMethodStopsTheRunAndTheModelIsBack) {
  PricingMethod &mc = BS2D_STD2D_MC_Standard2D;
  mc.init = 0;
  mc.Init(&mc, &STD2D_CallMaximumEuro);
  mc.Par[1].Vvalue.V_INT = 99;  // no such generator
  EXPECT_NE(simulate(STD2D_CallMaximumEuro, 5, 5, mc), 0);
  EXPECT_EQ(par(BS2D_CURRENT_DATE), 0.25);
  EXPECT_EQ(par(BS2D_SPOT1), 105);
  EXPECT_EQ(par(BS2D_SPOT2), 100);
}

}  // namespace
