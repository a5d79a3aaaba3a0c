// Tempered stable knock-out options: the pricing's place in the catalogue,
// which options each method takes, the limits where a barrier option is a
// known price (a barrier far away: the European option; a barrier at the
// spot: the rebate) and the methods against each other on a barrier that
// matters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/math/levy_pide/pide_family.h"
#include "common/math/wiener_hopf/wh_backward.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_LIM/temperedstable1d_lim.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_STD/temperedstable1d_std.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

extern Pricing *pricings_e[];

namespace {

class Ts1dLim : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(TEMPEREDSTABLE1D_model, {STD_family, LIM_family});
    for (PricingMethod **tbl : {TEMPEREDSTABLE1D_STD_methods, TEMPEREDSTABLE1D_LIM_methods})
      reset_methods(tbl, nullptr);
  }
  struct Run {
    int status;
    double price, second;
  };
  // Runs met on opt with the parameters named set to the values given (the
  // others keep theirs), silencing the screen. The second result is the
  // delta, or the Monte Carlo method's error.
  static Run run(PricingMethod &met, Option *opt, std::initializer_list<NamedValue> pars = {}) {
    set_pars(met, pars);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = met.Compute(opt->OptionParams, TEMPEREDSTABLE1D_model.ModelParams, &met);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("runtime error"), std::string::npos) << met.Name << ": " << err;
    return {status, res_value<double>(met, "Price"),
            res_value<double>(met, has_res(met, "Delta") ? "Delta" : "Error")};
  }
};

TEST_F(Ts1dLim, PricingListsItsMethods) {
  EXPECT_EQ(find_pricing(pricings_e, "TEMPEREDSTABLE1D_LIM"), &TEMPEREDSTABLE1D_LIM_pricing);
  const char *names[] = {"FD_ImpExpDownOut", "FD_ImpExpUpOut", "AP_FastWH_ts", "MC_WIENERHOPH"};
  for (const char *name : names)
    EXPECT_NE(find_method(TEMPEREDSTABLE1D_LIM_methods, name), nullptr) << name;
  EXPECT_EQ(labels(par_entries(TEMPEREDSTABLE1D_LIM_MC_whout_ts)),
            (std::vector<std::string>{"Scale of logprice range", "Space Discretization Step",
                                      "TimeStepNumber", "Number of paths", "RandomGenerator"}));
  EXPECT_EQ(par_value<long>(TEMPEREDSTABLE1D_LIM_MC_whout_ts, "Number of paths"), 100000);
  EXPECT_DOUBLE_EQ(par_value<double>(TEMPEREDSTABLE1D_LIM_MC_whout_ts, "Space Discretization Step"),
                   1e-05);
  // The default grid: 2 ln 2 / 1e-5 lies between 2^17 and 2^18.
  EXPECT_EQ(wh_half_size(2.0 * std::log(2.0), 1e-05), 262144);
}

