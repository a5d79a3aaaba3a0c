// Double-barrier Monte Carlo: Baldi prices against the Kunitomo-Ikeda
// series, the Parisian methods against the published Laplace values and the
// plain call, the step forcing, forced paths and generator handling.
#include <cmath>
#include <string>

#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim.h"
#include "tests/mod/bs1d_barrier_mc/barrier_mc_harness.h"

namespace {

class DoublimMc : public testing::Test {
 protected:
  void SetUp() override {
    reset_family(DOUBLIM_family,
                 {&BS1D_DOUBLIM_MC_OutBaldi, &BS1D_DOUBLIM_MC_InBaldi, &BS1D_DOUBLIM_MC_ParisianOut,
                  &BS1D_DOUBLIM_MC_ParisianIn, &BS1D_DOUBLIM_CF_CallOut_KunitomoIkeda,
                  &BS1D_DOUBLIM_CF_PutOut_KunitomoIkeda, &BS1D_DOUBLIM_CF_CallIn_KunitomoIkeda,
                  &BS1D_DOUBLIM_CF_PutIn_KunitomoIkeda});
  }
  static double &rebate(Option *o) {
    return o->OptionParams[DOUBLIM_REBATE]
        .Vvalue.V_NUMFUNC_1->Par[DOUBLIM_REBATE_AMOUNT]
        .Vvalue.V_DOUBLE;
  }
  static double &strike(Option *o) {
    return o->OptionParams[DOUBLIM_PAYOFF]
        .Vvalue.V_NUMFUNC_1->Par[DOUBLIM_PAYOFF_STRIKE]
        .Vvalue.V_DOUBLE;
  }
};

TEST_F(DoublimMc, BaldiMatchesKunitomoIkedaWithinThreeErrors) {
  struct Case {
    Option *opt;
    PricingMethod *cf, *mc;
    double lower, upper;
  } cases[] = {
      {&DOUBLIM_DoubleCallOutEuro, &BS1D_DOUBLIM_CF_CallOut_KunitomoIkeda,
       &BS1D_DOUBLIM_MC_OutBaldi, 80, 130},
      {&DOUBLIM_DoublePutOutEuro, &BS1D_DOUBLIM_CF_PutOut_KunitomoIkeda, &BS1D_DOUBLIM_MC_OutBaldi,
       80, 130},
      {&DOUBLIM_DoubleCallInEuro, &BS1D_DOUBLIM_CF_CallIn_KunitomoIkeda, &BS1D_DOUBLIM_MC_InBaldi,
       80, 130},
      {&DOUBLIM_DoublePutInEuro, &BS1D_DOUBLIM_CF_PutIn_KunitomoIkeda, &BS1D_DOUBLIM_MC_InBaldi, 80,
       130},
      // The default corridor 90-110.
      {&DOUBLIM_DoublePutInEuro, &BS1D_DOUBLIM_CF_PutIn_KunitomoIkeda, &BS1D_DOUBLIM_MC_InBaldi, 90,
       110},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.opt->Name) + " " + std::to_string(c.lower));
    doublim_lower(c.opt) = c.lower;
    doublim_upper(c.opt) = c.upper;
    const McRun cf = run_method(*c.cf, c.opt);
    // Each path is tested once per step, so the price does not depend on the
    // shift of the delta's path: checked with two increments.
    for (double h : {0.01, 0.05}) {
      set_run(*c.mc, 20000, 100);
      c.mc->Par[BMC_INCREMENT].Vvalue.V_DOUBLE = h;
      const McRun mc = run_method(*c.mc, c.opt);
      ASSERT_EQ(mc.status, 0);
      EXPECT_GT(mc.err(), 0);
      EXPECT_NEAR(mc.price(), cf.price(), 3 * mc.err()) << "increment " << h;
    }
  }
}

