// The GARCH Monte Carlo method: the martingale correction prices the
// forward exactly, a constant variance gives Black-Scholes within the
// simulation error, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "mod/GARCH1D/GARCH1D_STD/garch1d_std.h"
#include "mod/GARCH1D/garch1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

class Garch1d : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(GARCH1D_model, {STD_family});
    GARCH1D_STD_MC_Duan.init = 0;
    GARCH1D_STD_MC_Duan.Init(&GARCH1D_STD_MC_Duan, &STD_CallEuro);
    // Small samples keep the tests fast; the default is far larger.
    par_value<long>(GARCH1D_STD_MC_Duan, "N iterations") = 2000;
  }
  static double &value(const char *label) { return par_value<double>(GARCH1D_model, label); }
  static void set_option(double K, double T) {
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
      o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = T;
    }
  }
  struct Run {
    int status;
    double price, delta, error;
  };
  static Run run(Option *opt) {
    PricingMethod &m = GARCH1D_STD_MC_Duan;
    res_value<double>(m, "Price") = res_value<double>(m, "Delta") = -777;
    const int status = m.Compute(opt->OptionParams, GARCH1D_model.ModelParams, &m);
    return {status, res_value<double>(m, "Price"), res_value<double>(m, "Delta"),
            res_value<double>(m, "Error Price")};
  }
};

// With the correction the discounted mean of the terminal prices is S0, so
// a call of strike 0 is worth S0 up to rounding, whatever the dynamics.
TEST_F(Garch1d, CorrectionPricesTheForwardExactly) {
  set_option(0.0, 0.5);
  for (int f : {1, 5}) {
    par_value<int>(GARCH1D_STD_MC_Duan, "Frequency") = f;
    const Run r = run(&STD_CallEuro);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, 100.0, 1e-10) << f;
  }
}

// alpha1 = beta1 = 0: daily log-normal steps of variance alpha0, so the
// price is Black-Scholes with sigma = sqrt(252 alpha0) and the rate f r
// (drift and discount cover f days per step). Tolerance: four standard
// errors of the payoff's mean, from its closed-form second moment; the
// reported standard error agrees with that one.
TEST_F(Garch1d, ConstantVarianceIsBlackScholes) {
  value("alpha1") = 0.0;
  value("beta1") = 0.0;
  value("alpha0") = 1e-4;
  const double n = 20000, T = 1.0, S0 = 100.0;
  par_value<long>(GARCH1D_STD_MC_Duan, "N iterations") = static_cast<long>(n);
  const double sigma = std::sqrt(252.0 * 1e-4);
  struct Case {
    int f, ems;
    double K;
    bool call;
  };
  const Case cases[] = {{1, GARCH_WITHOUT_EMS, 100, true},
                        {1, GARCH_WITHOUT_EMS, 110, false},
                        {1, GARCH_WITH_EMS, 95, true},
                        {5, GARCH_WITHOUT_EMS, 130, true}};
  for (const Case &c : cases) {
    par_value<int>(GARCH1D_STD_MC_Duan, "Frequency") = c.f;
    par_value<int>(GARCH1D_STD_MC_Duan, "EMS") = c.ems;
    set_option(c.K, T);
    const double r = c.f * std::log(1.1);
    double bs = 0.0, bs_delta = 0.0;
    (c.call ? kova_cf_call_bs : kova_cf_put_bs)(S0, c.K, T, r, 0.0, sigma, &bs, &bs_delta);
    // Second moment of the discounted payoff.
    const double F = S0 * std::exp(r * T), sT = sigma * std::sqrt(T);
    const double d1 = (std::log(F / c.K) + sT * sT / 2) / sT, d2 = d1 - sT;
    const double sgn = c.call ? 1.0 : -1.0;
    const double m2 = F * F * std::exp(sT * sT) * kova_cdfnor(sgn * (d1 + sT)) -
                      2 * c.K * F * kova_cdfnor(sgn * d1) + c.K * c.K * kova_cdfnor(sgn * d2);
    const double se = std::sqrt(std::exp(-2 * r * T) * m2 - bs * bs) / std::sqrt(n);
    const Run run_ = run(c.call ? &STD_CallEuro : &STD_PutEuro);
    ASSERT_EQ(run_.status, 0);
    EXPECT_NEAR(run_.price, bs, 4.0 * se) << c.f << " " << c.K;
    EXPECT_NEAR(run_.error, se, 0.1 * se) << c.f << " " << c.K;
    EXPECT_NEAR(run_.delta, bs_delta, 0.03) << c.f << " " << c.K;
  }
}

