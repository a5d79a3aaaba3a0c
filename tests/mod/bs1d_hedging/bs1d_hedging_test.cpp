// Dynamic hedging tests of the barrier and path-dependent families: bridge
// targets, knocked-out paths, restoration of the model and of the option,
// and the statistics of a hedge against the closed-form delta.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "common/dynamic_tests.h"
#include "common/error_msg.h"
#include "common/planning.h"
#include "common/var.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"
#include "mod/BS1D/BS1D_LIMDISC/bs1d_limdisc.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "mod/BS1D/bs1d_hedging.h"
#include "opt/PAD/PAD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

// The labels of the unbreached paths' P&L statistics.
constexpr const char *kUnbreachedPl[] = {"Mean_P&l", "Var_P&l", "Min_P&l", "Max_P&l"};

class Bs1dHedging : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS1D_model, {LIM_family, DOUBLIM_family, LIMDISC_family, PAD_family});
  }
  void TearDown() override {
    for (DynamicTest *t : {&BS1D_LIM_test, &BS1D_DOUBLIM_test, &BS1D_LIMDISC_test, &BS1D_PAD_test})
      FreeTest(t);
  }
  static double &model(const char *label) { return model_par<double>(BS1D_model, label); }
  static double &lim_level(Option *o) {
    return o->OptionParams[LIM_LIMIT].Vvalue.V_NUMFUNC_1->Par[LIM_LIMIT_LEVEL].Vvalue.V_DOUBLE;
  }
  // Test t set to its defaults for option o, then to n paths and h dates.
  static void prepare(DynamicTest &t, Option *o, long n, long h, PricingMethod &met) {
    t.Init(&t, o);
    t.Par[HEDGE_PATH_NUMBER].Vvalue.V_LONG = n;
    t.Par[HEDGE_HEDGE_NUMBER].Vvalue.V_LONG = h;
    // Earlier tests may have changed the others: back to the defaults.
    if (t.Par[HEDGE_BROWNIAN_BRIDGE].Vtype != QUORVEL_NULLTYPE) {
      t.Par[HEDGE_EXERCISE_TYPE].Vvalue.V_INT = 0;
      t.Par[HEDGE_BROWNIAN_BRIDGE].Vvalue.V_INT = 1;
      t.Par[HEDGE_SPOT_TARGET].Vvalue.V_DOUBLE = &t == &BS1D_DOUBLIM_test ? 110.0 : 90.0;
      t.Par[HEDGE_TIME_TARGET].Vvalue.V_DOUBLE = 0.5;
    }
    if (&t != &BS1D_PAD_test && t.Par[HEDGE_LIM_REACHED_METHOD].Vtype != QUORVEL_NULLTYPE)
      t.Par[HEDGE_LIM_REACHED_METHOD].Vvalue.V_INT = 2;
    met.init = 0;
    met.Init(&met, o);
  }
  static int run(DynamicTest &t, Option *o, PricingMethod &met) {
    return t.Simulator(o->OptionParams, BS1D_model.ModelParams, &met, &t);
  }
  static double res(DynamicTest &t, const char *label) { return res_value<double>(t, label); }
  // The vector result labelled name ("exerciseTime" also labels a real
  // result before it).
  static const KovaVect *vec(DynamicTest &t, const char *name) {
    for (VAR &v : res_entries(t))
      if (std::strcmp(v.Vname, name) == 0)
        if (KovaVect **x = quorvel_value_field<KovaVect *>(v)) return *x;
    throw std::out_of_range(std::string("no vector result \"") + name + "\" in " + t.Name);
  }
};

// A method that prices nothing: price 1, delta 0.5, and an error from its
// fail_at-th call on.
int fake_calls = 0, fake_fail_at = 1 << 30;
int fake_compute(void *, void *, PricingMethod *met) {
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = 1;
  met->Res[RES_DELTA].Vvalue.V_DOUBLE = 0.5;
  return ++fake_calls >= fake_fail_at ? COMPUTATION_FAILED : 0;
}
int fake_init(PricingMethod *, Option *) { return 0; }
PricingMethod fake = quorvel_method("Fake", quorvel_no_params, fake_compute, quorvel_price_delta,
                                    nullptr, CHK_ok, fake_init);
