// Double-barrier finite differences and trees under Black-Scholes: the
// knock-out and knock-in members against the Kunitomo-Ikeda series, the
// American members against each other and their European bounds, the
// degenerate grids, the refusals, and the two-step lattice against the
// one-period tree.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim_tree.h"
#include "mod/BS1D/bs1d_barrier_fd.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

class Bs1dDoublimNumerics : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS1D_model, {DOUBLIM_family});
  }
  static double &model(const char *label) { return model_par<double>(BS1D_model, label); }
  static double &strike(Option *o) {
    return o->OptionParams[DOUBLIM_PAYOFF]
        .Vvalue.V_NUMFUNC_1->Par[DOUBLIM_PAYOFF_STRIKE]
        .Vvalue.V_DOUBLE;
  }
  static double &rebate(Option *o) {
    return o->OptionParams[DOUBLIM_REBATE]
        .Vvalue.V_NUMFUNC_1->Par[DOUBLIM_REBATE_AMOUNT]
        .Vvalue.V_DOUBLE;
  }
  // Limits, strike and rebate of every option of the family.
  static void set_all(double L, double U, double K, double R = 0) {
    for (Option **o = DOUBLIM_family; *o != nullptr; o++) {
      if ((*o)->OptionParams[DOUBLIM_PARISIAN].Vvalue.V_INT != 0) continue;
      doublim_lower(*o) = L;
      doublim_upper(*o) = U;
      strike(*o) = K;
      rebate(*o) = R;
    }
  }
  struct Run {
    int status;
    double price, delta;
  };
  // One run with the grid's space steps or the tree's steps, and the
  // grid's time steps (a tree has none), set to the counts given (-1 keeps
  // the default).
  static Run run(PricingMethod &met, Option *o, int steps = -1, int time_steps = -1) {
    met.init = 0;
    met.Init(&met, o);
    if (steps >= 0)
      par_value<int>(met, has_par(met, "SpaceStepNumber") ? "SpaceStepNumber" : "StepNumber") =
          steps;
    if (time_steps >= 0 && has_par(met, "TimeStepNumber"))
      par_value<int>(met, "TimeStepNumber") = time_steps;
    mark_results(met);
    const int status = met.Compute(o->OptionParams, BS1D_model.ModelParams, &met);
    return {status, res_value<double>(met, "Price"), result_or(met, "Delta")};
  }
};

TEST_F(Bs1dDoublimNumerics, OptionChecks) {
  const std::pair<PricingMethod *, std::vector<std::string>> table[] = {
      {&BS1D_DOUBLIM_FD_Psor_Out, {"DoubleCallOutAmer", "DoublePutOutAmer"}},
      {&BS1D_DOUBLIM_FD_Psor_In, {"DoubleCallInAmer", "DoublePutInAmer"}},
      {&BS1D_DOUBLIM_FD_Cryer_Out, {"DoubleCallOutAmer", "DoublePutOutAmer"}},
      {&BS1D_DOUBLIM_FD_Cryer_In, {"DoubleCallInAmer", "DoublePutInAmer"}},
      {&BS1D_DOUBLIM_FD_Gauss_Out,
       {"DoubleCallOutEuro", "DoublePutOutEuro", "DoubleCallOutAmer", "DoublePutOutAmer"}},
      {&BS1D_DOUBLIM_FD_Gauss_In,
       {"DoubleCallInEuro", "DoublePutInEuro", "DoubleCallInAmer", "DoublePutInAmer"}},
      {&BS1D_DOUBLIM_TR_Ritchken_Out,
       {"DoubleCallOutEuro", "DoublePutOutEuro", "DoubleCallOutAmer", "DoublePutOutAmer"}},
      {&BS1D_DOUBLIM_TR_Ritchken_In,
       {"DoubleCallInEuro", "DoublePutInEuro", "DoubleCallInAmer", "DoublePutInAmer"}},
      {&BS1D_DOUBLIM_TR_AGZ, {"TwoDoubleStepPutOutEuro", "TwoDoubleStepPutOutAmer"}},
  };
  for (const auto &[met, accepted] : table)
    for (Option **o = DOUBLIM_family; *o != nullptr; o++) {
      bool expected = false;
      for (const std::string &name : accepted) expected = expected || name == (*o)->Name;
      EXPECT_EQ(met->ChkOpt(*o, &BS1D_model) == 0, expected) << met->Name << " on " << (*o)->Name;
    }
  // The elimination members run fully implicit by default.
  for (PricingMethod *met : {&BS1D_DOUBLIM_FD_Gauss_Out, &BS1D_DOUBLIM_FD_Gauss_In}) {
    met->init = 0;
    met->Init(met, &DOUBLIM_DoubleCallOutEuro);
    EXPECT_EQ(par_value<double>(met, "Theta"), 1.0);
  }
}