TEST_F(DoublimMc, KnockOutLeavingAtAGridDateGetsTheRebateFromThatDate) {
  // Without noise the path drifts down from 100 and leaves the corridor
  // between t = 0.9 and t = 1 of a 10-step grid.
  BS1D_model.ModelParams[BS1D_VOLATILITY].Vvalue.V_DOUBLE = 1e-9;
  BS1D_model.ModelParams[BS1D_INTEREST].Vvalue.V_DOUBLE = 2;
  BS1D_model.ModelParams[BS1D_DIVIDEND].Vvalue.V_DOUBLE = 10;
  const double r = std::log(1.02), drift = r - std::log(1.10);
  Option *opt = &DOUBLIM_DoubleCallOutEuro;
  doublim_lower(opt) = 100 * std::exp(0.95 * drift);
  rebate(opt) = 5;
  set_run(BS1D_DOUBLIM_MC_OutBaldi, 50, 10);
  const McRun out = run_method(BS1D_DOUBLIM_MC_OutBaldi, opt);
  ASSERT_EQ(out.status, 0);
  EXPECT_NEAR(out.price(), 5 * std::exp(-r), 1e-12);
  // The knock-in, never hit before, is worth its payoff at the lower limit.
  Option *in = &DOUBLIM_DoubleCallInEuro;
  const double L = 100 * std::exp(0.95 * drift);
  doublim_lower(in) = L;
  strike(in) = 90;
  set_run(BS1D_DOUBLIM_MC_InBaldi, 50, 10);
  EXPECT_NEAR(run_method(BS1D_DOUBLIM_MC_InBaldi, in).price(), (L - 90) * std::exp(-r), 1e-12);
  // Never hit: the rebate at maturity, discounted; 0 without a rebate.
  doublim_lower(in) = 50;
  EXPECT_EQ(run_method(BS1D_DOUBLIM_MC_InBaldi, in).price(), 0);
  rebate(in) = 3;
  const McRun never = run_method(BS1D_DOUBLIM_MC_InBaldi, in);
  EXPECT_NEAR(never.price(), 3 * std::exp(-r), 1e-12);
  // Equal samples: an error of rounding size, not the NaN of a slightly
  // negative variance.
  EXPECT_TRUE(std::isfinite(never.err()));
  EXPECT_LT(never.err(), 1e-6);
}

// Laplace-inversion values of the default double Parisian call (those of
// AP_Laplace_Double_Parisian; an independent simulation on 64000 steps,
// extrapolated in the square root of the step, gives 0.118 +- 0.002 for the
// knock-out): knock-in 12.877242, knock-out 0.115528; their sum is the plain
// call 12.992737. The stays are read from the bridge between the grid's points,
// so the price does not depend on the grid: the coarsest grid the window
// allows (101 steps of 0.0099 against 0.01) and a fine one give the Laplace
// value. Read off the grid, the knock-out came out at 0.178 and 0.138.
TEST_F(DoublimMc, ParisianMeetsTheLaplaceValuesOnAnyGrid) {
  for (int M : {101, 250}) {
    SCOPED_TRACE(M);
    set_run(BS1D_DOUBLIM_MC_ParisianOut, 40000, M);
    const McRun out = run_method(BS1D_DOUBLIM_MC_ParisianOut, &DOUBLIM_ParisianDoubleCallOutEuro);
    ASSERT_EQ(out.status, 0);
    EXPECT_EQ(out.screen, "");
    EXPECT_NEAR(out.price(), 0.115528, 3 * out.err());
  }
  set_run(BS1D_DOUBLIM_MC_ParisianIn, 20000, 125);
  set_run(BS1D_DOUBLIM_MC_ParisianOut, 20000, 125);
  const McRun in = run_method(BS1D_DOUBLIM_MC_ParisianIn, &DOUBLIM_ParisianDoubleCallInEuro);
  const McRun out = run_method(BS1D_DOUBLIM_MC_ParisianOut, &DOUBLIM_ParisianDoubleCallOutEuro);
  ASSERT_EQ(in.status, 0);
  EXPECT_NEAR(in.price(), 12.877242, 3 * in.err());
  EXPECT_NEAR(in.price() + out.price(), 12.992737, 3 * (in.err() + out.err()));
  // A window longer than the maturity: never activated.
  doublim_delay(&DOUBLIM_ParisianDoubleCallInEuro) = 2;
  set_run(BS1D_DOUBLIM_MC_ParisianIn, 2000, 50);
  const McRun none = run_method(BS1D_DOUBLIM_MC_ParisianIn, &DOUBLIM_ParisianDoubleCallInEuro);
  EXPECT_EQ(none.price(), 0);
  EXPECT_EQ(none.delta(), 0);
}

