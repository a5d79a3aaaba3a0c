// Single-barrier Monte Carlo: Baldi prices against the Reiner-Rubinstein
// closed forms, the Parisian knock-out against the published Laplace value,
// the Parisian step forcing, forced paths, generator handling and refusals.
#include <cmath>
#include <string>

#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim_mc.h"
#include "tests/mod/bs1d_barrier_mc/barrier_mc_harness.h"
#include "tests/mod/method_run.h"

namespace {

class LimMc : public testing::Test {
 protected:
  void SetUp() override {
    reset_family(LIM_family,
                 {&BS1D_LIM_MC_OutBaldi, &BS1D_LIM_MC_InBaldi, &BS1D_LIM_MC_ParisianOut,
                  &BS1D_LIM_MC_ParisianIn, &BS1D_LIM_CF_CallDownOut, &BS1D_LIM_CF_CallDownIn,
                  &BS1D_LIM_CF_PutUpOut, &BS1D_LIM_CF_PutUpIn});
  }
  static double &delay(Option *o) {
    return o->OptionParams[LIM_LIMIT].Vvalue.V_NUMFUNC_1->Par[LIM_LIMIT_DELAY].Vvalue.V_DOUBLE;
  }
  static double &strike(Option *o) {
    return o->OptionParams[LIM_PAYOFF].Vvalue.V_NUMFUNC_1->Par[LIM_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
};

TEST_F(LimMc, BaldiMatchesTheClosedFormsWithinThreeErrors) {
  struct Case {
    Option *opt;
    PricingMethod *cf, *mc;
  } cases[] = {
      {&LIM_CallDownOutEuro, &BS1D_LIM_CF_CallDownOut, &BS1D_LIM_MC_OutBaldi},
      {&LIM_CallDownInEuro, &BS1D_LIM_CF_CallDownIn, &BS1D_LIM_MC_InBaldi},
      {&LIM_PutUpOutEuro, &BS1D_LIM_CF_PutUpOut, &BS1D_LIM_MC_OutBaldi},
      {&LIM_PutUpInEuro, &BS1D_LIM_CF_PutUpIn, &BS1D_LIM_MC_InBaldi},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.opt->Name);
    for (double R : {10.0, 0.0}) {  // with the default rebate and without
      rebate(c.opt) = R;
      const McRun cf = run_method(*c.cf, c.opt);
      set_run(*c.mc, 20000, 100);
      const McRun mc = run_method(*c.mc, c.opt);
      ASSERT_EQ(mc.status, 0);
      EXPECT_GT(mc.err(), 0);
      EXPECT_NEAR(mc.price(), cf.price(), 3 * mc.err()) << "rebate " << R;
      // The delta of the path pair divides a log-shift by S inc: an O(inc)
      // bias on top of its error.
      EXPECT_NEAR(mc.delta(), cf.delta(), 3 * mc.delta_err() + 0.02) << "rebate " << R;
      // Bounds of the 95 % interval.
      EXPECT_NEAR(mc.value("Sup Price") - mc.price(), 1.959964 * mc.err(), 1e-5);
      EXPECT_NEAR(mc.price() - mc.value("Inf Price"), 1.959964 * mc.err(), 1e-5);
    }
  }
}

TEST_F(LimMc, ResultNamesOfTheKnockInAreSpelledWithoutBlank) {
  EXPECT_STREQ(BS1D_LIM_MC_InBaldi.Res[RES_ERROR_PRICE].Vname, "ErrorPrice");
  EXPECT_STREQ(BS1D_LIM_MC_InBaldi.Res[RES_ERROR_DELTA].Vname, "ErrorDelta");
  EXPECT_STREQ(BS1D_LIM_MC_OutBaldi.Res[RES_ERROR_PRICE].Vname, "Error Price");
  EXPECT_STREQ(BS1D_LIM_MC_ParisianIn.HelpDocName, "MC_Parisianin_bs");
  EXPECT_STREQ(BS1D_LIM_MC_ParisianOut.HelpDocName, "MC_Parisianout_bs");
}

TEST_F(LimMc, BothDeltaMethodsGiveTheSameResults) {
  set_run(BS1D_LIM_MC_OutBaldi, 2000, 50);
  BS1D_LIM_MC_OutBaldi.Par[BMC_DELTA_METHOD].Vvalue.V_INT = 1;
  const McRun fd = run_method(BS1D_LIM_MC_OutBaldi, &LIM_CallDownOutEuro);
  BS1D_LIM_MC_OutBaldi.Par[BMC_DELTA_METHOD].Vvalue.V_INT = 2;
  const McRun malliavin = run_method(BS1D_LIM_MC_OutBaldi, &LIM_CallDownOutEuro);
  EXPECT_EQ(fd.res, malliavin.res);
}

// A path without noise drifting down from 100 crosses the limit between the
// last two dates of a 10-step grid.
TEST_F(LimMc, PathCrossingAtTheLastDateIsSettledAtMaturity) {
  model_value("Volatility") = 1e-9;
  model_value("Annual Interest Rate") = 2;
  model_value("Annual Dividend Rate") = 10;
  const double r = std::log(1.02), drift = r - std::log(1.10);
  const double L = 100 * std::exp(0.95 * drift);  // passed between t = 0.9 and t = 1
  limit(&LIM_CallDownOutEuro) = L;
  limit(&LIM_CallDownInEuro) = L;
  strike(&LIM_CallDownInEuro) = 90;
  set_run(BS1D_LIM_MC_OutBaldi, 50, 10);
  set_run(BS1D_LIM_MC_InBaldi, 50, 10);
  // Knock-out: the discounted rebate, not the payoff.
  const McRun out = run_method(BS1D_LIM_MC_OutBaldi, &LIM_CallDownOutEuro);
  ASSERT_EQ(out.status, 0);
  EXPECT_NEAR(out.price(), 10 * std::exp(-r), 1e-12);
  EXPECT_EQ(out.err(), 0);
  // Knock-in activated at maturity: the payoff at the limit, discounted.
  const McRun in = run_method(BS1D_LIM_MC_InBaldi, &LIM_CallDownInEuro);
  ASSERT_EQ(in.status, 0);
  EXPECT_NEAR(in.price(), (L - 90) * std::exp(-r), 1e-12);
  // One step earlier the knock-out pays the rebate discounted from t = 0.9.
  limit(&LIM_CallDownOutEuro) = 100 * std::exp(0.85 * drift);
  EXPECT_NEAR(run_method(BS1D_LIM_MC_OutBaldi, &LIM_CallDownOutEuro).price(),
              10 * std::exp(-0.9 * r), 1e-12);
}

TEST_F(LimMc, ParisianWindowForcesTheStepCount) {
  for (PricingMethod *met : {&BS1D_LIM_MC_ParisianOut, &BS1D_LIM_MC_ParisianIn}) {
    SCOPED_TRACE(met->Name);
    Option *opt = met == &BS1D_LIM_MC_ParisianOut ? &LIM_ParisianCallDownOutEuro
                                                  : &LIM_ParisianCallDownInEuro;
    delay(opt) = 0.05;
    set_run(*met, 500, 8);
    const McRun forced = run_method(*met, opt);
    ASSERT_EQ(forced.status, 0);
    EXPECT_EQ(forced.screen, "WARNING!!! N is forced to 21\n");
    // The same draws as a run asked for 21 steps, which needs no forcing.
    set_run(*met, 500, 21);
    const McRun direct = run_method(*met, opt);
    EXPECT_EQ(direct.screen, "");
    EXPECT_EQ(forced.res, direct.res);
    // A step exactly as long as the window is forced as well.
    delay(opt) = 0.125;
    set_run(*met, 500, 8);
    EXPECT_EQ(run_method(*met, opt).screen, "WARNING!!! N is forced to 9\n");
  }
}

// The Parisian methods against the Laplace-inversion values of the eight
// default Parisian options (AP_Laplace_Parisian), on the coarsest grid the
// window of 0.01 allows (101 steps): the stays are read from the bridge
// between the grid's points, so the price does not depend on the grid. Read
// off the grid, with interpolated entry dates, the same runs gave 0.3424 for
// the up-and-out call, 0.3384 for the down-and-out put, 0.9797 for the
// down-and-in call and 0.5587 for the up-and-in put.
TEST_F(LimMc, ParisianMeetsTheLaplaceValuesOnACoarseGrid) {
  struct Case {
    Option *opt;
    double laplace;
  } cases[] = {
      {&LIM_ParisianCallDownOutEuro, 11.824549}, {&LIM_ParisianCallDownInEuro, 1.168228},
      {&LIM_ParisianPutDownOutEuro, 0.274425},   {&LIM_ParisianPutDownInEuro, 3.627408},
      {&LIM_ParisianCallUpOutEuro, 0.284732},    {&LIM_ParisianCallUpInEuro, 12.708045},
      {&LIM_ParisianPutUpOutEuro, 3.255137},     {&LIM_ParisianPutUpInEuro, 0.646696},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.opt->Name);
    const bool in = c.opt->OptionParams[LIM_IN].Vvalue.V_INT == 1;
    PricingMethod &met = in ? BS1D_LIM_MC_ParisianIn : BS1D_LIM_MC_ParisianOut;
    set_run(met, 20000, 101);
    const McRun mc = run_method(met, c.opt);
    ASSERT_EQ(mc.status, 0);
    EXPECT_EQ(mc.screen, "");
    EXPECT_NEAR(mc.price(), c.laplace, 3 * mc.err());
  }
}

// Knock-in and knock-out of the same paths add up to the plain call
// (Black-Scholes 12.99274); the knock-in's delta is the Laplace one.
TEST_F(LimMc, ParisianKnockInAndOutAddUpToTheCall) {
  set_run(BS1D_LIM_MC_ParisianOut, 20000, 125);
  set_run(BS1D_LIM_MC_ParisianIn, 20000, 125);
  const McRun out = run_method(BS1D_LIM_MC_ParisianOut, &LIM_ParisianCallDownOutEuro);
  const McRun in = run_method(BS1D_LIM_MC_ParisianIn, &LIM_ParisianCallDownInEuro);
  ASSERT_EQ(out.status, 0);
  ASSERT_EQ(in.status, 0);
  EXPECT_NEAR(in.price() + out.price(), 12.99274, 3 * (in.err() + out.err()));
  EXPECT_NEAR(in.delta(), -0.1445, 3 * in.delta_err() + 0.02);
}

TEST_F(LimMc, ParisianKnockInWithAnotherPayoffIsWorthZero) {
  NumFunc_1 *payoff = LIM_ParisianCallDownInEuro.OptionParams[LIM_PAYOFF].Vvalue.V_NUMFUNC_1;
  payoff->Compute = Const;
  set_run(BS1D_LIM_MC_ParisianIn, 2000, 50);
  const McRun r = run_method(BS1D_LIM_MC_ParisianIn, &LIM_ParisianCallDownInEuro);
  payoff->Compute = Call;
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.price(), 0);
  EXPECT_EQ(r.err(), 0);
}

