// Floating-strike lookback trees: reviewed values, convergence to the
// continuous-monitoring closed forms, early exercise, the plain-tree case
// and the refusal of a probability outside (0, 1).
#include <cmath>

#include "mod/BS1D/BS1D_PAD/pad_babbs.h"
#include "tests/mod/bs1d_pad_sampling/pad_fixture.h"

namespace {

// The lattice the two methods share, at any step count: the methods refuse
// fewer steps than hold the monitoring gap within 5% of the price, and these
// tests check the lattice's values and structure at small counts too.
PadSampling::Run tree(PricingMethod &met, Option *o, int steps) {
  PadSampling::Run r{};
  double price = -777, delta = -777;
  r.status = pad_babbs_tree(bs1d_pad_inputs(o->OptionParams, BS1D_model.ModelParams),
                            &met == &BS1D_PAD_TR_Babbs_Call, steps, &price, &delta);
  if (r.status != 0) price = delta = -777;
  r.res = {{"Price", price}, {"Delta", delta}};
  return r;
}

}  // namespace

TEST_F(PadSampling, BabbsTreesGiveTheReviewedValues) {
  // S = 100, T = 1, t = 0, annual interest 10, no dividend, sigma 0.2.
  struct Case {
    PricingMethod *met;
    Option *opt;
    double extremum;
    int steps;
    double price, delta;  // delta < -1 when not reviewed
  };
  const Case cases[] = {
      {&BS1D_PAD_TR_Babbs_Call, &PAD_LookBackCallFloatingEuro, 100, 200, 18.853, 0.2655},
      {&BS1D_PAD_TR_Babbs_Call, &PAD_LookBackCallFloatingEuro, 100, 1000, 19.158, -9},
      {&BS1D_PAD_TR_Babbs_Call, &PAD_LookBackCallFloatingEuro, 90, 1000, 21.818, -9},
      {&BS1D_PAD_TR_Babbs_Call, &PAD_LookBackCallFloatingEuro, 100, 50, 18.321, -9},
      {&BS1D_PAD_TR_Babbs_Call, &PAD_LookBackCallFloatingEuro, 100, 51, 18.332, -9},
      {&BS1D_PAD_TR_Babbs_Put, &PAD_LookBackPutFloatingEuro, 100, 50, 10.727, -9},
      {&BS1D_PAD_TR_Babbs_Put, &PAD_LookBackPutFloatingAmer, 100, 50, 12.503, -9},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.opt->Name) + " " + std::to_string(c.steps));
    running(c.opt) = c.extremum;
    const Run r = tree(*c.met, c.opt, c.steps);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NEAR(r.price(), c.price, 6e-4);
    if (c.delta > -1) {
      EXPECT_NEAR(r.delta(), c.delta, 6e-5);
    }
  }
}

TEST_F(PadSampling, BabbsEuropeanTreesConvergeToTheClosedFormsLikeTheSquareRootOfTheStep) {
  // Discrete monitoring misses the extremum between dates by O(sqrt(dt)):
  // quadrupling the steps halves the gap to the continuous closed form.
  struct Case {
    PricingMethod *tree, *cf;
    Option *opt;
    double extremum, spot;
  };
  const Case cases[] = {
      {&BS1D_PAD_TR_Babbs_Call, &BS1D_PAD_CF_Floating_CallLookBack, &PAD_LookBackCallFloatingEuro,
       100, 100},
      {&BS1D_PAD_TR_Babbs_Call, &BS1D_PAD_CF_Floating_CallLookBack, &PAD_LookBackCallFloatingEuro,
       90, 100},
      {&BS1D_PAD_TR_Babbs_Put, &BS1D_PAD_CF_Floating_PutLookBack, &PAD_LookBackPutFloatingEuro, 100,
       100},
      {&BS1D_PAD_TR_Babbs_Put, &BS1D_PAD_CF_Floating_PutLookBack, &PAD_LookBackPutFloatingEuro, 115,
       100},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.opt->Name) + " " + std::to_string(c.extremum));
    running(c.opt) = c.extremum;
    fresh(*c.cf);
    const double cf = run(*c.cf, c.opt).price();
    const double gap1 = cf - tree(*c.tree, c.opt, 200).price();
    const double gap4 = cf - tree(*c.tree, c.opt, 800).price();
    EXPECT_GT(gap4, 0);
    EXPECT_NEAR(gap1 / gap4, 2, 0.25);
  }
}