// European knock-outs and knock-ins of the elimination scheme and of the
// tree against the series, across strikes, limits, rates and both payoffs.
TEST_F(Bs1dDoublimNumerics, EuropeanMembersConvergeToTheSeries) {
  struct Case {
    double S, K, L, U, annual_r, annual_q, sigma, T;
  } cases[] = {{100, 100, 90, 110, 10, 0, 0.2, 1},
               {100, 95, 80, 130, 5, 3, 0.3, 0.5},
               {105, 110, 70, 140, 2, 6, 0.25, 2}};
  struct Pair {
    Option *option;
    PricingMethod *series;
  } pairs[] = {{&DOUBLIM_DoubleCallOutEuro, &BS1D_DOUBLIM_CF_CallOut_KunitomoIkeda},
               {&DOUBLIM_DoublePutOutEuro, &BS1D_DOUBLIM_CF_PutOut_KunitomoIkeda},
               {&DOUBLIM_DoubleCallInEuro, &BS1D_DOUBLIM_CF_CallIn_KunitomoIkeda},
               {&DOUBLIM_DoublePutInEuro, &BS1D_DOUBLIM_CF_PutIn_KunitomoIkeda}};
  for (const Case &c : cases) {
    model("Spot") = c.S;
    model("Annual Interest Rate") = c.annual_r;
    model("Annual Dividend Rate") = c.annual_q;
    model("Volatility") = c.sigma;
    set_all(c.L, c.U, c.K);
    for (Option **o = DOUBLIM_family; *o != nullptr; o++)
      (*o)->OptionParams[DOUBLIM_MATURITY].Vvalue.V_DOUBLE = c.T;
    for (const Pair &p : pairs) {
      SCOPED_TRACE(testing::Message() << p.option->Name << " K " << c.K << " L " << c.L);
      const bool in = p.option->OptionParams[DOUBLIM_IN].Vvalue.V_INT == 1;
      const Run exact = run(*p.series, p.option);
      const Run gauss =
          run(in ? BS1D_DOUBLIM_FD_Gauss_In : BS1D_DOUBLIM_FD_Gauss_Out, p.option, 400, 800);
      const Run tree =
          run(in ? BS1D_DOUBLIM_TR_Ritchken_In : BS1D_DOUBLIM_TR_Ritchken_Out, p.option, 1000);
      ASSERT_EQ(gauss.status, 0);
      ASSERT_EQ(tree.status, 0);
      EXPECT_NEAR(gauss.price, exact.price, 5e-3 + 1e-3 * exact.price);
      EXPECT_NEAR(tree.price, exact.price, 5e-3 + 1e-3 * exact.price);
      EXPECT_NEAR(gauss.delta, exact.delta, 2e-3 + 2e-3 * std::fabs(exact.delta));
      EXPECT_NEAR(tree.delta, exact.delta, 5e-3 + 5e-3 * std::fabs(exact.delta));
    }
  }
}