TEST_F(LimMc, QuasiRandomGeneratorHidesTheErrorsAndIsRefused) {
  PricingMethod &met = BS1D_LIM_MC_ParisianOut;
  met.Par[BMC_GENERATOR].Vvalue.V_INT = 9;  // HALTON
  met.Init(&met, &LIM_ParisianCallDownOutEuro);
  for (const char *r : kMcErrorResults) EXPECT_EQ(res_of(met, r).Viterable, QUORVEL_HIDDEN) << r;
  EXPECT_EQ(met.Res[RES_PRICE].Viterable, QUORVEL_ITERABLE);
  // The steps draw a varying number of numbers: refused, not drawn from.
  const McRun r = run_method(met, &LIM_ParisianCallDownOutEuro);
  EXPECT_EQ(r.status, COMPUTATION_FAILED);
  EXPECT_NE(r.screen.find("untreated case"), std::string::npos);
  met.Par[BMC_GENERATOR].Vvalue.V_INT = 0;
  met.Init(&met, &LIM_ParisianCallDownOutEuro);
  for (const char *r : kMcErrorResults) EXPECT_EQ(res_of(met, r).Viterable, QUORVEL_ITERABLE) << r;
}

TEST_F(LimMc, RunParametersWithoutFiniteResultsAreRefused) {
  struct Case {
    const char *what;
    long N;
    double inc, confidence, delay;
  } cases[] = {
      {"one path", 1, 0.01, 0.95, 0.01},
      {"zero increment", 100, 0, 0.95, 0.01},
      {"confidence in per cent", 100, 0.01, 95, 0.01},
      {"confidence 1", 100, 0.01, 1, 0.01},
      {"window forcing too many steps", 100, 0.01, 0.95, 1e-9},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PricingMethod &met = BS1D_LIM_MC_ParisianOut;
    set_run(met, c.N, 10);
    met.Par[BMC_INCREMENT].Vvalue.V_DOUBLE = c.inc;
    met.Par[BMC_CONFIDENCE].Vvalue.V_DOUBLE = c.confidence;
    delay(&LIM_ParisianCallDownOutEuro) = c.delay;
    const McRun r = run_method(met, &LIM_ParisianCallDownOutEuro);
    EXPECT_EQ(r.status, COMPUTATION_FAILED);
    EXPECT_NE(r.screen.find("untreated case"), std::string::npos);
    EXPECT_EQ(r.price(), -777);  // nothing written
  }
}