TEST_F(Garch1d, RefusesWhatItCannotPrice) {
  set_option(100.0, 1.0);
  // An unknown correction key: the message's index, results 0.
  par_value<int>(GARCH1D_STD_MC_Duan, "EMS") = 3;
  Run r = run(&STD_CallEuro);
  EXPECT_EQ(r.status, COMPUTATION_FAILED);
  EXPECT_EQ(r.price, 0.0);
  EXPECT_EQ(r.delta, 0.0);
  par_value<int>(GARCH1D_STD_MC_Duan, "EMS") = GARCH_WITH_EMS;
  // Less than one trading day.
  set_option(100.0, 0.003);
  r = run(&STD_CallEuro);
  EXPECT_EQ(r.status, COMPUTATION_FAILED);
  EXPECT_EQ(r.price, -777);
  set_option(100.0, 1.0 / 252.0);
  EXPECT_EQ(run(&STD_CallEuro).status, 0);
  // No stationary variance.
  value("beta1") = 0.8;
  EXPECT_EQ(run(&STD_CallEuro).status, COMPUTATION_FAILED);
  value("beta1") = 0.7;
  value("alpha0") = -1e-5;
  EXPECT_EQ(run(&STD_CallEuro).status, COMPUTATION_FAILED);
  // The pricing's checks.
  value("Current Date") = 1.0;
  EXPECT_EQ(GARCH1D_STD_ChkMix(&STD_CallEuro, &GARCH1D_model), 1);
  EXPECT_EQ(GARCH1D_STD_MC_Duan.ChkOpt(&STD_PutEuro, &GARCH1D_model), 0);
  EXPECT_NE(GARCH1D_STD_MC_Duan.ChkOpt(&STD_PutAmer, &GARCH1D_model), 0);
}

// Counts and maturities beyond what the simulation resolves within about a
// minute, and a frequency whose drift overflows (a price of 0 before), are
// refused before any path, the results untouched; the ends of the ranges
// price.
TEST_F(Garch1d, CountsOutOfRangeAreRefusedBeforeAnyPath) {
  struct Case {
    long paths;
    int frequency;
    double maturity;
    int status;
  };
  const Case cases[] = {
      {0, 1, 1.0, COMPUTATION_FAILED},          {-1, 1, 1.0, COMPUTATION_FAILED},
      {2147483647, 1, 1.0, COMPUTATION_FAILED}, {2000, 0, 1.0, COMPUTATION_FAILED},
      {2000, 253, 1.0, COMPUTATION_FAILED},     {2000, 2147483647, 1.0, COMPUTATION_FAILED},
      {2000, 1, 1e6, COMPUTATION_FAILED},       {2000, 1, 126.0, COMPUTATION_FAILED},
      {2000, 252, 1.0, 0},                      {20, 1, 125.0, 0},
  };
  for (const Case &c : cases) {
    par_value<long>(GARCH1D_STD_MC_Duan, "N iterations") = c.paths;
    par_value<int>(GARCH1D_STD_MC_Duan, "Frequency") = c.frequency;
    set_option(100.0, c.maturity);
    testing::internal::CaptureStdout();
    const Run r = run(&STD_CallEuro);
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.status, c.status) << c.paths << " " << c.frequency << " " << c.maturity;
    if (c.status != 0) {
      EXPECT_EQ(r.price, -777) << c.paths << " " << c.frequency << " " << c.maturity;
      EXPECT_NE(text.find("MC_Duan: "), std::string::npos) << text;
    } else {
      EXPECT_GT(r.price, 0.0) << c.paths << " " << c.frequency << " " << c.maturity;
    }
  }
}

}  // namespace
