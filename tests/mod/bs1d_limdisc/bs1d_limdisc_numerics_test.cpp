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
  static double &model(int i) { return BS1D_model.ModelParams[i].Vvalue.V_DOUBLE; }
  VAR *limit() { return o->OptionParams[LIMDISC_LIMIT].Vvalue.V_NUMFUNC_1->Par; }
  struct Run {
    int status;
    double price, delta, error;
  };
  Run run(PricingMethod &met, int first = -1) {
    met.init = 0;
    met.Init(&met, o);
    if (first >= 0) {
      if (met.Par[0].Vtype == QUORVEL_COUNTTYPE)
        met.Par[0].Vvalue.V_LONG = first;
      else
        met.Par[0].Vvalue.V_INT = first;
    }
    for (int i = 0; i < RES_MC_N && met.Res[i].Vtype != QUORVEL_NULLTYPE; i++)
      met.Res[i].Vvalue.V_DOUBLE = -777;
    const int status = met.Compute(o->OptionParams, BS1D_model.ModelParams, &met);
    const bool mc = met.Res[RES_ERROR_PRICE].Vtype != QUORVEL_NULLTYPE;
    return {status, res_of(met, "Price").Vvalue.V_DOUBLE, res_of(met, "Delta").Vvalue.V_DOUBLE,
            mc ? met.Res[RES_ERROR_PRICE].Vvalue.V_DOUBLE : 0};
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
  const Run mc = run(BS1D_LIMDISC_MC_VarianceReduction, 20000);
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
  const double coarse = run(BS1D_LIMDISC_FD_LimDisc, 500).price;
  const double fine = run(BS1D_LIMDISC_FD_LimDisc, 2000).price;
  EXPECT_LT(coarse, fe.price);
  EXPECT_LT(fe.price, fine);
  EXPECT_LT(std::fabs(fine - bgk.price), std::fabs(fe.price - bgk.price));
}

// The Monte Carlo's interval is its price plus or minus 1.96 standard
// errors, and its monitoring grid starts at the option's starting date:
// a grid that starts later matches the continuity correction there too.
TEST_F(Bs1dLimdiscNumerics, MonteCarloErrorsAndStartingDate) {
  PricingMethod &mc = BS1D_LIMDISC_MC_VarianceReduction;
  const Run base = run(mc, 20000);
  const VAR *res = mc.Res;
  EXPECT_NEAR(res[RES_INF_PRICE].Vvalue.V_DOUBLE, base.price - 1.959964 * base.error, 1e-5);
  EXPECT_NEAR(res[RES_SUP_PRICE].Vvalue.V_DOUBLE, base.price + 1.959964 * base.error, 1e-5);
  EXPECT_GT(res[RES_ERROR_DELTA].Vvalue.V_DOUBLE, 0);
  for (int k = RES_ERROR_PRICE; k < RES_MC_N; k++)
    EXPECT_EQ(res[k].Viterable, QUORVEL_ITERABLE) << k;  // pseudo-random only
  limit()[LIMDISC_LIMIT_STARTING_DATE].Vvalue.V_DOUBLE = 0.5;
  limit()[LIMDISC_LIMIT_FREQUENCY].Vvalue.V_INT = 20;
  const Run later = run(mc, 20000);
  const Run bgk = run(BS1D_LIMDISC_AP_BroadieGlassermanKou);
  EXPECT_NEAR(later.price, bgk.price, 3 * later.error + 2e-3 * bgk.price);
  EXPECT_GT(later.price, base.price + 0.3);  // half the year unmonitored
}

TEST_F(Bs1dLimdiscNumerics, RefusalsWriteNothing) {
  limit()[LIMDISC_LIMIT_STARTING_DATE].Vvalue.V_DOUBLE = 1.0 / 365;  // a day later
  for (PricingMethod *met : {&BS1D_LIMDISC_TR_CK, &BS1D_LIMDISC_FD_LimDisc}) {
    testing::internal::CaptureStdout();
    const Run refused = run(*met);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " StartingDate=!t0, untreated case\n\n\n");
    EXPECT_EQ(refused.status, 1) << met->Name;
    EXPECT_EQ(refused.price, -777) << met->Name;
  }
  limit()[LIMDISC_LIMIT_STARTING_DATE].Vvalue.V_DOUBLE = 0;
  model(BS1D_DIVIDEND) = 2;
  testing::internal::CaptureStdout();
  const Run dividend = run(BS1D_LIMDISC_MC_VarianceReduction, 100);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Divid >0, untreated case\\n\n\n");
  EXPECT_EQ(dividend.status, 1);
  EXPECT_EQ(dividend.price, -777);
  model(BS1D_DIVIDEND) = 0;
  // A confidence value typed as a percentage.
  PricingMethod &mc = BS1D_LIMDISC_MC_VarianceReduction;
  mc.init = 0;
  mc.Init(&mc, o);
  mc.Par[2].Vvalue.V_DOUBLE = 95;
  testing::internal::CaptureStdout();
  EXPECT_NE(mc.Compute(o->OptionParams, BS1D_model.ModelParams, &mc), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout(), "");
}

// American exercise ("Euro" flag 1) with a dividend: at least the
// exercise value at the root and the European value; the tree and the
// finite elements agree.
TEST_F(Bs1dLimdiscNumerics, AmericanExercise) {
  model(BS1D_DIVIDEND) = 8;
  model(BS1D_SPOT) = 140;
  const Run european = run(BS1D_LIMDISC_TR_CK);
  o->OptionParams[LIMDISC_EXERCISE].Vvalue.V_INT = 1;
  const Run tree = run(BS1D_LIMDISC_TR_CK, 10);
  const Run fe = run(BS1D_LIMDISC_FD_LimDisc);
  ASSERT_EQ(tree.status, 0);
  EXPECT_GE(tree.price, 40);
  EXPECT_GT(tree.price, european.price + 0.1);
  EXPECT_NEAR(fe.price, tree.price, 1e-2 * tree.price);
  EXPECT_GE(fe.price, 40 - 1e-9);
  EXPECT_NEAR(run(BS1D_LIMDISC_TR_CK, 2).price, tree.price, 5e-3 * tree.price);
}

}  // namespace
