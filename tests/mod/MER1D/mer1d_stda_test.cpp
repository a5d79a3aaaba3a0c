// Merton gap risk: its place in the insurance catalogue, its refusals, and
// the one-period put, delta and gap probability against Merton's Poisson
// series of Black-Scholes terms (with the frequency grid grown for short
// periods) to 60 jumps, the single-period price and the monitoring-date sum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/math/levy_pide/gap_risk.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "mod/MER1D/MER1D_STD/mer1d_std.h"
#include "mod/MER1D/MER1D_STDa/mer1d_stda.h"
#include "mod/MER1D/mer1d.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

extern Pricing *pricings_a[];

namespace {

class Mer1dStda : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(MER1D_model, {&STDa_Gap, &STDa_iCPPI, &STD_PutEuro});
  }
  static double &model(const char *label) { return model_par<double>(MER1D_model, label); }
  static double &strike() {
    return STDa_Gap.OptionParams[STDA_PAYOFF]
        .Vvalue.V_NUMFUNC_1->Par[STDA_PAYOFF_STRIKE]
        .Vvalue.V_DOUBLE;
  }
  static int run() {
    PricingMethod &met = MER1D_STDa_AP_GAP_MERTON;
    met.Init(&met, &STDa_Gap);
    res_value<double>(met, "Price") = -777;
    res_value<double>(met, "Delta") = -777;
    return met.Compute(STDa_Gap.OptionParams, MER1D_model.ModelParams, &met);
  }
  static double res(const char *label) {
    return res_value<double>(MER1D_STDa_AP_GAP_MERTON, label);
  }

  // Merton's series of Black-Scholes puts of maturity D at strike K for
  // the model as set, to 60 jumps.
  static void series_put(double K, double D, double *price, double *delta) {
    const Mer1dModelInputs m = mer1d_model_inputs(MER1D_model.ModelParams);
    const double kbar = std::exp(m.m + m.v / 2.0) - 1.0;
    const double L = m.lambda * D;
    *price = *delta = 0.0;
    for (int n = 0; n < 60; n++) {
      const double w = std::exp(-L + n * std::log(L) - std::lgamma(n + 1.0));
      const double f = std::exp(-m.lambda * kbar * D + n * (m.m + m.v / 2.0));
      double p, d;
      kova_cf_put_bs(m.S * f, K, D, m.r, m.d, std::sqrt(m.sigma * m.sigma + n * m.v / D), &p, &d);
      *price += w * p;
      *delta += w * f * d;
    }
  }
  // P(log-return - (r - d) D <= log a) as a Poisson mixture of normals.
  static double series_probability(double D, double a) {
    const Mer1dModelInputs m = mer1d_model_inputs(MER1D_model.ModelParams);
    const double kbar = std::exp(m.m + m.v / 2.0) - 1.0;
    const double L = m.lambda * D;
    double p = 0.0;
    for (int n = 0; n < 60; n++) {
      const double w = std::exp(-L + n * std::log(L) - std::lgamma(n + 1.0));
      const double mean = (-m.sigma * m.sigma / 2.0 - m.lambda * kbar) * D + n * m.m;
      const double sd = std::sqrt(m.sigma * m.sigma * D + n * m.v);
      p += w * cdf_nor((std::log(a) - mean) / sd);
    }
    return p;
  }
};

TEST_F(Mer1dStda, RegisteredForInsurance) {
  EXPECT_EQ(find_pricing(pricings_a, "MER1D_STDa"), &MER1D_STDa_pricing);
  EXPECT_EQ(find_method(MER1D_STDa_methods, "AP_GAP_MERTON"), &MER1D_STDa_AP_GAP_MERTON);
  EXPECT_EQ(MER1D_STDa_AP_GAP_MERTON.ChkOpt(&STDa_Gap, &MER1D_model), 0);
  EXPECT_NE(MER1D_STDa_AP_GAP_MERTON.ChkOpt(&STDa_iCPPI, &MER1D_model), 0);
  STDa_Gap.OptionParams[STDA_MATURITY].Vvalue.V_DOUBLE = 0.0;
  EXPECT_EQ(MER1D_STDa_ChkMix(&STDa_Gap, &MER1D_model), 1);
}