PricingMethod price_only =
    quorvel_method("PriceOnly", quorvel_no_params, fake_compute,
                   quorvel_list({quorvel_result("Price")}), nullptr, CHK_ok, fake_init);

TEST_F(Bs1dHedging, RecordsAreRegisteredUnderTheirNames) {
  EXPECT_EQ(find_test(BS1D_LIM_tests, "bs1d_lim_test"), &BS1D_LIM_test);
  EXPECT_EQ(find_test(BS1D_DOUBLIM_tests, "bs1d_doublim_test"), &BS1D_DOUBLIM_test);
  EXPECT_EQ(find_test(BS1D_LIMDISC_tests, "Bs1dLimDyn"), &BS1D_LIMDISC_test);
  EXPECT_EQ(find_test(BS1D_PAD_tests, "bs1d_pad_test"), &BS1D_PAD_test);
  // Offered with a method that has a price and a delta, not with another.
  EXPECT_EQ(BS1D_LIM_test.ChkTest(&LIM_CallDownOutEuro, &BS1D_model, &fake), 0);
  EXPECT_NE(BS1D_PAD_test.ChkTest(&PAD_LookBackCallFloatingEuro, &BS1D_model, &price_only), 0);
  // "exerciseType" is shown only for an American option.
  BS1D_LIM_test.Init(&BS1D_LIM_test, &LIM_CallDownOutEuro);
  EXPECT_EQ(BS1D_LIM_test.Par[HEDGE_EXERCISE_TYPE].Viterable, QUORVEL_HIDDEN);
  BS1D_LIM_test.Init(&BS1D_LIM_test, &LIM_CallDownOutAmer);
  EXPECT_EQ(BS1D_LIM_test.Par[HEDGE_EXERCISE_TYPE].Viterable, QUORVEL_ITERABLE);
}

TEST_F(Bs1dHedging, BridgePathsPassThroughTheSpotTarget) {
  Option *o = &LIM_CallDownOutEuro;
  lim_level(o) = 70;
  prepare(BS1D_LIM_test, o, 40, 50, BS1D_LIM_CF_CallDownOut);
  ASSERT_EQ(BS1D_LIM_test.Par[HEDGE_BROWNIAN_BRIDGE].Vvalue.V_INT, 1);
  ASSERT_EQ(run(BS1D_LIM_test, o, BS1D_LIM_CF_CallDownOut), 0);
  // T* = 0.5 is date 25 of 50: every stored unbreached path is at 90 there.
  const long kept = 40 - res_value<long>(BS1D_LIM_test, "Number_P&l_Breached");
  ASSERT_GT(kept, 0);
  for (const char *stock : {"Stockmin", "Stockmax", "Stockmean"}) {
    EXPECT_NEAR(vec(BS1D_LIM_test, stock)->array[25], 90.0, 1e-9) << stock;
    EXPECT_NE(vec(BS1D_LIM_test, stock)->array[24], 90.0) << stock;
  }
  const KovaVect *target = vec(BS1D_LIM_test, "SpotTarget");
  EXPECT_DOUBLE_EQ(target->array[0], 0.5);
  EXPECT_DOUBLE_EQ(target->array[1], 90.0);
  EXPECT_EQ(vec(BS1D_LIM_test, "Time")->size, 51);
  EXPECT_DOUBLE_EQ(vec(BS1D_LIM_test, "LimitBarrier")->array[10], 70.0);

  // Without the bridge the marker is the starting point.
  BS1D_LIM_test.Par[HEDGE_BROWNIAN_BRIDGE].Vvalue.V_INT = 0;
  ASSERT_EQ(run(BS1D_LIM_test, o, BS1D_LIM_CF_CallDownOut), 0);
  EXPECT_DOUBLE_EQ(target->array[0], 0.0);
  EXPECT_DOUBLE_EQ(target->array[1], 100.0);
}

