// Dynamic hedging tests of BS1D_STD: which tests each method offers, their
// defaults, single-path statistics, the restored model and method, and the
// discrete-hedging error of a delta hedge against its known behaviour.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/dynamic_tests.h"
#include "common/var.h"
#include "kova/kova_vector.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/bs1d_harness.h"

namespace {

double &par_d(DynamicTest &t, const char *name) {
  for (VAR &v : t.Par)
    if (v.Vname != nullptr && std::string(v.Vname) == name) return v.Vvalue.V_DOUBLE;
  throw std::string("no parameter ") + name;
}
VAR &par(DynamicTest &t, const char *name) {
  for (VAR &v : t.Par)
    if (v.Vtype != 0 && std::string(v.Vname) == name) return v;
  throw std::string("no parameter ") + name;
}
// The first result of that name (the generic test has "exerciseTime" twice).
VAR &res(DynamicTest &t, const char *name, int skip = 0) {
  for (VAR &v : t.Res)
    if (v.Vtype != 0 && std::string(v.Vname) == name && skip-- == 0) return v;
  throw std::string("no result ") + name;
}
double r_(DynamicTest &t, const char *name) { return res(t, name).Vvalue.V_DOUBLE; }
std::vector<double> vec(DynamicTest &t, const char *name, int skip = 0) {
  const KovaVect *v = res(t, name, skip).Vvalue.V_VECT;
  return std::vector<double>(v->array, v->array + v->size);
}

DynamicTest *const kNonPatry[] = {&BS1D_STD_test, &BS1D_STD_test1, &BS1D_STD_test2,
                                  &BS1D_STD_test3};

class HedgeTest : public Bs1dHarness {
 protected:
  void SetUp() override {
    reset({&BS1D_STD_CF_Call, &BS1D_STD_CF_Put, &BS1D_STD_TR_Patry, &BS1D_STD_TR_Patry1,
           &BS1D_STD_TR_CoxRossRubinstein});
    for (DynamicTest **t = BS1D_STD_tests; *t != nullptr; t++) (*t)->Init(*t, &STD_CallEuro);
  }
  void TearDown() override {
    for (DynamicTest **t = BS1D_STD_tests; *t != nullptr; t++) FreeTest(*t);
  }
  static int simulate(DynamicTest &t, PricingMethod &met, Option *o) {
    return t.Simulator(o->OptionParams, BS1D_model.ModelParams, &met, &t);
  }
};

// Runs before any test changes a parameter (tests run in file order).
TEST_F(HedgeTest, DefaultsAfterInitAndHiddenExerciseType) {
  DynamicTest &g = BS1D_STD_test;
  EXPECT_EQ(par(g, "RandomGenerator").Vvalue.V_INT, 0);
  EXPECT_EQ(par(g, "PathNumber").Vvalue.V_LONG, 1000);
  EXPECT_EQ(par(g, "HedgeNumber").Vvalue.V_LONG, 250);
  EXPECT_EQ(par(g, "exerciseType").Vvalue.V_INT, 0);
  EXPECT_EQ(par(g, "BrownianBridge").Vvalue.V_INT, 1);
  EXPECT_EQ(par_d(g, "SpotTarget"), 90.0);
  EXPECT_EQ(par_d(g, "TimeTarget"), 0.5);
  EXPECT_EQ(par(g, "exerciseType").Viterable, QUORVEL_HIDDEN);  // CallEuro
  EXPECT_EQ(par(BS1D_STD_test3, "PathNumber").Vvalue.V_LONG, 10);
  EXPECT_EQ(par(BS1D_STD_test3, "StepNumber").Vvalue.V_LONG, 200);
  EXPECT_EQ(par(BS1D_STD_test3, "HedgeNumber").Vvalue.V_LONG, 20);
  EXPECT_EQ(par(BS1D_STD_testpatry1, "PathNumber").Vvalue.V_LONG, 1);
  EXPECT_EQ(par(BS1D_STD_testpatry1, "StepNumber").Vvalue.V_LONG, 100);
  EXPECT_EQ(par(BS1D_STD_testpatry1, "HedgeNumber").Vvalue.V_LONG, 10);
  EXPECT_EQ(par_d(BS1D_STD_test1, "DeltaTarget"), 0.1);
  EXPECT_EQ(par_d(BS1D_STD_test2, "P&L_Target"), 0.1);
  // Every vector result exists, empty, after the initialiser.
  for (DynamicTest **t = BS1D_STD_tests; *t != nullptr; t++)
    for (VAR &v : (*t)->Res) {
      if (v.Vtype != QUORVEL_VECTORTYPE) continue;
      EXPECT_NE(v.Vvalue.V_VECT, nullptr) << v.Vname;
    }
}

TEST_F(HedgeTest, TestsOfferedPerMethod) {
  for (const char *name : {"bs1d_std_test", "bs1d_std_testpatry", "bs1d_std_testpatry1",
                           "bs1d_std_test1", "bs1d_std_test2", "bs1d_std_test3"})
    EXPECT_NE(find_test(BS1D_STD_tests, name), nullptr) << name;
  for (PricingMethod **m = BS1D_STD_methods; *m != nullptr; m++) {
    std::vector<std::string> offered;
    for (DynamicTest **t = BS1D_STD_tests; *t != nullptr; t++)
      if ((*t)->ChkTest(&STD_CallEuro, &BS1D_model, *m) == 0) offered.push_back((*t)->Name);
    const std::string name = (*m)->Name;
    std::vector<std::string> want = {"bs1d_std_test", "bs1d_std_test1", "bs1d_std_test2",
                                     "bs1d_std_test3"};
    if (name == "TR_Patry") want = {"bs1d_std_testpatry"};
    if (name == "TR_Patry1") want = {"bs1d_std_testpatry1"};
    EXPECT_EQ(offered, want) << name;
  }
}

TEST_F(HedgeTest, SinglePathStatisticsAndRestoredModel) {
  model_value("Current Date") = 0.0;
  for (DynamicTest *t : kNonPatry) {
    par(*t, "PathNumber").Vvalue.V_LONG = 1;
    ASSERT_EQ(simulate(*t, BS1D_STD_CF_Call, &STD_CallEuro), 0) << t->Name;
    EXPECT_EQ(r_(*t, "Var_P&l"), 0.0) << t->Name;
    EXPECT_EQ(r_(*t, "Min_P&l"), r_(*t, "Max_P&l")) << t->Name;
    EXPECT_EQ(r_(*t, "Mean_P&l"), r_(*t, "Max_P&l")) << t->Name;
    if (t != &BS1D_STD_test) {
      EXPECT_EQ(r_(*t, "Median_P&l"), r_(*t, "Mean_P&l")) << t->Name;
    }
    // The three representative copies are that path, ending at its P&L.
    EXPECT_EQ(vec(*t, "Stockmin"), vec(*t, "Stockmax"));
    EXPECT_EQ(vec(*t, "Stockmin"), vec(*t, "Stockmean"));
    EXPECT_EQ(vec(*t, "PLmean").back(), r_(*t, "Mean_P&l"));
    EXPECT_EQ(vec(*t, "Stockmin").front(), 100.0);
    EXPECT_EQ(model_value("Current Date"), 0.0);
    EXPECT_EQ(model_value("Spot"), 100.0);
  }
  // A European option is exercised at maturity.
  EXPECT_EQ(vec(BS1D_STD_test, "exerciseTime", 1), (std::vector<double>{1.0, 100.0}));
  EXPECT_EQ(r_(BS1D_STD_test, "exerciseTime"), 1.0);
  // The bridge's target point, and none without the bridge.
  EXPECT_EQ(vec(BS1D_STD_test, "SpotTarget"), (std::vector<double>{0.5, 90.0}));
  EXPECT_EQ(vec(BS1D_STD_test, "Time").size(), 251u);
}

// A method that prices once and fails at the next date.
int failing_compute(void *, void *mod, PricingMethod *met) {
  res_value<double>(met, "Price") = 10.0;
  res_value<double>(met, "Delta") = 0.5;
  return static_cast<VAR *>(mod)[BS1D_CURRENT_DATE].Vvalue.V_DOUBLE > 0.0 ? COMPUTATION_FAILED : 0;
}

TEST_F(HedgeTest, MethodErrorStopsTheRunAndRestoresTheModel) {
  PricingMethod failing = BS1D_STD_CF_Call;
  failing.Compute = failing_compute;
  for (DynamicTest *t : kNonPatry) {
    par(*t, "PathNumber").Vvalue.V_LONG = 3;
    EXPECT_EQ(simulate(*t, failing, &STD_CallEuro), COMPUTATION_FAILED) << t->Name;
    EXPECT_EQ(model_value("Current Date"), 0.0);
    EXPECT_EQ(model_value("Spot"), 100.0);
  }
}

// Delta hedging with the closed form under the risk-neutral drift: the mean
// P&L is zero within its error, and its variance falls as 1/HedgeNumber.
TEST_F(HedgeTest, DeltaHedgeErrorShrinksWithHedgingDates) {
  DynamicTest &g = BS1D_STD_test;
  model_value("Trend") = std::log(1.0 + model_value("Annual Interest Rate") / 100.0);
  par(g, "BrownianBridge").Vvalue.V_INT = 0;
  const long N = 20000;
  par(g, "PathNumber").Vvalue.V_LONG = N;
  double var[2];
  const long hedges[2] = {50, 200};
  for (int i = 0; i < 2; i++) {
    par(g, "HedgeNumber").Vvalue.V_LONG = hedges[i];
    ASSERT_EQ(simulate(g, BS1D_STD_CF_Call, &STD_CallEuro), 0);
    var[i] = r_(g, "Var_P&l");
    EXPECT_LT(std::fabs(r_(g, "Mean_P&l")), 3.0 * std::sqrt(var[i] / N)) << hedges[i];
    EXPECT_LE(r_(g, "Min_P&l"), r_(g, "Mean_P&l"));
    EXPECT_GE(r_(g, "Max_P&l"), r_(g, "Mean_P&l"));
  }
  EXPECT_GE(var[0] / var[1], 2.5);
  EXPECT_LE(var[0] / var[1], 6.0);
}

// The periodic test: fewer rebalancings leave a larger hedging error; a
// plan whose rebalancings do not fit its record is refused.
TEST_F(HedgeTest, PeriodicHedgeErrorAndRefusedPlans) {
  DynamicTest &t = BS1D_STD_test3;
  model_value("Trend") = std::log(1.0 + model_value("Annual Interest Rate") / 100.0);
  par(t, "PathNumber").Vvalue.V_LONG = 2000;
  par(t, "StepNumber").Vvalue.V_LONG = 200;
  double last = INFINITY;
  for (long h : {0L, 10L, 50L, 200L}) {
    par(t, "HedgeNumber").Vvalue.V_LONG = h;
    ASSERT_EQ(simulate(t, BS1D_STD_CF_Call, &STD_CallEuro), 0) << h;
    EXPECT_LT(r_(t, "Var_P&l"), last) << h;
    last = r_(t, "Var_P&l");
    EXPECT_EQ(vec(t, "HedgeTimemean").size(), static_cast<size_t>(h + 1));
  }
  // HedgeNumber 0: the holding never changes, and the one record entry is
  // the last dated step with the final spot.
  par(t, "HedgeNumber").Vvalue.V_LONG = 0;
  par(t, "PathNumber").Vvalue.V_LONG = 1;
  ASSERT_EQ(simulate(t, BS1D_STD_CF_Call, &STD_CallEuro), 0);
  const std::vector<double> d = vec(t, "deltamean");
  for (double x : d) EXPECT_EQ(x, d[0]);
  EXPECT_NEAR(vec(t, "HedgeTimemean")[0], 199.0 / 200.0, 1e-12);
  EXPECT_EQ(vec(t, "HedgeSpotmean")[0], vec(t, "Stockmean").back());
  for (long h : {30L, 201L, 7L}) {
    par(t, "HedgeNumber").Vvalue.V_LONG = h;
    EXPECT_NE(t.Check(1, nullptr, &t), 0) << h;
    EXPECT_EQ(simulate(t, BS1D_STD_CF_Call, &STD_CallEuro), COMPUTATION_FAILED) << h;
  }
  par(t, "HedgeNumber").Vvalue.V_LONG = 20;
  EXPECT_EQ(t.Check(1, nullptr, &t), 0);
}

// The band tests rebalance only on a move of the delta or of the P&L: a
// wider band rebalances less and hedges worse.
TEST_F(HedgeTest, BandsRebalanceLessWithWiderTargets) {
  model_value("Trend") = std::log(1.0 + model_value("Annual Interest Rate") / 100.0);
  for (DynamicTest *t : {&BS1D_STD_test1, &BS1D_STD_test2}) {
    VAR &target = par(*t, t == &BS1D_STD_test1 ? "DeltaTarget" : "P&L_Target");
    par(*t, "PathNumber").Vvalue.V_LONG = 500;
    par(*t, "HedgeNumber").Vvalue.V_LONG = 100;
    target.Vvalue.V_DOUBLE = 0.0;
    ASSERT_EQ(simulate(*t, BS1D_STD_CF_Call, &STD_CallEuro), 0);
    const double tight = r_(*t, "Mean of Number hedging"), tight_var = r_(*t, "Var_P&l");
    target.Vvalue.V_DOUBLE = 0.5;
    ASSERT_EQ(simulate(*t, BS1D_STD_CF_Call, &STD_CallEuro), 0);
    EXPECT_LT(r_(*t, "Mean of Number hedging"), tight) << t->Name;
    EXPECT_GT(r_(*t, "Var_P&l"), tight_var) << t->Name;
    EXPECT_LE(res(*t, "NbHedgemin").Vvalue.V_INT, 100);
    EXPECT_EQ(vec(*t, "HedgeTimemean").size(), 101u);
  }
  // Target 0 on the delta band rebalances at every date where the delta moved.
  par_d(BS1D_STD_test1, "DeltaTarget") = 0.0;
  ASSERT_EQ(simulate(BS1D_STD_test1, BS1D_STD_CF_Call, &STD_CallEuro), 0);
  // (deep in the money the closed-form delta rounds to 1 and stays there).
  EXPECT_GT(r_(BS1D_STD_test1, "Mean of Number hedging"), 95.0);
  EXPECT_LE(r_(BS1D_STD_test1, "Mean of Number hedging"), 100.0);
}

// Patry tests with no rebalancing budget: the initial holding is kept and
// only the first record entry exists; the method is left as it was.
TEST_F(HedgeTest, PatryWithoutRebalancingsRestoresTheMethod) {
  struct Case {
    DynamicTest *t;
    PricingMethod *met;
  } cases[] = {{&BS1D_STD_testpatry, &BS1D_STD_TR_Patry},
               {&BS1D_STD_testpatry1, &BS1D_STD_TR_Patry1}};
  for (const Case &c : cases) {
    set_pars(*c.met, {{"StepNumber", 50}, {"HedgeNumber", 0}, {"CurrentDelta", 0.25}});
    if (c.t == &BS1D_STD_testpatry1) {
      par(*c.t, "StepNumber").Vvalue.V_LONG = 50;
      par(*c.t, "HedgeNumber").Vvalue.V_LONG = 0;
    }
    par(*c.t, "PathNumber").Vvalue.V_LONG = 1;
    ASSERT_EQ(simulate(*c.t, *c.met, &STD_CallEuro), 0) << c.t->Name;
    EXPECT_EQ(vec(*c.t, "HedgeTimemean"), (std::vector<double>{0.0}));
    EXPECT_EQ(vec(*c.t, "HedgeSpotmean"), (std::vector<double>{100.0}));
    const std::vector<double> d = vec(*c.t, "deltamean");
    ASSERT_EQ(d.size(), 51u);
    for (double x : d) EXPECT_EQ(x, d[0]);
    EXPECT_EQ(r_(*c.t, "Var_P&l"), 0.0);
    EXPECT_EQ(r_(*c.t, "Median_P&l"), r_(*c.t, "Mean_P&l"));
    EXPECT_EQ(par_value<int>(c.met, "StepNumber"), 50);
    EXPECT_EQ(par_value<int>(c.met, "HedgeNumber"), 0);
    EXPECT_EQ(par_value<double>(c.met, "CurrentDelta"), 0.25);
    EXPECT_EQ(model_value("Spot"), 100.0);
  }
}

// With a budget the method rebalances at most that often; a second run of
// the tree test uses the same counts as the first.
TEST_F(HedgeTest, PatryBudgetBoundsTheRebalancings) {
  set_pars(BS1D_STD_TR_Patry, {{"StepNumber", 40}, {"HedgeNumber", 5}, {"HedgeSampling", 20}});
  par(BS1D_STD_testpatry, "PathNumber").Vvalue.V_LONG = 5;
  ASSERT_EQ(simulate(BS1D_STD_testpatry, BS1D_STD_TR_Patry, &STD_CallEuro), 0);
  const double first = r_(BS1D_STD_testpatry, "Mean_P&l");
  EXPECT_EQ(vec(BS1D_STD_testpatry, "HedgeTimemean").size(), 6u);
  EXPECT_EQ(vec(BS1D_STD_testpatry, "Time").size(), 41u);
  ASSERT_EQ(simulate(BS1D_STD_testpatry, BS1D_STD_TR_Patry, &STD_CallEuro), 0);
  EXPECT_EQ(vec(BS1D_STD_testpatry, "Time").size(), 41u);
  EXPECT_TRUE(std::isfinite(first));
  EXPECT_EQ(par_value<int>(BS1D_STD_TR_Patry, "HedgeNumber"), 5);
}

// An American put under the generic test, exercised at a uniform date:
// the spot series is flat from the exercise date on.
TEST_F(HedgeTest, AmericanExerciseDateFlattensTheSeries) {
  DynamicTest &g = BS1D_STD_test;
  g.Init(&g, &STD_PutAmer);
  par_value<int>(BS1D_STD_TR_CoxRossRubinstein, "StepNumber") = 50;
  par(g, "exerciseType").Vvalue.V_INT = 1;
  par(g, "PathNumber").Vvalue.V_LONG = 3;
  par(g, "HedgeNumber").Vvalue.V_LONG = 20;
  ASSERT_EQ(simulate(g, BS1D_STD_TR_CoxRossRubinstein, &STD_PutAmer), 0);
  const double ex = r_(g, "exerciseTime");
  const long e = std::lround(ex * 20.0);
  EXPECT_GE(e, 1);
  EXPECT_LE(e, 20);
  const std::vector<double> s = vec(g, "Stockmean");
  for (long k = e; k <= 20; k++) EXPECT_EQ(s[k], s[e]);
}

TEST_F(HedgeTest, BadSizesAndGeneratorsAreRefused) {
  DynamicTest &g = BS1D_STD_test;
  par(g, "PathNumber").Vvalue.V_LONG = 0;
  EXPECT_NE(simulate(g, BS1D_STD_CF_Call, &STD_CallEuro), 0);
  par(g, "PathNumber").Vvalue.V_LONG = 1;
  par(g, "HedgeNumber").Vvalue.V_LONG = 0;
  EXPECT_EQ(simulate(g, BS1D_STD_CF_Call, &STD_CallEuro), STEP_NUMBER_TOO_SMALL);
  par(g, "HedgeNumber").Vvalue.V_LONG = 10;
  par(g, "RandomGenerator").Vvalue.V_INT = 99;
  EXPECT_NE(simulate(g, BS1D_STD_CF_Call, &STD_CallEuro), 0);
  EXPECT_EQ(model_value("Spot"), 100.0);
}

}  // namespace