// The errors of the elimination scheme and of the tree shrink as the grid
// is refined (default limits 90 and 110, strike 100).
TEST_F(Bs1dDoublimNumerics, ErrorsShrinkWithTheSteps) {
  Option *o = &DOUBLIM_DoubleCallOutEuro;
  const double exact = run(BS1D_DOUBLIM_CF_CallOut_KunitomoIkeda, o).price;
  double last_fd = 1e9, last_tree = 1e9;
  for (int n : {50, 200, 800}) {
    // Time steps well past what the knock-out's decay needs, so that the
    // space steps set the error.
    const double fd = std::fabs(run(BS1D_DOUBLIM_FD_Gauss_Out, o, n, 16 * n).price - exact);
    // The tree at six times the steps: from 264 it resolves the decay.
    const double tree = std::fabs(run(BS1D_DOUBLIM_TR_Ritchken_Out, o, 6 * n).price - exact);
    EXPECT_LT(fd, last_fd) << n;
    EXPECT_LT(tree, last_tree) << n;
    last_fd = fd;
    last_tree = tree;
  }
  EXPECT_LT(last_fd, 2e-3);
  EXPECT_LT(last_tree, 2e-3);
}

// At their defaults the knock-outs' price is small (about 0.014 between 90
// and 110 over a year) and dominated by its slowest decay: the implicit
// scheme's 100 time steps priced it 13% high, the tree's 100 steps (eight
// nodes between the limits) 10% low. The default sizes put both within 1%.
TEST_F(Bs1dDoublimNumerics, DefaultSizesPriceTheKnockOutsWithinOnePercent) {
  for (const auto &[o, series] :
       {std::pair{&DOUBLIM_DoubleCallOutEuro, &BS1D_DOUBLIM_CF_CallOut_KunitomoIkeda},
        std::pair{&DOUBLIM_DoublePutOutEuro, &BS1D_DOUBLIM_CF_PutOut_KunitomoIkeda}}) {
    const double exact = run(*series, o).price;
    for (PricingMethod *m : {&BS1D_DOUBLIM_FD_Gauss_Out, &BS1D_DOUBLIM_TR_Ritchken_Out}) {
      const Run r = run(*m, o);
      ASSERT_EQ(r.status, 0) << m->Name;
      EXPECT_NEAR(r.price, exact, 0.01 * exact) << m->Name << " on " << o->Name;
    }
  }
}

// American double knock-ins: the four solvers agree and are worth at
// least the European option (a put here, with an early-exercise premium).
TEST_F(Bs1dDoublimNumerics, AmericanKnockInsAgree) {
  model("Annual Interest Rate") = 5;
  model("Volatility") = 0.25;
  set_all(80, 125, 100, 1);
  for (Option *o : {&DOUBLIM_DoublePutInAmer, &DOUBLIM_DoubleCallInAmer}) {
    const Run reference = run(BS1D_DOUBLIM_FD_Psor_In, o, 400, 400);
    for (PricingMethod *met :
         {&BS1D_DOUBLIM_FD_Cryer_In, &BS1D_DOUBLIM_FD_Gauss_In, &BS1D_DOUBLIM_TR_Ritchken_In}) {
      const Run other = run(*met, o, 400, 400);
      ASSERT_EQ(other.status, 0) << met->Name;
      EXPECT_NEAR(other.price, reference.price, 1e-2) << o->Name << " " << met->Name;
      EXPECT_NEAR(other.delta, reference.delta, 1e-3) << o->Name << " " << met->Name;
    }
  }
  const double european = run(BS1D_DOUBLIM_TR_Ritchken_In, &DOUBLIM_DoublePutInEuro, 400).price;
  EXPECT_GT(run(BS1D_DOUBLIM_FD_Psor_In, &DOUBLIM_DoublePutInAmer).price, european + 0.3);
}