TEST_F(Bs1dHedging, ModelIsRestoredAfterARunAndAfterAMethodError) {
  Option *o = &LIM_CallDownOutEuro;
  model("Current Date") = 0.25;
  model("Spot") = 101;
  prepare(BS1D_LIM_test, o, 20, 30, BS1D_LIM_CF_CallDownOut);
  ASSERT_EQ(run(BS1D_LIM_test, o, BS1D_LIM_CF_CallDownOut), 0);
  EXPECT_EQ(model("Current Date"), 0.25);
  EXPECT_EQ(model("Spot"), 101);
  // A European option is settled at maturity.
  EXPECT_DOUBLE_EQ(res(BS1D_LIM_test, "exerciseTime"), 1.0);
  EXPECT_DOUBLE_EQ(vec(BS1D_LIM_test, "exerciseTime")->array[0], 1.0);

  for (DynamicTest *t : {&BS1D_LIM_test, &BS1D_PAD_test}) {
    Option *opt = t == &BS1D_PAD_test ? &PAD_LookBackCallFloatingEuro : o;
    prepare(*t, opt, 20, 30, fake);
    fake_calls = 0;
    fake_fail_at = 7;
    EXPECT_EQ(run(*t, opt, fake), COMPUTATION_FAILED) << t->Name;
    EXPECT_EQ(fake_calls, 7);
    EXPECT_EQ(model("Current Date"), 0.25);
    EXPECT_EQ(model("Spot"), 101);
  }
  fake_fail_at = 1 << 30;
}

TEST_F(Bs1dHedging, EveryPathKnockedOutLeavesAnEmptyUnbreachedGroup) {
  // The bridge drives every path to 50 at T* = 0.5: the limits are crossed.
  struct Case {
    DynamicTest *t;
    Option *o;
    PricingMethod *met;
  } cases[] = {
      {&BS1D_LIM_test, &LIM_CallDownOutEuro, &BS1D_LIM_CF_CallDownOut},
      {&BS1D_DOUBLIM_test, &DOUBLIM_DoubleCallOutEuro, &BS1D_DOUBLIM_CF_CallOut_KunitomoIkeda}};
  for (const Case &c : cases) {
    prepare(*c.t, c.o, 30, 50, *c.met);
    c.t->Par[HEDGE_SPOT_TARGET].Vvalue.V_DOUBLE = 50;
    fake_calls = 0;
    ASSERT_EQ(run(*c.t, c.o, *c.met), 0) << c.t->Name;
    EXPECT_EQ(res_value<long>(c.t, "Number_P&l_Breached"), 30);
    for (const char *pl : kUnbreachedPl) EXPECT_EQ(res(*c.t, pl), 0.0) << pl;
    EXPECT_NE(res(*c.t, "Var_P&l_Breached"), 0.0);
    // The empty group's series: the starting spot and no P&L.
    EXPECT_EQ(vec(*c.t, "Stockmin")->array[5], 100.0);
    EXPECT_EQ(vec(*c.t, "PLmean")->array[5], 0.0);
  }

  // The discretely monitored test: a limit above the spot at every date.
  Option *d = &LIMDISC_CallDownOutDiscEuro;
  d->OptionParams[LIMDISC_LIMIT].Vvalue.V_NUMFUNC_1->Par[LIMDISC_LIMIT_LEVEL].Vvalue.V_DOUBLE = 1e6;
  prepare(BS1D_LIMDISC_test, d, 25, 10, fake);
  ASSERT_EQ(run(BS1D_LIMDISC_test, d, fake), 0);
  EXPECT_EQ(res_value<long>(BS1D_LIMDISC_test, "Number_P&l_Breached"), 25);
  for (const char *pl : kUnbreachedPl) EXPECT_EQ(res(BS1D_LIMDISC_test, pl), 0.0) << pl;
  // The breach count is the discretely monitored test's last result.
  EXPECT_EQ(labels(res_entries(BS1D_LIMDISC_test)).back(), "Number_P&l_Breached");
}

// Standard deviation and standard error of the unbreached P&L.
struct Spread {
  double mean, sd, se;
};