TEST_F(DoublimMc, ParisianWindowForcesTheStepCount) {
  Option *opt = &DOUBLIM_ParisianDoubleCallOutEuro;
  set_run(BS1D_DOUBLIM_MC_ParisianOut, 200, 250);
  doublim_delay(opt) = 0.004;  // equal to the step
  const McRun forced = run_method(BS1D_DOUBLIM_MC_ParisianOut, opt);
  ASSERT_EQ(forced.status, 0);
  EXPECT_EQ(forced.screen, "WARNING!!! N is forced to 251\n");
  set_run(BS1D_DOUBLIM_MC_ParisianOut, 200, 251);
  EXPECT_EQ(run_method(BS1D_DOUBLIM_MC_ParisianOut, opt).res, forced.res);
}

TEST_F(DoublimMc, QuasiRandomGeneratorHidesTheErrorsAndIsRefused) {
  PricingMethod &met = BS1D_DOUBLIM_MC_OutBaldi;
  met.Par[BMC_GENERATOR].Vvalue.V_INT = 11;  // SOBOL_I4
  met.Init(&met, &DOUBLIM_DoubleCallOutEuro);
  for (const char *r : kMcErrorResults) EXPECT_EQ(res_of(met, r).Viterable, QUORVEL_HIDDEN) << r;
  const McRun r = run_method(met, &DOUBLIM_DoubleCallOutEuro);
  EXPECT_EQ(r.status, COMPUTATION_FAILED);
  EXPECT_NE(r.screen.find("untreated case"), std::string::npos);
  met.Par[BMC_GENERATOR].Vvalue.V_INT = 6;
  met.Init(&met, &DOUBLIM_DoubleCallOutEuro);
  for (const char *r : kMcErrorResults) EXPECT_EQ(res_of(met, r).Viterable, QUORVEL_ITERABLE) << r;
  EXPECT_STREQ(BS1D_DOUBLIM_MC_ParisianIn.HelpDocName, "MC_Parisianupdownin_bs");
  EXPECT_STREQ(BS1D_DOUBLIM_MC_ParisianOut.HelpDocName, "MC_Parisianupdownout_bs");
}

TEST_F(DoublimMc, OptionChecksFollowTheFlags) {
  for (Option **o = DOUBLIM_family; *o != nullptr; o++) {
    const VAR *p = (*o)->OptionParams;
    const bool plain =
        p[DOUBLIM_EXERCISE].Vvalue.V_INT == 0 && p[DOUBLIM_TWO_STEP].Vvalue.V_INT == 0;
    const bool in = p[DOUBLIM_IN].Vvalue.V_INT == 1,
               parisian = p[DOUBLIM_PARISIAN].Vvalue.V_INT == 1;
    SCOPED_TRACE((*o)->Name);
    EXPECT_EQ(BS1D_DOUBLIM_MC_OutBaldi.ChkOpt(*o, &BS1D_model) == 0, plain && !in && !parisian);
    EXPECT_EQ(BS1D_DOUBLIM_MC_InBaldi.ChkOpt(*o, &BS1D_model) == 0, plain && in && !parisian);
    EXPECT_EQ(BS1D_DOUBLIM_MC_ParisianOut.ChkOpt(*o, &BS1D_model) == 0, plain && !in && parisian);
    EXPECT_EQ(BS1D_DOUBLIM_MC_ParisianIn.ChkOpt(*o, &BS1D_model) == 0, plain && in && parisian);
  }
}

}  // namespace
