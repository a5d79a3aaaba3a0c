// The BNS methods: without driving jumps the variance decays deterministically
// and every method gives the Black-Scholes price of that integrated variance;
// with jumps the two Fourier pricers agree, satisfy parity, and the
// importance-sampled Monte Carlo lies within its error of them; the
// generator keys repeat or renew the sample; bad inputs are refused.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <string>
#include <thread>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "mod/BNS/BNS_STD/bns_std.h"
#include "mod/BNS/bns.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

enum { MC_STEPS = 0, MC_SAMPLES = 1, MC_TYPE = 2, MC_GENERATOR = 3 };
enum { MC_STD_DEV = 1 };

class Bns : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BNS_model, {STD_family});
    reset_methods({&BNS_STD_CF_CarrBNS, &BNS_STD_CF_AttariBNS, &BNS_STD_MC_Davure_IS},
                  &STD_CallEuro);
    set_option(100.0, 1.0);
  }
  static double &param(const char *label) { return par_value<double>(BNS_model, label); }
  static void set_option(double K, double T) {
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
      o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = T;
    }
  }
  static int run(PricingMethod &m, Option &o) {
    res_value<double>(m, "Price") = -777;
    return m.Compute(o.OptionParams, BNS_model.ModelParams, &m);
  }
  static double price(PricingMethod &m, Option &o) {
    EXPECT_EQ(run(m, o), 0) << m.Name << " " << o.Name;
    return m.Res[RES_PRICE].Vvalue.V_DOUBLE;
  }
  static void set_mc(int steps, int samples, int type, int generator) {
    VAR *p = BNS_STD_MC_Davure_IS.Par;
    p[MC_STEPS].Vvalue.V_INT = steps;
    p[MC_SAMPLES].Vvalue.V_INT = samples;
    p[MC_TYPE].Vvalue.V_INT = type;
    p[MC_GENERATOR].Vvalue.V_INT = generator;
  }
};

// Rates are annual percentages made continuous; with Alpha = 0 the total
// variance is V0 (1 - e^(-lambda T))/lambda.
TEST_F(Bns, WithoutJumpsIsBlackScholesOfTheDecayedVariance) {
  struct Case {
    double K, T, div, rate, V0, lambda;
  };
  const Case cases[] = {
      {100, 1, 0, 10, 0.0433, 0.5474}, {85, 0.5, 2, 4, 0.09, 2.0}, {120, 2, 1, 0, 0.02, 0.1}};
  param("Alpha") = 0.0;
  for (const Case &c : cases) {
    set_option(c.K, c.T);
    param("Annual Dividend Rate") = c.div;
    param("Annual Interest Rate") = c.rate;
    param("Current Variance") = c.V0;
    param("Lambda") = c.lambda;
    const double r = std::log(1 + c.rate / 100), q = std::log(1 + c.div / 100);
    const double sigma = std::sqrt(c.V0 * (1 - std::exp(-c.lambda * c.T)) / (c.lambda * c.T));
    const double d1 =
        (std::log(100 / c.K) + (r - q + sigma * sigma / 2) * c.T) / (sigma * std::sqrt(c.T));
    const double call = kova_bs_call(100, c.K, c.T, r, q, sigma);
    const double put = kova_bs_put(100, c.K, c.T, r, q, sigma);
    const double call_delta = std::exp(-q * c.T) * cdf_nor(d1);
    for (PricingMethod *m : {&BNS_STD_CF_CarrBNS, &BNS_STD_CF_AttariBNS}) {
      EXPECT_NEAR(price(*m, STD_CallEuro), call, 1e-6) << m->Name << " K " << c.K;
      EXPECT_NEAR(m->Res[RES_DELTA].Vvalue.V_DOUBLE, call_delta, 1e-6) << m->Name;
      EXPECT_NEAR(price(*m, STD_PutEuro), put, 1e-6) << m->Name << " K " << c.K;
      EXPECT_NEAR(m->Res[RES_DELTA].Vvalue.V_DOUBLE, call_delta - std::exp(-q * c.T), 1e-6);
    }
    set_mc(20, 4000, 1, 0);
    const double mc = price(BNS_STD_MC_Davure_IS, STD_CallEuro);
    const double sd = BNS_STD_MC_Davure_IS.Res[MC_STD_DEV].Vvalue.V_DOUBLE;
    EXPECT_GT(sd, 0.0);
    EXPECT_NEAR(mc, call, 4 * sd + 0.02 * call) << "K " << c.K;
  }
}