TEST_F(LimMc, OptionChecksFollowTheFlags) {
  for (Option **o = LIM_family; *o != nullptr; o++) {
    const VAR *p = (*o)->OptionParams;
    const bool euro = p[LIM_EXERCISE].Vvalue.V_INT == 0;
    const bool in = p[LIM_IN].Vvalue.V_INT == 1, parisian = p[LIM_PARISIAN].Vvalue.V_INT == 1;
    SCOPED_TRACE((*o)->Name);
    EXPECT_EQ(BS1D_LIM_MC_OutBaldi.ChkOpt(*o, &BS1D_model) == 0, euro && !in && !parisian);
    EXPECT_EQ(BS1D_LIM_MC_InBaldi.ChkOpt(*o, &BS1D_model) == 0, euro && in && !parisian);
    EXPECT_EQ(BS1D_LIM_MC_ParisianOut.ChkOpt(*o, &BS1D_model) == 0, !in && parisian);
    EXPECT_EQ(BS1D_LIM_MC_ParisianIn.ChkOpt(*o, &BS1D_model) == 0, in && parisian);
  }
}

}  // namespace

// The exported cut-off and its derivative: the written values, and the
// derivative against central differences of the cut-off on (-1, 0).
TEST(LimMcCutOff, RegulAndItsDerivative) {
  const struct {
    double x, value;
  } values[] = {{-2, 0},    {-1, 0}, {0, 0},
                {1e-12, 1}, {3, 1},  {-0.5, 0.5 * std::exp(-1 / (0.25 * 2.25))}};
  for (const auto &v : values) EXPECT_DOUBLE_EQ(regul(v.x), v.value) << v.x;
  for (double x : {-2.0, -1.0, 0.0, 0.5}) EXPECT_EQ(der_regul(x), 0) << x;
  for (double x = -0.95; x < -0.04; x += 0.05) {
    const double h = 1e-6, fd = (regul(x + h) - regul(x - h)) / (2 * h);
    EXPECT_NEAR(der_regul(x), fd, 1e-6 * (1 + std::fabs(fd))) << x;
  }
  // Near 0 the exponential wins: small and finite values, no NaN.
  for (double x : {-1e-3, -1e-50, -1e-200}) {
    EXPECT_TRUE(std::isfinite(der_regul(x))) << x;
    EXPECT_EQ(regul(x), 0) << x;
  }
}