TEST_F(Ts1dLim, EachMethodTakesTheKnockOutsOfItsSide) {
  struct Case {
    PricingMethod *met;
    Option *opt;
    bool accepted;
  } cases[] = {
      {&TEMPEREDSTABLE1D_LIM_FD_ImpExpDownOut, &LIM_CallDownOutEuro, true},
      {&TEMPEREDSTABLE1D_LIM_FD_ImpExpDownOut, &LIM_PutDownOutEuro, true},
      {&TEMPEREDSTABLE1D_LIM_FD_ImpExpDownOut, &LIM_CallUpOutEuro, false},
      {&TEMPEREDSTABLE1D_LIM_FD_ImpExpUpOut, &LIM_PutUpOutEuro, true},
      {&TEMPEREDSTABLE1D_LIM_FD_ImpExpUpOut, &LIM_PutDownOutEuro, false},
      {&TEMPEREDSTABLE1D_LIM_FD_ImpExpUpOut, &LIM_CallUpInEuro, false},
      {&TEMPEREDSTABLE1D_LIM_AP_fastwhdownout, &LIM_CallUpOutEuro, true},
      {&TEMPEREDSTABLE1D_LIM_AP_fastwhdownout, &LIM_PutDownOutEuro, true},
      {&TEMPEREDSTABLE1D_LIM_AP_fastwhdownout, &LIM_CallDownInEuro, false},
      {&TEMPEREDSTABLE1D_LIM_MC_whout_ts, &LIM_PutUpOutEuro, true},
      {&TEMPEREDSTABLE1D_LIM_MC_whout_ts, &LIM_CallDownOutEuro, true},
      {&TEMPEREDSTABLE1D_LIM_MC_whout_ts, &LIM_PutDownOutAmer, false},
      {&TEMPEREDSTABLE1D_LIM_MC_whout_ts, &LIM_ParisianCallDownOutEuro, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.met->ChkOpt(c.opt, &TEMPEREDSTABLE1D_model) == 0, c.accepted)
        << c.met->Name << " " << c.opt->Name;
}

// A barrier the price never comes near leaves the European price, which
// the Fourier method of the standard pricing gives independently.
TEST_F(Ts1dLim, FarBarrierGivesTheEuropeanPrice) {
  const Run call = run(TEMPEREDSTABLE1D_STD_AP_CarrTS, &STD_CallEuro);
  const Run put = run(TEMPEREDSTABLE1D_STD_AP_CarrTS, &STD_PutEuro);
  ASSERT_EQ(call.status, 0);
  ASSERT_EQ(put.status, 0);
  limit(&LIM_CallDownOutEuro) = 30;
  rebate(&LIM_CallDownOutEuro) = 0;
  limit(&LIM_PutUpOutEuro) = 300;
  rebate(&LIM_PutUpOutEuro) = 0;
  const Run fd_down = run(TEMPEREDSTABLE1D_LIM_FD_ImpExpDownOut, &LIM_CallDownOutEuro,
                          {{"Space Discretization Step", 0.004}, {"TimeStepNumber", 100}});
  const Run fd_up = run(TEMPEREDSTABLE1D_LIM_FD_ImpExpUpOut, &LIM_PutUpOutEuro,
                        {{"Space Discretization Step", 0.004}, {"TimeStepNumber", 100}});
  const Run wh = run(TEMPEREDSTABLE1D_LIM_AP_fastwhdownout, &LIM_CallDownOutEuro,
                     {{"Scale of logprice range", 4.0},
                      {"Space Discretization Step", 0.002},
                      {"TimeStepNumber", 50}});
  const Run mc = run(TEMPEREDSTABLE1D_LIM_MC_whout_ts, &LIM_CallDownOutEuro,
                     {{"Scale of logprice range", 4.0},
                      {"Space Discretization Step", 1e-4},
                      {"TimeStepNumber", 20},
                      {"Number of paths", 40000},
                      {"RandomGenerator", 0}});
  for (const Run &r : {fd_down, fd_up, wh, mc}) ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(fd_down.price, call.price, 0.01 * call.price);
  EXPECT_NEAR(fd_up.price, put.price, 0.01 * put.price);
  EXPECT_NEAR(wh.price, call.price, 0.01 * call.price);
  // The error reported is the half-width of the 95 % interval.
  EXPECT_NEAR(mc.price, call.price, 3.0 * mc.second / 1.96 + 0.005 * call.price);
}

// Next to a down barrier the process (finite variation, drift upwards)
// crosses only by a jump: the finite differences must not let small jumps
// diffuse across it. Coarse grids of both methods against each other
// (their refined values agree within 0.05 %); a diffusion standing for the
// jumps below 6 % used to put the down-and-out call 2 % low.
TEST_F(Ts1dLim, FiniteDifferencesAgreeWithWienerHopfNextToTheBarrier) {
  struct Case {
    PricingMethod &fd;
    Option *opt;
    double limit, tol;
  };
  const Case cases[] = {
      {TEMPEREDSTABLE1D_LIM_FD_ImpExpDownOut, &LIM_CallDownOutEuro, 90, 0.005},
      {TEMPEREDSTABLE1D_LIM_FD_ImpExpDownOut, &LIM_PutDownOutEuro, 90, 0.03},
      {TEMPEREDSTABLE1D_LIM_FD_ImpExpUpOut, &LIM_PutUpOutEuro, 120, 0.01},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.opt->Name);
    limit(c.opt) = c.limit;
    rebate(c.opt) = 0;
    const Run fd =
        run(c.fd, c.opt, {{"Space Discretization Step", 0.004}, {"TimeStepNumber", 100}});
    const Run wh = run(TEMPEREDSTABLE1D_LIM_AP_fastwhdownout, c.opt,
                       {{"Scale of logprice range", 2.0},
                        {"Space Discretization Step", 0.002},
                        {"TimeStepNumber", 100}});
    ASSERT_EQ(fd.status, 0);
    ASSERT_EQ(wh.status, 0);
    EXPECT_NEAR(fd.price, wh.price, c.tol * wh.price);
  }
}

