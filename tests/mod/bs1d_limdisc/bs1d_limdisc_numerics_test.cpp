// Numerical methods of the discretely monitored down-and-out call: the
// conditioned Monte Carlo, the shifted trinomial tree and the finite
// elements against the continuity correction and each other, their
// refusals, and the American lower bound.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/error_msg.h"
#include "mod/BS1D/BS1D_LIMDISC/bs1d_limdisc.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/method_run.h"

namespace {

class Bs1dLimdiscNumerics : public testing::Test {
 protected:
  Option *o = &LIMDISC_CallDownOutDiscEuro;
  void SetUp() override {
    InitErrorMsg();
    BS1D_model.init = 0;
    BS1D_Init(&BS1D_model);
    o->init = 0;
    o->Init(o, &BS1D_model);
  }
  static double &model(const char *label) { return model_par<double>(BS1D_model, label); }
  // A parameter of the option's monitoring record by its label.
  template <class T>
  T &monitoring(const char *label) {
    return par_value<T>(*o->OptionParams[LIMDISC_LIMIT].Vvalue.V_NUMFUNC_1, label);
  }
  struct Run {
    int status;
    double price, delta, error;
  };
  // A run with the parameters named set to the values given; the error is
  // the Monte Carlo method's, 0 for the others.
  Run run(PricingMethod &met, std::initializer_list<NamedValue> pars = {}) {
    met.init = 0;
    met.Init(&met, o);
    set_pars(met, pars);
    mark_results(met);
    const int status = met.Compute(o->OptionParams, BS1D_model.ModelParams, &met);
    return {status, res_value<double>(met, "Price"), res_value<double>(met, "Delta"),
            result_or(met, "PriceError", 0)};
  }
};

// With the defaults (100 monitoring dates over a year, barrier 90, strike
// 100) the three methods agree with the continuity correction within 1 %,
// the tree (2,500 steps) within 0.05 %; the finite elements (2,000 steps)
// approach it from below as the mesh is refined.
TEST_F(Bs1dLimdiscNumerics, MethodsAgreeWithTheContinuityCorrection) {
  const Run bgk = run(BS1D_LIMDISC_AP_BroadieGlassermanKou);
  const Run tree = run(BS1D_LIMDISC_TR_CK);
  const Run fe = run(BS1D_LIMDISC_FD_LimDisc);
  const Run mc = run(BS1D_LIMDISC_MC_VarianceReduction, {{"N iterations", 20000}});
  ASSERT_EQ(tree.status, 0);
  ASSERT_EQ(fe.status, 0);
  ASSERT_EQ(mc.status, 0);
  EXPECT_NEAR(tree.price, bgk.price, 5e-4 * bgk.price);
  EXPECT_NEAR(fe.price, bgk.price, 1e-2 * bgk.price);
  EXPECT_NEAR(mc.price, bgk.price, std::max(3 * mc.error, 0.0));
  EXPECT_LT(mc.error, 1e-2 * bgk.price);
  EXPECT_NEAR(tree.delta, bgk.delta, 2e-3);
  EXPECT_NEAR(fe.delta, bgk.delta, 1e-2);
  EXPECT_NEAR(mc.delta, bgk.delta, 3e-2);
  const double coarse = run(BS1D_LIMDISC_FD_LimDisc, {{"SpaceStepNumber", 500}}).price;
  const double fine = run(BS1D_LIMDISC_FD_LimDisc, {{"SpaceStepNumber", 2000}}).price;
  EXPECT_LT(coarse, fe.price);
  EXPECT_LT(fe.price, fine);
  EXPECT_LT(std::fabs(fine - bgk.price), std::fabs(fe.price - bgk.price));
}

// The Monte Carlo's interval is its price plus or minus 1.96 standard
// errors, and its monitoring grid starts at the option's starting date:
// a grid that starts later matches the continuity correction there too.
TEST_F(Bs1dLimdiscNumerics, MonteCarloErrorsAndStartingDate) {
  PricingMethod &mc = BS1D_LIMDISC_MC_VarianceReduction;
  const Run base = run(mc, {{"N iterations", 20000}});
  EXPECT_NEAR(res_value<double>(mc, "Inf Price"), base.price - 1.959964 * base.error, 1e-5);
  EXPECT_NEAR(res_value<double>(mc, "Sup Price"), base.price + 1.959964 * base.error, 1e-5);
  EXPECT_GT(res_value<double>(mc, "DeltaError"), 0);
  for (const char *r :
       {"PriceError", "DeltaError", "Inf Price", "Sup Price", "Inf Delta", "Sup Delta"})
    EXPECT_EQ(res_of(mc, r).Viterable, QUORVEL_ITERABLE) << r;  // pseudo-random only
  monitoring<double>("StartingDate") = 0.5;
  monitoring<int>("Frequency") = 20;
  const Run later = run(mc, {{"N iterations", 20000}});
  const Run bgk = run(BS1D_LIMDISC_AP_BroadieGlassermanKou);
  EXPECT_NEAR(later.price, bgk.price, 3 * later.error + 2e-3 * bgk.price);
  EXPECT_GT(later.price, base.price + 0.3);  // half the year unmonitored
}

TEST_F(Bs1dLimdiscNumerics, RefusalsWriteNothing) {
  monitoring<double>("StartingDate") = 1.0 / 365;  // a day later
  for (PricingMethod *met : {&BS1D_LIMDISC_TR_CK, &BS1D_LIMDISC_FD_LimDisc}) {
    testing::internal::CaptureStdout();
    const Run refused = run(*met);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " StartingDate=!t0, untreated case\n\n\n");
    EXPECT_EQ(refused.status, 1) << met->Name;
    EXPECT_EQ(refused.price, -777) << met->Name;
  }
  monitoring<double>("StartingDate") = 0;
  model("Annual Dividend Rate") = 2;
  testing::internal::CaptureStdout();
  const Run dividend = run(BS1D_LIMDISC_MC_VarianceReduction, {{"N iterations", 100}});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Divid >0, untreated case\\n\n\n");
  EXPECT_EQ(dividend.status, 1);
  EXPECT_EQ(dividend.price, -777);
  model("Annual Dividend Rate") = 0;
  // A confidence value typed as a percentage.
  PricingMethod &mc = BS1D_LIMDISC_MC_VarianceReduction;
  mc.init = 0;
  mc.Init(&mc, o);
  par_value<double>(mc, "Confidence Value") = 95;
  testing::internal::CaptureStdout();
  EXPECT_NE(mc.Compute(o->OptionParams, BS1D_model.ModelParams, &mc), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout(), "");
}

// American exercise ("Euro" flag 1) with a dividend: at least the
// exercise value at the root and the European value; the tree and the
// finite elements agree.
TEST_F(Bs1dLimdiscNumerics, AmericanExercise) {
  model("Annual Dividend Rate") = 8;
  model("Spot") = 140;
  const Run european = run(BS1D_LIMDISC_TR_CK);
  o->OptionParams[LIMDISC_EXERCISE].Vvalue.V_INT = 1;
  const Run tree = run(BS1D_LIMDISC_TR_CK, {{"TimeStepNumber for Monitoring Period", 10}});
  const Run fe = run(BS1D_LIMDISC_FD_LimDisc);
  ASSERT_EQ(tree.status, 0);
  EXPECT_GE(tree.price, 40);
  EXPECT_GT(tree.price, european.price + 0.1);
  EXPECT_NEAR(fe.price, tree.price, 1e-2 * tree.price);
  EXPECT_GE(fe.price, 40 - 1e-9);
  EXPECT_NEAR(run(BS1D_LIMDISC_TR_CK, {{"TimeStepNumber for Monitoring Period", 2}}).price,
              tree.price, 5e-3 * tree.price);
}

}  // namespace