TEST_F(Bs1dHedging, DownAndOutCallHedgeHasNoDriftAndShrinksWithMoreDates) {
  Option *o = &LIM_CallDownOutEuro;
  PricingMethod &cf = BS1D_LIM_CF_CallDownOut;
  model("Trend") = std::log(1.1);  // the risk-free rate
  auto hedge = [&](long h) {
    prepare(BS1D_LIM_test, o, 2000, h, cf);
    BS1D_LIM_test.Par[HEDGE_BROWNIAN_BRIDGE].Vvalue.V_INT = 0;
    EXPECT_EQ(run(BS1D_LIM_test, o, cf), 0);
    const long kept = 2000 - res_value<long>(BS1D_LIM_test, "Number_P&l_Breached");
    const double sd = std::sqrt(res(BS1D_LIM_test, "Var_P&l"));
    return Spread{res(BS1D_LIM_test, "Mean_P&l"), sd, sd / std::sqrt(double(kept))};
  };
  // A limit far below the spot: the option is a plain call, whose discrete
  // hedge under the risk-neutral drift has no mean error.
  lim_level(o) = 1;
  const Spread plain = hedge(50);
  EXPECT_LT(std::fabs(plain.mean), 3 * plain.se);
  // Limit 90: the hedging error's spread halves roughly with four times the
  // dates. The unbreached group's mean carries a bias of the discrete
  // monitoring against the continuous limit of the closed form (about 0.33
  // at 50 dates, 0.10 at 200, with standard errors 0.056 and 0.023), which
  // shrinks with the step.
  lim_level(o) = 90;
  const Spread coarse = hedge(50), fine = hedge(200);
  EXPECT_GT(fine.sd / coarse.sd, 0.3);
  EXPECT_LT(fine.sd / coarse.sd, 0.6);
  EXPECT_LT(std::fabs(fine.mean), std::fabs(coarse.mean) / 2);
  EXPECT_LT(std::fabs(fine.mean), 5 * fine.se);
}

TEST_F(Bs1dHedging, LookbackHedgeKeepsTheOptionsRunningValue) {
  Option *o = &PAD_LookBackCallFloatingEuro;
  PricingMethod &cf = BS1D_PAD_CF_Floating_CallLookBack;
  double &running =
      o->OptionParams[PAD_PATH_DEP].Vvalue.V_NUMFUNC_2->Par[PAD_PATH_DEP_VALUE].Vvalue.V_DOUBLE;
  running = 95;  // the minimum so far
  model("Trend") = std::log(1.1);
  prepare(BS1D_PAD_test, o, 1000, 200, cf);
  BS1D_PAD_test.Par[HEDGE_BROWNIAN_BRIDGE].Vvalue.V_INT = 0;
  ASSERT_EQ(run(BS1D_PAD_test, o, cf), 0);
  EXPECT_EQ(running, 95);
  // The stored paths start from the option's running minimum, which never rises.
  for (const char *series : {"PADmin", "PADmax", "PADmean"}) {
    const KovaVect *pad = vec(BS1D_PAD_test, series);
    EXPECT_EQ(pad->array[0], 95);
    for (int l = 1; l < pad->size; l++) EXPECT_LE(pad->array[l], pad->array[l - 1]);
  }
  // The running minimum is taken at the hedging dates only: it lies above
  // the continuous one that the closed form prices, so the seller keeps on
  // average about the discrete-monitoring shift 0.5826 sigma sqrt(dt) S
  // (0.82 here, carried to maturity) less the part already in the 95 record.
  const double mean = res(BS1D_PAD_test, "Mean_P&l");
  EXPECT_GT(mean, 0.2);
  EXPECT_LT(mean, 0.5826 * 0.2 * std::sqrt(1.0 / 200) * 100 * 1.1);
  EXPECT_LE(res(BS1D_PAD_test, "Min_P&l"), res(BS1D_PAD_test, "Max_P&l"));
}

TEST_F(Bs1dHedging, ParameterCheckRefusesEmptyRuns) {
  BS1D_PAD_test.Init(&BS1D_PAD_test, &PAD_LookBackCallFloatingEuro);
  Planning p{};
  testing::internal::CaptureStdout();
  EXPECT_EQ(BS1D_PAD_test.Check(0, &p, &BS1D_PAD_test), 0);
  BS1D_PAD_test.Par[HEDGE_PATH_NUMBER].Vvalue.V_LONG = 0;
  BS1D_PAD_test.Par[HEDGE_BROWNIAN_BRIDGE].Vvalue.V_INT = 1;
  BS1D_PAD_test.Par[HEDGE_SPOT_TARGET].Vvalue.V_DOUBLE = 0;
  EXPECT_EQ(BS1D_PAD_test.Check(0, &p, &BS1D_PAD_test), 2);
  testing::internal::GetCapturedStdout();
}

}  // namespace