// The up-and-out call (barrier 120, no rebate) converges to its value as
// the step shrinks (0.580, 0.616, 0.638; 0.650 at 0.001), to first order:
// each halving of the step (and doubling of the time steps) halves the
// error. The value 0.6644 is the Wiener-Hopf price on a fine grid (step
// 0.00025, 1600 dates); Monte Carlo gives 0.6631 +- 0.0079.
TEST_F(Ts1dLim, FiniteDifferencesConvergeAsTheStepShrinks) {
  limit(&LIM_CallUpOutEuro) = 120;
  rebate(&LIM_CallUpOutEuro) = 0;
  const double value = 0.6644;
  double last = 0.0;
  for (double h : {0.008, 0.004, 0.002}) {
    const Run r = run(TEMPEREDSTABLE1D_LIM_FD_ImpExpUpOut, &LIM_CallUpOutEuro,
                      {{"Space Discretization Step", h}, {"TimeStepNumber", std::trunc(0.4 / h)}});
    ASSERT_EQ(r.status, 0);
    const double err = std::fabs(r.price - value);
    if (last > 0.0) {
      EXPECT_LT(err, 0.65 * last) << "step " << h;
      EXPECT_GT(err, 0.35 * last) << "step " << h;
    }
    last = err;
  }
  EXPECT_LT(last, 0.03);
}

TEST_F(Ts1dLim, MonteCarloAtTheBarrierPaysTheRebateAfterOneStepAndRepeatsItself) {
  limit(&LIM_CallDownOutEuro) = 100;
  rebate(&LIM_CallDownOutEuro) = 3;
  const Run a = run(TEMPEREDSTABLE1D_LIM_MC_whout_ts, &LIM_CallDownOutEuro,
                    {{"Scale of logprice range", 2.0},
                     {"Space Discretization Step", 1e-3},
                     {"TimeStepNumber", 10},
                     {"Number of paths", 1000},
                     {"RandomGenerator", 0}});
  ASSERT_EQ(a.status, 0);
  const double r = std::log(1.1),
               T = LIM_CallDownOutEuro.OptionParams[LIM_MATURITY].Vvalue.V_DOUBLE;
  EXPECT_NEAR(a.price, std::exp(-r * T / 10) * 3, 1e-12);
  EXPECT_NEAR(a.second, 0.0, 1e-9);
  limit(&LIM_CallDownOutEuro) = 90;
  const Run b = run(TEMPEREDSTABLE1D_LIM_MC_whout_ts, &LIM_CallDownOutEuro,
                    {{"Scale of logprice range", 2.0},
                     {"Space Discretization Step", 1e-3},
                     {"TimeStepNumber", 10},
                     {"Number of paths", 2000},
                     {"RandomGenerator", 0}});
  const Run c = run(TEMPEREDSTABLE1D_LIM_MC_whout_ts, &LIM_CallDownOutEuro);
  (void)c;
  const Run d = run(TEMPEREDSTABLE1D_LIM_MC_whout_ts, &LIM_CallDownOutEuro,
                    {{"Scale of logprice range", 2.0},
                     {"Space Discretization Step", 1e-3},
                     {"TimeStepNumber", 10},
                     {"Number of paths", 2000},
                     {"RandomGenerator", 0}});
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.price, d.price);
  EXPECT_EQ(b.second, d.second);
}