// American double knock-outs: the holder can exercise until a limit is
// reached, so the value next to a limit tends to the larger of the rebate
// and the payoff there. References: an independent log grid with nodes on
// both limits, Crank-Nicolson after four implicit half steps, 6400 space
// and time steps, each step's complementarity problem solved exactly by
// policy iteration (converged to 1e-5 between 1600 and 6400 steps). Every
// solver is within a few hundredths of a percent of it at 400 steps, and
// within tolerance at its defaults on the options' own limits (90, 110).
TEST_F(Bs1dDoublimNumerics, AmericanKnockOutsAgainstAFineGrid) {
  PricingMethod *const methods[] = {&BS1D_DOUBLIM_FD_Psor_Out, &BS1D_DOUBLIM_FD_Cryer_Out,
                                    &BS1D_DOUBLIM_FD_Gauss_Out, &BS1D_DOUBLIM_FD_Fem_Out,
                                    &BS1D_DOUBLIM_TR_Ritchken_Out};
  struct Case {
    double interest, sigma, L, U, rebate;
    int steps;  // -1: the defaults
    double call, put, tol;
  };
  const Case cases[] = {{5, 0.25, 80, 125, 1, 400, 10.9476448, 8.0502553, 1e-3},
                        {10, 0.2, 90, 110, 0, -1, 6.0050631, 3.7164514, 3e-3}};
  for (const Case &c : cases) {
    model("Annual Interest Rate") = c.interest;
    model("Volatility") = c.sigma;
    set_all(c.L, c.U, 100, c.rebate);
    for (Option *o : {&DOUBLIM_DoubleCallOutAmer, &DOUBLIM_DoublePutOutAmer}) {
      const double ref = o == &DOUBLIM_DoubleCallOutAmer ? c.call : c.put;
      for (PricingMethod *met : methods) {
        const Run r = run(*met, o, c.steps, c.steps);
        ASSERT_EQ(r.status, 0) << met->Name;
        EXPECT_NEAR(r.price, ref, c.tol * ref) << o->Name << " " << met->Name << " " << c.L;
      }
    }
  }
  // Far above the European value, which loses everything at the limits.
  model("Annual Interest Rate") = 5;
  model("Volatility") = 0.25;
  set_all(80, 125, 100, 1);
  EXPECT_GT(run(BS1D_DOUBLIM_FD_Psor_Out, &DOUBLIM_DoublePutOutAmer).price,
            4 * run(BS1D_DOUBLIM_TR_Ritchken_Out, &DOUBLIM_DoublePutOutEuro).price);
  // Deep in the money the American knock-out is worth its exercise value.
  model("Spot") = 84;
  for (PricingMethod *met : methods)
    EXPECT_GE(run(*met, &DOUBLIM_DoublePutOutAmer).price, 16 - 1e-9) << met->Name;
}