TEST_F(PadSampling, BabbsAmericanIsWorthAtLeastTheEuropeanAndItsExercise) {
  struct Side {
    PricingMethod *met;
    Option *euro, *amer;
    double extremum;
  };
  const Side sides[] = {
      {&BS1D_PAD_TR_Babbs_Call, &PAD_LookBackCallFloatingEuro, &PAD_LookBackCallFloatingAmer, 100},
      {&BS1D_PAD_TR_Babbs_Call, &PAD_LookBackCallFloatingEuro, &PAD_LookBackCallFloatingAmer, 80},
      {&BS1D_PAD_TR_Babbs_Put, &PAD_LookBackPutFloatingEuro, &PAD_LookBackPutFloatingAmer, 100},
      {&BS1D_PAD_TR_Babbs_Put, &PAD_LookBackPutFloatingEuro, &PAD_LookBackPutFloatingAmer, 130},
  };
  for (double dividend : {0.0, 8.0}) {
    model("Annual Dividend Rate") = dividend;
    for (const Side &s : sides) {
      SCOPED_TRACE(std::string(s.amer->Name) + " " + std::to_string(s.extremum) + " q " +
                   std::to_string(dividend));
      running(s.euro) = running(s.amer) = s.extremum;
      const double euro = tree(*s.met, s.euro, 120).price();
      const double amer = tree(*s.met, s.amer, 120).price();
      EXPECT_GE(amer, euro - 1e-12);
      EXPECT_GE(amer, std::fabs(s.extremum - 100) - 1e-12);
    }
  }
}

TEST_F(PadSampling, BabbsCallIsContinuousAcrossItsRootCases) {
  // At the minimum, just above it (less than one step) and a few steps
  // above: the price moves smoothly as the minimum falls.
  const double at = (running(&PAD_LookBackCallFloatingEuro) = 100,
                     tree(BS1D_PAD_TR_Babbs_Call, &PAD_LookBackCallFloatingEuro, 400).price());
  running(&PAD_LookBackCallFloatingEuro) = 100 - 1e-7;
  const double near = tree(BS1D_PAD_TR_Babbs_Call, &PAD_LookBackCallFloatingEuro, 400).price();
  running(&PAD_LookBackCallFloatingEuro) = 97;
  const double below = tree(BS1D_PAD_TR_Babbs_Call, &PAD_LookBackCallFloatingEuro, 400).price();
  EXPECT_NEAR(near, at, 1e-4);
  EXPECT_GT(below, near);
}

TEST_F(PadSampling, BabbsCallFarAboveItsMinimumIsAForward) {
  // More than N steps above the minimum the minimum stays m0 on every path:
  // the call pays S_T - m0, worth S e^(-q tau) - m0 e^(-r tau) on the tree
  // exactly; the delta, a difference quotient over the first step, is
  // e^(-q tau) to O(dt).
  model("Annual Dividend Rate") = 3;
  running(&PAD_LookBackCallFloatingEuro) = 20;
  const Run r = tree(BS1D_PAD_TR_Babbs_Call, &PAD_LookBackCallFloatingEuro, 100);
  ASSERT_EQ(r.status, 0);
  const double r_ = std::log(1.1), q = std::log(1.03);
  EXPECT_NEAR(r.price(), 100 * std::exp(-q) - 20 * std::exp(-r_), 1e-9);
  EXPECT_NEAR(r.delta(), std::exp(-q), 2e-3);
}

TEST_F(PadSampling, BabbsRefusesAProbabilityOutsideTheUnitInterval) {
  // A tiny volatility against a 10 % rate: the up move is below the growth
  // of the forward over a step.
  model("Volatility") = 0.001;
  for (PricingMethod *met : {&BS1D_PAD_TR_Babbs_Call, &BS1D_PAD_TR_Babbs_Put}) {
    Option *o = met == &BS1D_PAD_TR_Babbs_Call ? &PAD_LookBackCallFloatingEuro
                                               : &PAD_LookBackPutFloatingEuro;
    const Run r = tree(*met, o, 10);
    EXPECT_EQ(r.status, NEGATIVE_PROBABILITY);
    EXPECT_EQ(r.price(), -777);
  }
  EXPECT_EQ(BS1D_PAD_TR_Babbs_Call.ChkOpt(&PAD_LookBackCallFloatingAmer, &BS1D_model), 0);
  EXPECT_NE(BS1D_PAD_TR_Babbs_Call.ChkOpt(&PAD_LookBackPutFloatingEuro, &BS1D_model), 0);
}