TEST_F(Mer1dStda, RefusesWhatItCannotPrice) {
  // A strike above the spot is not a gap; K = S is.
  strike() = 101.0;
  EXPECT_EQ(run(), GAP_SHOULD_BE_NEGATIVE);
  EXPECT_EQ(res("Price"), -777);
  strike() = 100.0;
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(std::isfinite(res("Price")) && res("Price") > 0.0);
  // No monitoring date.
  STDa_Gap.OptionParams[STDA_NUMBER_OF_MONITORING_DATES].Vvalue.V_INT = 0;
  EXPECT_EQ(run(), UNTREATED_CASE);
  // Without diffusion the characteristic function of a period never
  // decays: refused, not a truncated integral.
  STDa_Gap.OptionParams[STDA_NUMBER_OF_MONITORING_DATES].Vvalue.V_INT = 12;
  model("Volatility") = 0.0;
  EXPECT_EQ(run(), UNTREATED_CASE);
}

TEST_F(Mer1dStda, OnePeriodAgainstMertonSeries) {
  model("Lambda") = 0.8;
  model("Mean of Jumps") = -0.1;
  model("Variance of Jumps") = 0.04;
  model("Annual Dividend Rate") = 2.0;
  const Mer1dModelInputs m = mer1d_model_inputs(MER1D_model.ModelParams);
  const Merton_measure measure(m.m, std::sqrt(m.v), m.lambda, m.sigma, 0.1);
  ASSERT_EQ(measure.status, 0);
  struct Case {
    double D, K, a;
    long min_nodes;
  };
  // The shortest period needs a longer grid than 2048 nodes.
  for (const Case c : {Case{1.0, 90.0, 0.9, 2048}, Case{0.25, 100.0, 0.8, 2048},
                       Case{1.0 / 252, 95.0, 0.97, 4096}}) {
    SCOPED_TRACE(c.D);
    GapPeriod p;
    ASSERT_EQ(gap_period(measure, m.S, c.K, c.D, m.r, m.d, c.a, &p), 0);
    double put, delta;
    series_put(c.K, c.D, &put, &delta);
    EXPECT_NEAR(p.put, put, 1e-6);
    EXPECT_NEAR(p.put_delta, delta, 1e-6);
    EXPECT_NEAR(p.probability, series_probability(c.D, c.a), 1e-7);
    EXPECT_GE(p.nodes, c.min_nodes);
  }
}

TEST_F(Mer1dStda, PriceSumsDiscountedPutsOverSurvivedPeriods) {
  model("Lambda") = 1.0;
  model("Mean of Jumps") = -0.2;
  model("Variance of Jumps") = 0.01;
  strike() = 95.0;
  STDa_Gap.OptionParams[STDA_MATURITY].Vvalue.V_DOUBLE = 2.0;
  STDa_Gap.OptionParams[STDA_ALPHA].Vvalue.V_DOUBLE = 0.85;
  const Mer1dModelInputs m = mer1d_model_inputs(MER1D_model.ModelParams);
  for (long n : {1L, 8L}) {
    SCOPED_TRACE(n);
    STDa_Gap.OptionParams[STDA_NUMBER_OF_MONITORING_DATES].Vvalue.V_INT = n;
    ASSERT_EQ(run(), 0);
    const double D = 2.0 / n;
    double put, delta;
    series_put(95.0, D, &put, &delta);
    const double P = series_probability(D, 0.85);
    // Period k pays the discounted put when no gap happened before it.
    double sum = 0.0;
    for (long k = 0; k < n; k++) sum += std::pow((1.0 - P) * std::exp(-m.r * D), k);
    EXPECT_NEAR(res("Price"), std::exp(-m.r * D) * put * sum, 1e-6);
    EXPECT_NEAR(res("Delta"), std::exp(-m.r * D) * delta * sum, 1e-6);
  }
}

}  // namespace