// Limits on the spot: both limits (a grid of zero width) give the limit's
// value and a zero delta in every finite-difference member; the lower limit
// alone gives the rebate for a knock-out and the vanilla value at the limit
// for a knock-in.
TEST_F(Bs1dDoublimNumerics, SpotOnTheLimits) {
  model("Annual Interest Rate") = 4;
  set_all(100, 100, 95, 2);
  const double r = std::log(1.04), sigma = 0.2, T = 1;
  double call = 0, put = 0, d = 0;
  kova_cf_call_bs(100, 95, T, r, 0, sigma, &call, &d);
  kova_cf_put_bs(100, 95, T, r, 0, sigma, &put, &d);
  struct Case {
    PricingMethod *met;
    Option *option;
    double expected;  // < 0: at least the European vanilla (American knock-in)
  } cases[] = {{&BS1D_DOUBLIM_FD_Psor_Out, &DOUBLIM_DoubleCallOutAmer, 2},
               {&BS1D_DOUBLIM_FD_Cryer_Out, &DOUBLIM_DoublePutOutAmer, 2},
               {&BS1D_DOUBLIM_FD_Gauss_Out, &DOUBLIM_DoubleCallOutEuro, 2},
               {&BS1D_DOUBLIM_FD_Gauss_In, &DOUBLIM_DoubleCallInEuro, call},
               {&BS1D_DOUBLIM_FD_Gauss_In, &DOUBLIM_DoublePutInEuro, put},
               {&BS1D_DOUBLIM_FD_Psor_In, &DOUBLIM_DoublePutInAmer, -put},
               {&BS1D_DOUBLIM_FD_Cryer_In, &DOUBLIM_DoubleCallInAmer, -call}};
  for (const Case &c : cases) {
    const Run both = run(*c.met, c.option);
    ASSERT_EQ(both.status, 0) << c.met->Name;
    if (c.expected >= 0)
      EXPECT_NEAR(both.price, c.expected, 1e-12) << c.met->Name;
    else
      EXPECT_GE(both.price, -c.expected - 2e-2) << c.met->Name;  // American vanilla
    EXPECT_EQ(both.delta, 0) << c.met->Name;
  }
  // The American knock-in on both limits is the American vanilla, the
  // same from both solvers.
  EXPECT_NEAR(run(BS1D_DOUBLIM_FD_Psor_In, &DOUBLIM_DoublePutInAmer, 100, 400).price,
              run(BS1D_DOUBLIM_FD_Cryer_In, &DOUBLIM_DoublePutInAmer, 100, 400).price, 5e-3);
  set_all(100, 120, 95, 2);
  const Run out = run(BS1D_DOUBLIM_FD_Gauss_Out, &DOUBLIM_DoubleCallOutEuro);
  EXPECT_NEAR(out.price, 2, 1e-12);
  const Run in = run(BS1D_DOUBLIM_FD_Gauss_In, &DOUBLIM_DoubleCallInEuro);
  EXPECT_NEAR(in.price, call, 1e-12);
  // The upper limit alone: the read-off stays inside the grid.
  set_all(80, 100, 95, 2);
  const Run top = run(BS1D_DOUBLIM_FD_Gauss_Out, &DOUBLIM_DoublePutOutEuro);
  EXPECT_NEAR(top.price, 2, 1e-12);
  EXPECT_TRUE(std::isfinite(top.delta));
}

// The tree refuses a spot less than two steps below the upper limit, or
// less than one step above the lower limit, and writes nothing (the lattice
// itself, at a step count below what the methods take for a knock-out).
TEST_F(Bs1dDoublimNumerics, TreesRefuseTooFewSteps) {
  auto lattice = [](Option *o, int N, bool in) {
    double price = -777, delta = -777;
    const int status =
        bs1d_doublim_ritchken(bs1d_doublim_inputs(o->OptionParams, BS1D_model.ModelParams), N,
                              1.22474, in, &price, &delta);
    return Run{status, price, delta};
  };
  for (PricingMethod *met : {&BS1D_DOUBLIM_TR_Ritchken_Out, &BS1D_DOUBLIM_TR_Ritchken_In}) {
    const bool in = met == &BS1D_DOUBLIM_TR_Ritchken_In;
    Option *o = in ? &DOUBLIM_DoubleCallInEuro : &DOUBLIM_DoubleCallOutEuro;
    // With 100 steps one step is 0.2 sqrt(1/100) = 0.02 in log price.
    for (double U : {100.0, 101.0, 103.9}) {
      set_all(80, U, 100);
      const Run refused = lattice(o, 100, in);
      EXPECT_EQ(refused.status, STEP_NUMBER_TOO_SMALL) << met->Name << " U " << U;
      EXPECT_EQ(refused.price, -777);
      EXPECT_EQ(refused.delta, -777);
      EXPECT_NE(run(*met, o, 100).status, 0) << met->Name << " U " << U;
    }
    set_all(80, 104.1, 100);
    EXPECT_EQ(lattice(o, 100, in).status, 0) << met->Name;
    set_all(99.5, 120, 100);
    EXPECT_EQ(lattice(o, 100, in).status, STEP_NUMBER_TOO_SMALL) << met->Name;
    // The default 4000 steps are finer (0.0032): a spot 0.7% below the
    // upper limit prices.
    set_all(80, 100.7, 100);
    EXPECT_EQ(run(*met, o).status, 0) << met->Name;
  }
}

