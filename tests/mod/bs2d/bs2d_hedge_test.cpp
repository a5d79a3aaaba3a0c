// The two-asset hedging simulator: hedging with exact deltas replicates the
// option (profit and loss near 0, shrinking as the hedging dates grow), the
// model is put back, single paths and early exercise are laid out as
// documented, and a failing method stops the run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "common/dynamic_tests.h"
#include "common/error_msg.h"
#include "kova/kova_vector.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"
#include "mod/BS2D/bs2d.h"
#include "opt/STD2D/STD2D.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

// The labels of the three series of each group: over the paths kept, the
// minimum, the maximum and the mean.
constexpr const char *kStock1[] = {"Stock1min", "Stock1max", "Stock1mean"};
constexpr const char *kStock2[] = {"Stock2min", "Stock2max", "Stock2mean"};
constexpr const char *kPl[] = {"PLmin", "PLmax", "PLmean"};

class Bs2dHedgeTest : public testing::Test {
 protected:
  DynamicTest &t = BS2D_STD2D_test;
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS2D_model, {STD2D_family});
    t.Init(&t, &STD2D_CallMaximumEuro);
    // The defaults are set once per process: put back what tests change.
    set_pars(t, {{"RandomGenerator", 0},
                 {"exerciseType", 0},
                 {"BrownianBridge", 1},
                 {"SpotTarget1", 90},
                 {"TimeTarget", 0.5},
                 {"SpotTarget2", 110}});
    // A skewed market valued after the origin, with trends away from the
    // interest rate: only a correct hedge removes the drift.
    par("Current Date") = 0.25;
    STD2D_CallMaximumEuro.OptionParams[STD2D_MATURITY].Vvalue.V_DOUBLE = 1.25;
    STD2D_CallMaximumAmer.OptionParams[STD2D_MATURITY].Vvalue.V_DOUBLE = 1.25;
    par("Spot 1") = 105;
    par("Volatility 1") = 0.3;
    par("Annual Dividend Rate 1") = 2;
    par("Trend 1") = 0.12;
    par("Volatility 2") = 0.25;
    par("Annual Dividend Rate 2") = 3;
    par("Trend 2") = -0.05;
    par("Correlation") = 0.4;
    BS2D_STD2D_CF_CallMax.init = 0;
    BS2D_STD2D_CF_CallMax.Init(&BS2D_STD2D_CF_CallMax, &STD2D_CallMaximumEuro);
  }
  void TearDown() override {
    for (VAR &r : res_entries(t))
      if (KovaVect **v = quorvel_value_field<KovaVect *>(r)) kova_vect_free(v);
  }
  static double &par(const char *label) { return model_par<double>(BS2D_model, label); }
  double res(const char *label) const { return res_value<double>(t, label); }
  // The vector result labelled name ("exerciseTime" also labels a real
  // result before it).
  const double *vec(const char *name) const {
    for (VAR &r : res_entries(t))
      if (std::strcmp(r.Vname, name) == 0)
        if (KovaVect **v = quorvel_value_field<KovaVect *>(r)) return (*v)->array;
    throw std::out_of_range(std::string("no vector result \"") + name + "\"");
  }
  int simulate(Option &opt, long paths, long hedges, PricingMethod &met = BS2D_STD2D_CF_CallMax) {
    par_value<long>(t, "PathNumber") = paths;
    par_value<long>(t, "HedgeNumber") = hedges;
    return t.Simulator(opt.OptionParams, BS2D_model.ModelParams, &met, &t);
  }
};

TEST_F(Bs2dHedgeTest, ExactDeltasReplicateTheOptionBetterWithMoreDates) {
  par_value<int>(t, "BrownianBridge") = 0;
  double price, d1, d2;
  CallMaxAn({105, 100, 100, 1.0, std::log(1.05), std::log(1.02), std::log(1.03), 0.3, 0.25, 0.4},
            &price, &d1, &d2);
  ASSERT_EQ(simulate(STD2D_CallMaximumEuro, 200, 16), 0);
  const double sd16 = std::sqrt(res("Var_P&l"));
  ASSERT_EQ(simulate(STD2D_CallMaximumEuro, 200, 256), 0);
  const double sd256 = std::sqrt(res("Var_P&l"));
  // The hedging error falls like the square root of the step: a factor 4.
  EXPECT_LT(sd256, 0.4 * sd16);
  EXPECT_GT(sd256, 0.1 * sd16);
  EXPECT_LT(sd256, 0.05 * price);
  EXPECT_LT(std::fabs(res("Mean_P&l")), 3 * sd256 / std::sqrt(200.0) + 0.01 * price);
  EXPECT_LE(res("Min_P&l"), res("Mean_P&l"));
  EXPECT_GE(res("Max_P&l"), res("Mean_P&l"));
  // The model's date and prices are back.
  EXPECT_EQ(par("Current Date"), 0.25);
  EXPECT_EQ(par("Spot 1"), 105);
  EXPECT_EQ(par("Spot 2"), 100);
  // Layout: the dates, and each kept path ends on its final profit and loss.
  EXPECT_DOUBLE_EQ(vec("Time")[0], 0.25);
  EXPECT_DOUBLE_EQ(vec("Time")[256], 1.25);
  EXPECT_DOUBLE_EQ(vec("PLmin")[256], res("Min_P&l"));
  EXPECT_DOUBLE_EQ(vec("PLmax")[256], res("Max_P&l"));
  EXPECT_EQ(vec("Stock1min")[0], 105);
  EXPECT_EQ(vec("Stock2min")[0], 100);
  EXPECT_DOUBLE_EQ(res("exerciseTime"), 1.25);
}