// With jumps: the two Fourier pricers agree to their accuracy and each
// satisfies parity C - P = e^(-qT) S0 - e^(-rT) K; put delta = call delta -
// e^(-qT).
TEST_F(Bns, FourierPricersAgreeAndSatisfyParity) {
  struct Case {
    double K, T, div;
  };
  const Case cases[] = {{100, 1, 0}, {80, 0.5, 3}, {125, 2, 1}, {100, 0.1, 0}};
  for (const Case &c : cases) {
    set_option(c.K, c.T);
    param("Annual Dividend Rate") = c.div;
    const double r = std::log(1.1), q = std::log(1 + c.div / 100);
    double call[2], put[2], dcall[2], dput[2];
    int i = 0;
    for (PricingMethod *m : {&BNS_STD_CF_CarrBNS, &BNS_STD_CF_AttariBNS}) {
      call[i] = price(*m, STD_CallEuro);
      dcall[i] = m->Res[RES_DELTA].Vvalue.V_DOUBLE;
      put[i] = price(*m, STD_PutEuro);
      dput[i] = m->Res[RES_DELTA].Vvalue.V_DOUBLE;
      EXPECT_NEAR(call[i] - put[i], std::exp(-q * c.T) * 100 - std::exp(-r * c.T) * c.K, 1e-6)
          << m->Name << " K " << c.K;
      EXPECT_NEAR(dcall[i] - dput[i], std::exp(-q * c.T), 1e-6) << m->Name;
      EXPECT_GT(call[i], 0.0);
      EXPECT_GT(put[i], 0.0);
      i++;
    }
    EXPECT_NEAR(call[0], call[1], 1e-4) << "K " << c.K << " T " << c.T;
    EXPECT_NEAR(put[0], put[1], 1e-4) << "K " << c.K << " T " << c.T;
    EXPECT_NEAR(dcall[0], dcall[1], 1e-4) << "K " << c.K << " T " << c.T;
  }
}

// The simulated paths do not use the transform: the estimator of each
// importance-sampling type must cover the Fourier price of the call and of
// the put (handed over as strike -K with coefficient -1).
TEST_F(Bns, MonteCarloCoversTheFourierPrice) {
  const double call = price(BNS_STD_CF_CarrBNS, STD_CallEuro);
  const double put = price(BNS_STD_CF_CarrBNS, STD_PutEuro);
  for (int type : {1, 2, 3}) {
    set_mc(20, 4000, type, 0);
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      const double mc = price(BNS_STD_MC_Davure_IS, *o);
      const double sd = BNS_STD_MC_Davure_IS.Res[MC_STD_DEV].Vvalue.V_DOUBLE;
      EXPECT_GT(sd, 0.0);
      EXPECT_NEAR(mc, o == &STD_CallEuro ? call : put, 4 * sd) << o->Name << " IS type " << type;
    }
  }
}

// Keys 0-6 repeat their sample from run to run; key 7 is seeded from the
// clock (in seconds), so a run in a later second draws a new one.
TEST_F(Bns, GeneratorSevenRenewsTheSample) {
  for (int gen = 0; gen <= 7; gen++) {
    set_mc(5, 200, 1, gen);
    const double a = price(BNS_STD_MC_Davure_IS, STD_CallEuro);
    if (gen == 7) {
      const std::time_t start = std::time(nullptr);
      while (std::time(nullptr) == start)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const double b = price(BNS_STD_MC_Davure_IS, STD_CallEuro);
    if (gen < 7)
      EXPECT_EQ(a, b) << "generator " << gen;
    else
      EXPECT_NE(a, b);
  }
}

TEST_F(Bns, RefusesWhatTheModelCannotPrice) {
  struct Case {
    const char *param;
    double value;
  };
  const Case cases[] = {
      {"Current Variance", -0.01}, {"Lambda", 0.0}, {"Alpha", -1.0}, {"Beta", -5.0}};
  for (const Case &c : cases) {
    SetUp();
    param(c.param) = c.value;
    for (PricingMethod *m : {&BNS_STD_CF_CarrBNS, &BNS_STD_CF_AttariBNS, &BNS_STD_MC_Davure_IS})
      EXPECT_EQ(run(*m, STD_CallEuro), COMPUTATION_FAILED) << m->Name << " " << c.param;
  }
  SetUp();
  BNS_model.ModelParams[BNS_CURRENT_DATE].Vvalue.V_DOUBLE = 1.0;
  EXPECT_EQ(BNS_STD_ChkMix(&STD_CallEuro, &BNS_model), 1);
  EXPECT_EQ(BNS_STD_CF_CarrBNS.ChkOpt(&STD_CallEuro, &BNS_model), 0);
  EXPECT_EQ(BNS_STD_MC_Davure_IS.ChkOpt(&STD_PutEuro, &BNS_model), 0);
  EXPECT_EQ(BNS_STD_CF_AttariBNS.ChkOpt(&STD_CallAmer, &BNS_model), 1);
}

// Sizes whose work would run past about a minute are refused with their
// range before any path is drawn: the sample and step counts against each
// other, the maturity by the jumps a path takes (a maturity of 1e6 ran for
// over a minute).
TEST_F(Bns, MonteCarloWorkBeyondTheBudgetIsRefused) {
  const struct {
    int steps, samples;
    double T;
    const char *said;
  } cases[] = {{50, 2147483647, 1.0, "\"Nb.of Samples\" is 2147483647; it takes from 2 to"},
               {2147483647, 40000, 1.0, "\"Nb.of TimeSteps\" is 2147483647; it takes from 1 to"},
               {50, 40000, 1e6, "\"Maturity\" is 1e+06; it takes at most"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.said);
    SetUp();
    set_mc(c.steps, c.samples, 1, 0);
    set_option(100.0, c.T);
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(BNS_STD_MC_Davure_IS, STD_CallEuro), COMPUTATION_FAILED);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(c.said), std::string::npos);
    EXPECT_EQ(BNS_STD_MC_Davure_IS.Res[RES_PRICE].Vvalue.V_DOUBLE, -777);
  }
}

}  // namespace