// The root on the lowest row (the spot less than two steps above the lower
// limit) still prices, close to the series.
TEST_F(Bs1dDoublimNumerics, TreeRootOnTheLowestRow) {
  set_all(97, 120, 100);
  Option *o = &DOUBLIM_DoublePutOutEuro;
  const Run exact = run(BS1D_DOUBLIM_CF_PutOut_KunitomoIkeda, o);
  // The lattice itself at 100 steps (the method takes from 210 for this
  // knock-out's decay).
  Run tree{0, -777, -777};
  tree.status = bs1d_doublim_ritchken(bs1d_doublim_inputs(o->OptionParams, BS1D_model.ModelParams),
                                      100, 1.22474, false, &tree.price, &tree.delta);
  ASSERT_EQ(tree.status, 0);
  EXPECT_NEAR(tree.price, exact.price, 2e-2);
  EXPECT_NEAR(tree.delta, exact.delta, 5e-2);
}

// A rebate paid at the hit: the tree and the elimination scheme agree, and
// the value grows by less than the rebate.
TEST_F(Bs1dDoublimNumerics, RebateAtTheHit) {
  set_all(85, 115, 100, 0);
  Option *o = &DOUBLIM_DoubleCallOutEuro;
  const double without = run(BS1D_DOUBLIM_TR_Ritchken_Out, o, 800).price;
  set_all(85, 115, 100, 3);
  const Run tree = run(BS1D_DOUBLIM_TR_Ritchken_Out, o, 800);
  const Run fd = run(BS1D_DOUBLIM_FD_Gauss_Out, o, 400, 800);
  EXPECT_NEAR(tree.price, fd.price, 1e-2);
  EXPECT_GT(tree.price - without, 0.5);
  EXPECT_LT(tree.price - without, 3);
}

// The two-step put with equal limits in both periods is the one-period
// double knock-out put; the second period's limits matter; the American
// put is worth at least the European one.
TEST_F(Bs1dDoublimNumerics, TwoStepLattice) {
  Option *two = &DOUBLIM_TwoDoubleStepPutOutEuro;  // maturity 0.5, change at 0.25
  auto limits = [&](Option *o, double L1, double L2, double U1, double U2) {
    par_value<double>(doublim_lower_record(o), "Lower Limit 1") = L1;
    par_value<double>(doublim_lower_record(o), "Lower Limit 2") = L2;
    par_value<double>(doublim_upper_record(o), "Upper Limit 1") = U1;
    par_value<double>(doublim_upper_record(o), "Upper Limit 2") = U2;
  };
  limits(two, 80, 80, 120, 120);
  Option *one = &DOUBLIM_DoublePutOutEuro;
  doublim_lower(one) = 80;
  doublim_upper(one) = 120;
  one->OptionParams[DOUBLIM_MATURITY].Vvalue.V_DOUBLE = 0.5;
  const Run agz = run(BS1D_DOUBLIM_TR_AGZ, two, 400);
  const Run ritchken = run(BS1D_DOUBLIM_TR_Ritchken_Out, one, 400);
  const Run exact = run(BS1D_DOUBLIM_CF_PutOut_KunitomoIkeda, one);
  ASSERT_EQ(agz.status, 0);
  EXPECT_NEAR(agz.price, ritchken.price, 1e-2);
  EXPECT_NEAR(agz.price, exact.price, 1e-2);
  EXPECT_EQ(agz.delta, -777);  // only the price is written
  // A change date at the current date leaves the second period's limits.
  two->OptionParams[DOUBLIM_STEP_DATE].Vvalue.V_DOUBLE = 0;
  limits(two, 70, 80, 130, 120);
  EXPECT_NEAR(run(BS1D_DOUBLIM_TR_AGZ, two, 400).price, exact.price, 1e-2);
  // Narrower second-period limits knock out more often.
  two->OptionParams[DOUBLIM_STEP_DATE].Vvalue.V_DOUBLE = 0.25;
  limits(two, 80, 80, 120, 120);
  const double wide = run(BS1D_DOUBLIM_TR_AGZ, two, 400).price;
  limits(two, 80, 90, 120, 110);
  const double narrow = run(BS1D_DOUBLIM_TR_AGZ, two, 400).price;
  EXPECT_LT(narrow, wide - 0.1);
  Option *amer = &DOUBLIM_TwoDoubleStepPutOutAmer;
  limits(amer, 80, 90, 120, 110);
  EXPECT_GE(run(BS1D_DOUBLIM_TR_AGZ, amer, 400).price, narrow - 1e-9);
  // Short second period with close limits: the storage follows the need.
  two->OptionParams[DOUBLIM_STEP_DATE].Vvalue.V_DOUBLE = 0.49;
  limits(two, 80, 99, 120, 101);
  const Run close = run(BS1D_DOUBLIM_TR_AGZ, two, 400);
  EXPECT_EQ(close.status, 0);
  EXPECT_GE(close.price, 0);
  EXPECT_LT(close.price, narrow);
}

}  // namespace

