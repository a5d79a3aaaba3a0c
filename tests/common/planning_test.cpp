// Iteration planning: slots, step counts, grid values and carrying a plan over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/planning.h"
#include "tests/catalogue_lookup.h"
#include "tests/common/test_util.h"

namespace {

VAR dbl(const char *name, double x) {
  VAR v{};
  v.Vname = name;
  v.Vtype = QUORVEL_NONNEGTYPE;
  v.Vvalue.V_DOUBLE = x;
  v.Viterable = QUORVEL_ITERABLE;
  return v;
}
VAR integer(const char *name, int x) {
  VAR v{};
  v.Vname = name;
  v.Vtype = QUORVEL_POSINTTYPE;
  v.Vvalue.V_INT = x;
  v.Viterable = QUORVEL_ITERABLE;
  return v;
}

// A method holding the parameters given, in their order.
PricingMethod method_with(std::initializer_list<VAR> pars) {
  PricingMethod met{};
  std::copy(pars.begin(), pars.end(), std::begin(met.Par));
  return met;
}

struct PlanningTest : ::testing::Test {
  Planning plan{};
  void SetUp() override {
    InitErrorMsg();
    InitVar();
  }
  void TearDown() override { ExitVar(); }

  // Walks the grid of one slot as the iteration loop does.
  template <class Get>
  std::vector<double> grid(PlanningSlot *s, Get get) {
    VAR *t = s->Target;
    *t = s->Min;
    std::vector<double> points;
    for (int i = 0; i <= s->StepNumber; i++) {
      points.push_back(get(*t));
      NextValue(i, s);
    }
    return points;
  }
};

TEST_F(PlanningTest, GridValuesEndExactlyAtMax) {
  VAR spot = dbl("Spot", 100);
  PlanningSlot *s = OpenPlanningSlot(&plan, &spot);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(spot.Viterable, 0);
  EXPECT_EQ(plan.NbIter, 1);
  EXPECT_EQ(plan.Slots[1].Min.Vtype, QUORVEL_NULLTYPE);
  EXPECT_EQ(s->Min.Viterable, QUORVEL_FIXED);
  EXPECT_STREQ(s->Min.Vname, "Spot");
  EXPECT_EQ(OpenPlanningSlot(&plan, &spot), s);  // a planned parameter keeps its slot
  s->Min.Vvalue.V_DOUBLE = 80;
  s->Max.Vvalue.V_DOUBLE = 120;
  s->StepNumber = 4;
  auto d = [](const VAR &v) { return v.Vvalue.V_DOUBLE; };
  EXPECT_EQ(grid(s, d), (std::vector<double>{80, 90, 100, 110, 120}));

  s->Min.Vvalue.V_DOUBLE = 0.1;
  s->Max.Vvalue.V_DOUBLE = 0.3;
  s->StepNumber = 2;
  std::vector<double> g = grid(s, d);
  ASSERT_EQ(g.size(), 3u);
  EXPECT_DOUBLE_EQ(g[1], 0.2);
  EXPECT_EQ(g[2], 0.3);  // exactly

  // Integer range: integer division, last point exactly Max.
  VAR n = integer("N", 1);
  PlanningSlot *si = OpenPlanningSlot(&plan, &n);
  ASSERT_NE(si, nullptr);
  EXPECT_EQ(n.Viterable, 1);
  si->Min.Vvalue.V_INT = 1;
  si->Max.Vvalue.V_INT = 10;
  si->StepNumber = 3;
  auto i = [](const VAR &v) { return static_cast<double>(v.Vvalue.V_INT); };
  EXPECT_EQ(grid(si, i), (std::vector<double>{1, 4, 7, 10}));

  // A point is computed from its index: the middle of a symmetric range is
  // 0 exactly, and after the last point the target stays at Max (the loop
  // calls NextValue once more), never past the range.
  s->Min.Vvalue.V_DOUBLE = -0.9;
  s->Max.Vvalue.V_DOUBLE = 0.9;
  s->StepNumber = 6;
  g = grid(s, d);
  ASSERT_EQ(g.size(), 7u);
  EXPECT_EQ(g[3], 0.0);
  EXPECT_DOUBLE_EQ(g[1], -0.6);
  EXPECT_EQ(g[6], 0.9);
  EXPECT_EQ(s->Target->Vvalue.V_DOUBLE, 0.9);
  si->Min.Vvalue.V_INT = 0;
  si->Max.Vvalue.V_INT = 10;
  si->StepNumber = 4;
  EXPECT_EQ(grid(si, i), (std::vector<double>{0, 2, 4, 6, 10}));
  EXPECT_EQ(si->Target->Vvalue.V_INT, 10);

  // No third slot.
  VAR third = dbl("Vol", 0.2);
  EXPECT_EQ(OpenPlanningSlot(&plan, &third), nullptr);
  EXPECT_EQ(third.Viterable, QUORVEL_ITERABLE);
  EXPECT_EQ(plan.NbIter, 2);
}

TEST_F(PlanningTest, StepCountChecksAndCaps) {
  VAR n = integer("N", 1);
  PlanningSlot *s = OpenPlanningSlot(&plan, &n);
  s->Min.Vvalue.V_INT = 1;
  s->Max.Vvalue.V_INT = 3;
  s->StepNumber = 5;
  qtest::capture();
  EXPECT_EQ(ChkStepNumber(0, s, 5), 0);
  EXPECT_EQ(qtest::captured(), "WARNING: NUMBER OF STEPS SET TO 2\n");
  EXPECT_EQ(s->StepNumber, 2);
  auto i = [](const VAR &v) { return static_cast<double>(v.Vvalue.V_INT); };
  EXPECT_EQ(grid(s, i), (std::vector<double>{1, 2, 3}));

  s->Min.Vvalue.V_INT = 5;
  s->Max.Vvalue.V_INT = 5;
  qtest::capture();
  EXPECT_EQ(ChkStepNumber(0, s, 10), 0);
  EXPECT_EQ(qtest::captured(), "WARNING: NUMBER OF STEPS SET TO 0\n");
  EXPECT_EQ(s->StepNumber, 0);
  EXPECT_EQ(grid(s, i), (std::vector<double>{5}));

  for (int bad : {0, 1001, -3}) {
    qtest::capture();
    EXPECT_EQ(ChkStepNumber(0, s, bad), 1) << bad;
    EXPECT_EQ(qtest::captured(), "should range between 1 and 1000\n");
  }
  VAR x = dbl("X", 1);
  PlanningSlot *sd = OpenPlanningSlot(&plan, &x);
  sd->Min.Vvalue.V_DOUBLE = 0;
  sd->Max.Vvalue.V_DOUBLE = 1e-9;
  qtest::capture();
  EXPECT_EQ(ChkStepNumber(0, sd, 1), 0);
  EXPECT_EQ(ChkStepNumber(0, sd, 1000), 0);  // a double range keeps its count
  EXPECT_EQ(qtest::captured(), "");
}

TEST_F(PlanningTest, ShrinkMovesLaterSlotsDown) {
  VAR a = dbl("A", 1), b = dbl("B", 2);
  OpenPlanningSlot(&plan, &a)->StepNumber = 3;
  PlanningSlot *sb = OpenPlanningSlot(&plan, &b);
  sb->Min.Vvalue.V_DOUBLE = 10;
  sb->Max.Vvalue.V_DOUBLE = 20;
  sb->StepNumber = 7;
  ShrinkPlanning(0, &plan);
  EXPECT_EQ(plan.NbIter, 1);
  EXPECT_EQ(plan.Slots[0].Target, &b);
  EXPECT_EQ(b.Viterable, 0);
  EXPECT_EQ(plan.Slots[0].StepNumber, 7);
  EXPECT_EQ(plan.Slots[0].Max.Vvalue.V_DOUBLE, 20);
  EXPECT_EQ(plan.Slots[1].Min.Vtype, QUORVEL_NULLTYPE);
  ShrinkPlanning(5, &plan);  // not a slot in use: nothing
  EXPECT_EQ(plan.NbIter, 1);
}

TEST_F(PlanningTest, ShowPlanningModes) {
  FILE *saved = out_stream;
  out_stream = tmpfile();
  ShowPlanning(3, &plan);
  ShowPlanning(4, &plan);
  VAR spot = dbl("Spot", 100);
  PlanningSlot *s = OpenPlanningSlot(&plan, &spot);
  s->Min.Vvalue.V_DOUBLE = 80;
  s->Max.Vvalue.V_DOUBLE = 120;
  s->StepNumber = 4;
  ShowPlanning(3, &plan);
  ShowPlanning(4, &plan);
  qtest::capture();
  ShowPlanning(0, &plan);
  ShowPlanning(7, &plan);
  EXPECT_EQ(qtest::captured(),
            "Spot from 80.000000 to 120.000000 step 4 (4 intervals, 5 points)\n");
  rewind(out_stream);
  char buf[256] = {};
  size_t n = fread(buf, 1, sizeof buf - 1, out_stream);
  EXPECT_EQ(std::string(buf, n), "\n##\n##\n\n##\n#Spot\n##\n100.000000 ");
  fclose(out_stream);
  out_stream = saved;
}

TEST(CompareParameterNames, AlikeWhenTheShorterIsInside) {
  struct Case {
    const char *a, *b;
    int r;
  } cases[] = {{"Delta", "#Delta", 0},
               {"Delta", "Delta Increment Rel", 0},
               {"Delta Increment Rel", "Delta", 0},
               {"Spot", "Strike", 1},
               {"abc", "abd", 1},
               {"Spot", "spot", 1},
               {"", "Spot", 0},
               {"##Spot", "Spot", 0},
               {"##Spot", "#Spotty", 1}};
  for (const Case &c : cases)
    EXPECT_EQ(CompareParameterNames(c.a, c.b), c.r) << c.a << " / " << c.b;
}

TEST_F(PlanningTest, FixMethodCarriesTheSlotToALaterMethod) {
  PricingMethod first = method_with({integer("StepNumber", 100)});
  PricingMethod second =
      method_with({dbl("Tolerance", 1e-6), integer("N Steps", 50), integer("StepNumber", 200)});
  PlanningSlot *s = OpenPlanningSlot(&plan, &par_of(first, "StepNumber"));
  s->Min.Vvalue.V_INT = 100;
  s->Max.Vvalue.V_INT = 200;
  s->StepNumber = 2;

  EXPECT_EQ(FixMethod(&plan, &second), 0);  // first method of the session: nothing
  plan.MethodIndex = 1;
  // "N Steps" has the same code: the user is asked, answers y (refused, as
  // the question takes Return or n only), then n; the exact name further on
  // is then taken without a question.
  {
    qtest::StdinFeed feed("y\nN\r\n");
    qtest::capture();
    EXPECT_EQ(FixMethod(&plan, &second), 16);
    EXPECT_EQ(
        qtest::captured(),
        "\nWould you like to iterate \"N Steps\" like \"StepNumber\" \n   (ok: Return, no: n) ?  "
        "\nBad answer y: it must be Return (ok) or n (no) ?  ");
  }
  VAR *second_steps = &par_of(second, "StepNumber");
  EXPECT_EQ(plan.Slots[0].Target, second_steps);
  EXPECT_EQ(second_steps->Viterable, QUORVEL_INHERITED);
  EXPECT_EQ(plan.Slots[0].StepNumber, 2);
  // Calling again for the same method changes nothing and asks nothing.
  qtest::capture();
  EXPECT_EQ(FixMethod(&plan, &second), 0);
  EXPECT_EQ(qtest::captured(), "");

  // Batch sessions never ask, and the answer is no: an alike parameter is
  // not taken, one of the same name is.
  PricingMethod third = method_with({integer("N Steps", 10)});
  qtest::capture();
  EXPECT_EQ(FixMethod(&plan, &third, 0), 0);
  EXPECT_EQ(qtest::captured(), "");
  EXPECT_EQ(plan.Slots[0].Target, second_steps);
  third = method_with({integer("N Steps", 10), integer("StepNumber", 300)});
  EXPECT_EQ(FixMethod(&plan, &third, 0), 16);
  EXPECT_EQ(plan.Slots[0].Target, &par_of(third, "StepNumber"));

  // At end of input the answer is no.
  PricingMethod fourth = method_with({integer("Other", 10)});
  qtest::capture();
  EXPECT_EQ(FixMethod(&plan, &fourth), 0);
  qtest::captured();
  EXPECT_EQ(plan.Slots[0].Target, &par_of(third, "StepNumber"));
}

// A model parameter whose plan a later method takes over gets back its
// value from before the grid; the method's own value is what a later reset
// restores.
TEST_F(PlanningTest, TakenOverParameterGetsItsValueBack) {
  VAR vol = dbl("Volatility", 0.2);
  PlanningSlot *s = OpenPlanningSlot(&plan, &vol);
  s->Min.Vvalue.V_DOUBLE = 0.1;
  s->Max.Vvalue.V_DOUBLE = 0.3;
  s->StepNumber = 2;
  vol.Vvalue.V_DOUBLE = 0.4;  // where the grid left it
  plan.MethodIndex = 1;
  PricingMethod met = method_with({dbl("Theta", 0.5)});
  {
    qtest::StdinFeed feed("\n");
    qtest::capture();
    EXPECT_EQ(FixMethod(&plan, &met), 16);
    qtest::captured();
  }
  EXPECT_EQ(plan.Slots[0].Target, &par_of(met, "Theta"));
  EXPECT_EQ(vol.Vvalue.V_DOUBLE, 0.2);
  EXPECT_EQ(vol.Viterable, QUORVEL_ITERABLE);
  EXPECT_EQ(plan.Slots[0].Saved.Vvalue.V_DOUBLE, 0.5);
  EXPECT_EQ(plan.Slots[0].Min.Vvalue.V_DOUBLE, 0.1);
  EXPECT_EQ(plan.Slots[0].Max.Vvalue.V_DOUBLE, 0.3);
}

// A method runs over the slots of the model, the option and its own
// parameters, not over an earlier method's parameter that it lacks.
TEST_F(PlanningTest, PlanForMethodLeavesOutAnotherMethodsParameter) {
  PricingMethod tree = method_with({integer("StepNumber", 100)}), closed{};
  PricingMethod *methods[] = {&closed, &tree, nullptr};
  Pricing pr{};
  pr.Methods = methods;
  VAR spot = dbl("Spot", 100);
  OpenPlanningSlot(&plan, &spot)->StepNumber = 2;
  OpenPlanningSlot(&plan, &par_of(tree, "StepNumber"))->StepNumber = 4;
  Planning run{};
  quorvel_plan_for_method(&plan, &pr, &tree, &run);
  EXPECT_EQ(run.NbIter, 2);
  quorvel_plan_for_method(&plan, &pr, &closed, &run);
  ASSERT_EQ(run.NbIter, 1);
  EXPECT_EQ(run.Slots[0].Target, &spot);
  EXPECT_EQ(run.Slots[0].StepNumber, 2);
  EXPECT_EQ(run.Slots[1].Min.Vtype, QUORVEL_NULLTYPE);
  EXPECT_EQ(plan.NbIter, 2);  // the session's plan is unchanged
}

// The first call of the process restores nothing; later calls put every
// planned target back with state -1. Run in a fresh process so that this
// test sees the first call.
TEST(ResetPlanningDeathTest, FirstCallRestoresNothingLaterCallsRestore) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto scenario = []() {
    Planning plan{};
    VAR spot = dbl("Spot", 100);
    plan.NbIter = 1;
    plan.Slots[0].Target = &spot;
    plan.Slots[0].Saved = dbl("Spot", 42);
    spot.Viterable = 0;
    plan.MethodIndex = 3;
    plan.ActionType = 'p';
    ResetPlanning(&plan);  // first call
    if (spot.Vvalue.V_DOUBLE != 100 || plan.NbIter != 0 || plan.MethodIndex != 0 ||
        plan.ActionType != 'p')
      std::exit(2);
    spot.Viterable = QUORVEL_ITERABLE;
    PlanningSlot *s = OpenPlanningSlot(&plan, &spot);
    s->StepNumber = 4;
    spot.Vvalue.V_DOUBLE = 120;  // changed by the grid
    ResetPlanning(&plan);
    if (spot.Vvalue.V_DOUBLE != 100 || spot.Viterable != QUORVEL_ITERABLE || plan.NbIter != 0 ||
        plan.Slots[0].Min.Vtype != QUORVEL_NULLTYPE)
      std::exit(3);
    std::exit(0);
  };
  EXPECT_EXIT(scenario(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