TEST_F(Bs2dHedgeTest, BridgeSteersThePathsToTheTargets) {
  ASSERT_EQ(simulate(STD2D_CallMaximumEuro, 3, 100), 0);
  // Target date 0.5 is a quarter of the way: every path passes through both
  // targets at entry 25, correlated assets included, and not before.
  for (int g = 0; g < 3; g++) {
    EXPECT_NEAR(vec(kStock1[g])[25], 90, 1e-9) << kStock1[g];
    EXPECT_NEAR(vec(kStock2[g])[25], 110, 1e-9) << kStock2[g];
    EXPECT_GT(std::fabs(vec(kStock1[g])[24] - 90), 1e-6) << kStock1[g];
  }
  EXPECT_EQ(vec("SpotTarget1")[0], 0.5);
  EXPECT_EQ(vec("SpotTarget1")[1], 90);
  EXPECT_EQ(vec("SpotTarget2")[1], 110);
  par_value<double>(t, "SpotTarget1") = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(simulate(STD2D_CallMaximumEuro, 3, 10), COMPUTATION_FAILED);
  testing::internal::GetCapturedStdout();
}

TEST_F(Bs2dHedgeTest, OnePathFillsEveryGroupWithIt) {
  par_value<int>(t, "BrownianBridge") = 0;
  ASSERT_EQ(simulate(STD2D_CallMaximumEuro, 1, 8), 0);
  EXPECT_NEAR(res("Var_P&l"), 0, 1e-9);
  EXPECT_EQ(res("Min_P&l"), res("Mean_P&l"));
  EXPECT_EQ(res("Max_P&l"), res("Mean_P&l"));
  for (int l = 0; l <= 8; l++)
    for (int g = 1; g < 3; g++) {
      EXPECT_EQ(vec(kStock1[g])[l], vec(kStock1[0])[l]);
      EXPECT_EQ(vec(kPl[g])[l], vec(kPl[0])[l]);
    }
  // One hedging interval: no rebalancing, the result from the final move.
  ASSERT_EQ(simulate(STD2D_CallMaximumEuro, 50, 1), 0);
  EXPECT_TRUE(std::isfinite(res("Mean_P&l")));
}

TEST_F(Bs2dHedgeTest, EarlyExerciseFlattensThePathsAfterTheExerciseDate) {
  t.Init(&t, &STD2D_CallMaximumAmer);
  EXPECT_EQ(par_of(t, "exerciseType").Viterable, QUORVEL_ITERABLE);
  par_value<int>(t, "exerciseType") = 1;
  par_value<int>(t, "BrownianBridge") = 0;
  ASSERT_EQ(simulate(STD2D_CallMaximumAmer, 20, 40), 0);
  const double dt = 1.0 / 40;
  const long k = std::lround((res("exerciseTime") - 0.25) / dt);
  ASSERT_GE(k, 1);
  ASSERT_LE(k, 40);
  if (k < 40)
    for (long l = k; l <= 40; l++)
      for (int g = 0; g < 3; g++) {
        EXPECT_EQ(vec(kStock1[g])[l], vec(kStock1[g])[k - 1]);
        EXPECT_EQ(vec(kPl[g])[l], vec(kPl[g])[k - 1]);
      }
  EXPECT_EQ(vec("exerciseTime")[0], res("exerciseTime"));
  // European options hide the exercise rule.
  t.Init(&t, &STD2D_CallMaximumEuro);
  EXPECT_EQ(par_of(t, "exerciseType").Viterable, QUORVEL_HIDDEN);
}

TEST_F(Bs2dHedgeTest, AFailingMethodStopsTheRunAndTheModelIsBack) {
  PricingMethod &mc = BS2D_STD2D_MC_Standard2D;
  mc.init = 0;
  mc.Init(&mc, &STD2D_CallMaximumEuro);
  par_value<int>(mc, "RandomGenerator") = 99;  // no such generator
  EXPECT_NE(simulate(STD2D_CallMaximumEuro, 5, 5, mc), 0);
  EXPECT_EQ(par("Current Date"), 0.25);
  EXPECT_EQ(par("Spot 1"), 105);
  EXPECT_EQ(par("Spot 2"), 100);
}

}  // namespace