// The grids' size rule between two limits: below the least counts the
// methods refuse, at them they price within 5% of a fine run, at the
// defaults and at a second law (volatility 0.1 over three years); the
// European knock-out's time steps follow its decay (40 implicit steps
// priced it 34% high at the defaults).
TEST_F(Bs1dDoublimNumerics, SizeRuleLowerEndsPriceWithinFivePercent) {
  struct Case {
    PricingMethod *met;
    Option *option;
    int offset;  // intervals beyond the space step count
    double theta;
    bool decaying;
  };
  const Case cases[] = {
      {&BS1D_DOUBLIM_FD_Gauss_Out, &DOUBLIM_DoubleCallOutEuro, 1, 1.0, true},
      {&BS1D_DOUBLIM_FD_Psor_Out, &DOUBLIM_DoubleCallOutAmer, 1, 0.5, false},
      {&BS1D_DOUBLIM_FD_Cryer_In, &DOUBLIM_DoubleCallInAmer, 0, 1.0, false},
  };
  const struct { double sigma, T; } laws[] = {{0.2, 1}, {0.1, 3}};
  for (const auto &law : laws) {
    for (const Case &c : cases) {
      model("Volatility") = law.sigma;
      c.option->OptionParams[DOUBLIM_MATURITY].Vvalue.V_DOUBLE = law.T;
      const double r = std::log(1.1);
      const Bs1dBarrierGridLaw g{law.sigma, law.T, r, 0, std::log(110.0 / 90.0), true, c.decaying};
      const int space = static_cast<int>(bs1d_barrier_fd_min_intervals(g)) - c.offset;
      const int steps = static_cast<int>(bs1d_barrier_fd_min_time_steps(g, c.theta));
      const std::string at = std::string(c.met->Name) + " sigma " + std::to_string(law.sigma);
      EXPECT_EQ(run(*c.met, c.option, space - 1, 2000).status, COMPUTATION_FAILED) << at;
      EXPECT_EQ(run(*c.met, c.option, 100, steps - 1).status, COMPUTATION_FAILED) << at;
      const double fine = run(*c.met, c.option, 200, 2000).price;
      const Run coarse_space = run(*c.met, c.option, space, 2000);
      const Run coarse_time = run(*c.met, c.option, 200, steps);
      ASSERT_EQ(coarse_space.status, 0) << at;
      ASSERT_EQ(coarse_time.status, 0) << at;
      EXPECT_NEAR(coarse_space.price, fine, 0.05 * fine) << at;
      EXPECT_NEAR(coarse_time.price, fine, 0.05 * fine) << at;
      EXPECT_EQ(run(*c.met, c.option).status, 0) << at;  // the defaults
    }
  }
}