// The Wiener-Hopf Monte Carlo's grid must resolve one period's law: a
// space step of at most a quarter of the log-price's standard deviation
// over a period (0.0292 at the defaults, 200 periods: 0.0073) and a reach
// of four decay lengths 1/lambda of the jumps' tails (lambda- = 4: a scale
// of 1.443). Beyond, the price is refused with the range: a step of 1e12
// kept every path at the spot and priced the live call at 0, a step of
// 0.03 put it 1.4 % high and a scale of 1 1.2 %.
TEST_F(Ts1dLim, MonteCarloRefusesAGridThatCannotResolveAPeriod) {
  limit(&LIM_CallDownOutEuro) = 90;
  PricingMethod &mc = TEMPEREDSTABLE1D_LIM_MC_whout_ts;
  // Status and screen of a run of 100 paths over 200 periods.
  auto refused = [&](double scale, double step, std::string *out) {
    par_value<double>(mc, "Scale of logprice range") = scale;
    par_value<double>(mc, "Space Discretization Step") = step;
    par_value<int>(mc, "TimeStepNumber") = 200;
    par_value<long>(mc, "Number of paths") = 100;
    testing::internal::CaptureStdout();
    const int status =
        mc.Compute(LIM_CallDownOutEuro.OptionParams, TEMPEREDSTABLE1D_model.ModelParams, &mc);
    *out = testing::internal::GetCapturedStdout();
    return status;
  };
  struct Case {
    double scale, step;
    const char *message;
  } cases[] = {
      {2.0, 1e12, "\"Space Discretization Step\" must lie in ["},
      {2.0, 0.03, "\"Space Discretization Step\" must lie in ["},
      {2.0, 1e-12, "\"Space Discretization Step\" must lie in ["},
      {1.0, 1e-3, "\"Scale of logprice range\" must be at least 1.4427"},
      {1.4, 1e-3, "\"Scale of logprice range\" must be at least 1.4427"},
  };
  std::string out;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.step);
    EXPECT_EQ(refused(c.scale, c.step, &out), UNTREATED_CASE);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
  // The step's range at the defaults; its upper end is priced.
  ASSERT_EQ(refused(2.0, 1.0, &out), UNTREATED_CASE);
  const std::size_t at = out.find("must lie in [");
  ASSERT_NE(at, std::string::npos);
  double low = 0, high = 0;
  ASSERT_EQ(std::sscanf(out.c_str() + at, "must lie in [%lf, %lf]", &low, &high), 2);
  EXPECT_NEAR(high, 0.0073, 1e-4);
  EXPECT_EQ(refused(1.45, 0.9999 * high, &out), 0) << out;
}

TEST_F(Ts1dLim, FiniteDifferenceStepPutsTheBarrierOnTheGrid) {
  double h = 0;
  ASSERT_EQ(pide_barrier_step(std::log(0.9), 0.001, &h), 0);
  EXPECT_NEAR(h, -std::log(0.9) / 106, 1e-15);
  ASSERT_EQ(pide_barrier_step(std::log(0.9), 0.1, &h), 0);
  EXPECT_NEAR(h, -std::log(0.9) / 2, 1e-15);
}

TEST_F(Ts1dLim, RefusesBadInputWithAnError) {
  limit(&LIM_CallDownOutEuro) = 90;
  EXPECT_NE(run(TEMPEREDSTABLE1D_LIM_FD_ImpExpDownOut, &LIM_CallDownOutEuro,
                {{"Space Discretization Step", -0.01}, {"TimeStepNumber", 50}})
                .status,
            0);
  EXPECT_NE(run(TEMPEREDSTABLE1D_LIM_MC_whout_ts, &LIM_CallDownOutEuro,
                {{"Scale of logprice range", 2.0},
                 {"Space Discretization Step", 0.0},
                 {"TimeStepNumber", 10},
                 {"Number of paths", 100},
                 {"RandomGenerator", 0}})
                .status,
            0);
  EXPECT_NE(run(TEMPEREDSTABLE1D_LIM_MC_whout_ts, &LIM_CallDownOutEuro,
                {{"Scale of logprice range", 2.0},
                 {"Space Discretization Step", 1e-3},
                 {"TimeStepNumber", 10},
                 {"Number of paths", 100},
                 {"RandomGenerator", 9}})
                .status,
            0);
  TEMPEREDSTABLE1D_model.ModelParams[TS1D_ALPHA_PLUS].Vvalue.V_DOUBLE = 1.0;
  EXPECT_NE(run(TEMPEREDSTABLE1D_LIM_AP_fastwhdownout, &LIM_CallDownOutEuro).status, 0);
}

}  // namespace
