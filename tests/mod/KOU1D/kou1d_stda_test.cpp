// Kou insurance pricing: the gap risk (its refusal of a strike above the
// spot, the gap probability against the series, the small-rate closed form
// against the Fourier branch, the delta against a difference of prices) and
// the CPPI scenario (no rebalancing, a self-financing mean, fresh draws in
// every period).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/math/kou_laplace/kou_series.h"
#include "kova/kova_rand.h"
#include "mod/KOU1D/KOU1D_STDa/kou1d_stda.h"
#include "mod/KOU1D/kou1d.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

extern Pricing *pricings_a[];

namespace {

// Kou model inputs for the CPPI scenario (the current date unused).
Kou1dModelInputs kou(double S, double r, double d, double sigma, double lambda, double eta1,
                     double eta2, double p) {
  return Kou1dModelInputs{S, r, d, sigma, lambda, eta1, eta2, p, 0.0};
}

class Kou1dStda : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(KOU1D_model, {&STDa_Gap, &STDa_iCPPI});
  }
  static double &model(const char *label) { return par_value<double>(KOU1D_model, label); }
  static double &strike() {
    return STDa_Gap.OptionParams[STDA_PAYOFF]
        .Vvalue.V_NUMFUNC_1->Par[STDA_PAYOFF_STRIKE]
        .Vvalue.V_DOUBLE;
  }
  static int run(PricingMethod &met, Option *opt) {
    met.Init(&met, opt);
    mark_results(met);
    return met.Compute(opt->OptionParams, KOU1D_model.ModelParams, &met);
  }
  static double res(PricingMethod &met, const char *label) { return res_value<double>(met, label); }
};

TEST_F(Kou1dStda, RegisteredForInsuranceWithItsChecks) {
  EXPECT_EQ(find_pricing(pricings_a, "KOU1D_STDa"), &KOU1D_STDa_pricing);
  EXPECT_NE(find_method(KOU1D_STDa_methods, "AP_GAP_KOU"), nullptr);
  EXPECT_NE(find_method(KOU1D_STDa_methods, "MC_iCPPI_KOU"), nullptr);

  EXPECT_EQ(KOU1D_STDa_AP_GAP_KOU.ChkOpt(&STDa_Gap, &KOU1D_model), 0);
  EXPECT_EQ(KOU1D_STDa_AP_GAP_KOU.ChkOpt(&STDa_iCPPI, &KOU1D_model), 1);
  EXPECT_EQ(KOU1D_STDa_MC_Icppi_KOU.ChkOpt(&STDa_iCPPI, &KOU1D_model), 0);
  EXPECT_EQ(KOU1D_STDa_MC_Icppi_KOU.ChkOpt(&STDa_Gap, &KOU1D_model), 1);
  model("Current Date") = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(KOU1D_STDa_ChkMix(&STDa_Gap, &KOU1D_model), 1);
  testing::internal::GetCapturedStdout();
  model("Current Date") = 0.5;
  EXPECT_EQ(KOU1D_STDa_ChkMix(&STDa_Gap, &KOU1D_model), 0);
}

// A strike at the spot is priced; one cent above is refused.
TEST_F(Kou1dStda, GapStrikeAboveTheSpotIsRefused) {
  strike() = 100;
  ASSERT_EQ(run(KOU1D_STDa_AP_GAP_KOU, &STDa_Gap), 0);
  EXPECT_GT(res(KOU1D_STDa_AP_GAP_KOU, "Price"), 0.0);
  EXPECT_LT(res(KOU1D_STDa_AP_GAP_KOU, "Delta"), 0.0);
  strike() = 100.01;
  EXPECT_EQ(run(KOU1D_STDa_AP_GAP_KOU, &STDa_Gap), GAP_SHOULD_BE_NEGATIVE);
  EXPECT_STREQ(quorvel_error_text(GAP_SHOULD_BE_NEGATIVE), " GAP SHOULD BE NEGATIVE");
}

// The gap probability by the Fourier integral is the probability from the
// terminal-distribution series of the same log-return.
TEST_F(Kou1dStda, GapProbabilityMatchesTheSeries) {
  struct Case {
    double D, a, sigma, lambda, eta1, eta2, p;
  };
  const Case cases[] = {{1.0 / 252, 0.9, 0.3, 7, 50, 25, 0.6},
                        {1.0 / 52, 0.95, 0.2, 3, 20, 10, 0.3},
                        {0.25, 0.8, 0.25, 5, 30, 15, 0.0},
                        {1.0 / 12, 0.97, 0.15, 1, 10, 5, 0.5}};
  for (const Case &c : cases) {
    const double g = std::log(c.a);
    const double zeta = c.p * c.eta1 / (c.eta1 - 1) + (1 - c.p) * c.eta2 / (c.eta2 + 1) - 1;
    const long double blk[8] = {
        -c.sigma * c.sigma / 2 - c.lambda * zeta, c.sigma, c.lambda, c.p, c.eta1, c.eta2, g, c.D};
    const double series = 1.0 - static_cast<double>(psiVN(blk, 20));
    const double fourier = kou_gap_probability(c.D, g, c.sigma, c.lambda, c.eta1, c.eta2, c.p);
    EXPECT_NEAR(fourier, series, 1e-6 + 1e-4 * series) << c.D << " " << c.a;
  }
  EXPECT_EQ(kou_gap_probability(0.1, -INFINITY, 0.3, 7, 50, 25, 0.6), 0.0);
}

// Below r D = 1e-4 the price is the closed form of the jump part with delta
// 0; just above it the Fourier branch. The closed form leaves out the
// diffusion inside a period (and several jumps in one period), which adds
// about 5 % here. A volatility too small for the Fourier grid is refused.
TEST_F(Kou1dStda, SmallRateClosedFormMeetsTheFourierBranch) {
  const double S = 100, K = 90, T = 1, a = 0.9;
  const long n = 252;
  double below = 0, dbelow = 0, above = 0, dabove = 0;
  const double r0 = 1e-4 * n / T;
  ASSERT_EQ(kou_gap(kou(S, 0.999 * r0, 0, 0.2, 7, 50, 25, 0.6), K, T, n, a, &below, &dbelow), 0);
  ASSERT_EQ(kou_gap(kou(S, 1.001 * r0, 0, 0.2, 7, 50, 25, 0.6), K, T, n, a, &above, &dabove), 0);
  EXPECT_EQ(dbelow, 0.0);
  EXPECT_NEAR(below, above, 0.08 * above);
  EXPECT_LT(below, above);
  EXPECT_LT(dabove, 0.0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(kou_gap(kou(S, 1.001 * r0, 0, 0.02, 7, 50, 25, 0.6), K, T, n, a, &above, &dabove),
            UNTREATED_CASE);
  testing::internal::GetCapturedStdout();
  // A zero rate takes the closed form.
  double price = 0, delta = 1;
  ASSERT_EQ(kou_gap(kou(S, 0.0, 0, 0.3, 7, 50, 25, 0.6), K, T, n, a, &price, &delta), 0);
  EXPECT_EQ(delta, 0.0);
  EXPECT_GT(price, 0.0);
}

// The delta of the Fourier branch is the slope of its price.
TEST_F(Kou1dStda, GapDeltaIsTheSlopeOfThePrice) {
  for (double S : {100.0, 105.0}) {
    double p0 = 0, d0 = 0, pu = 0, pd = 0, dd = 0;
    const double h = 0.01;
    ASSERT_EQ(kou_gap(kou(S, 0.05, 0.01, 0.3, 7, 50, 25, 0.6), 90, 1, 52, 0.9, &p0, &d0), 0);
    ASSERT_EQ(kou_gap(kou(S + h, 0.05, 0.01, 0.3, 7, 50, 25, 0.6), 90, 1, 52, 0.9, &pu, &dd), 0);
    ASSERT_EQ(kou_gap(kou(S - h, 0.05, 0.01, 0.3, 7, 50, 25, 0.6), 90, 1, 52, 0.9, &pd, &dd), 0);
    EXPECT_NEAR(d0, (pu - pd) / (2 * h), 1e-4 * std::fabs(d0) + 1e-7) << S;
  }
}

// Without monitoring dates nothing is rebalanced: the premium. The
// strategy is self-financing, so its mean final value is the premium grown
// at the riskless rate.
TEST_F(Kou1dStda, CppiScenario) {
  double result = 0;
  EXPECT_EQ(CPPI(0, 0, 100, &result, kou(100, 0.05, 0, 0.3, 7, 50, 25, 0.6), {90, 100, 1, 2}),
            100.0);
  EXPECT_EQ(result, 100.0);
  ASSERT_EQ(kova_rand_init(0, 1, 1), 0);
  const int N = 4000;
  const double r = 0.05, T = 1;
  double sum = 0, sum2 = 0;
  for (int i = 0; i < N; i++) {
    const double v =
        cppi_scenario(12, 0, 5, kou(100, r, 0.01, 0.25, 4, 30, 15, 0.4), {90, 100, T, 3});
    sum += v;
    sum2 += v * v;
  }
  const double mean = sum / N, se = std::sqrt((sum2 / N - mean * mean) / (N - 1));
  EXPECT_NEAR(mean, 100 * std::exp(r * T), 3 * se);
  // The same run twice is the same scenario.
  const double a = CPPI(12, 0, 5, &result, kou(100, r, 0, 0.25, 4, 30, 15, 0.4), {90, 100, T, 3});
  EXPECT_EQ(CPPI(12, 0, 5, &result, kou(100, r, 0, 0.25, 4, 30, 15, 0.4), {90, 100, T, 3}), a);
}

// Each period draws fresh numbers: with multiplier 1 the cushion follows
// the asset, and two periods are not the first period twice.
TEST_F(Kou1dStda, CppiPeriodsDrawDifferentNumbers) {
  double result = 0;
  const double r = 0.05, G = 90, P = 100;
  const double one = CPPI(1, 0, 5, &result, kou(100, r, 0, 0.25, 4, 30, 15, 0.4), {G, P, 0.5, 1});
  const double two = CPPI(2, 0, 5, &result, kou(100, r, 0, 0.25, 4, 30, 15, 0.4), {G, P, 1.0, 1});
  const double g1 = (one - G) / (P - G * std::exp(-r * 0.5));
  const double g2 = (two - G) / (P - G * std::exp(-r * 1.0));
  EXPECT_GT(std::fabs(g2 - g1 * g1), 1e-3);
  // The iCPPI option at its defaults gives a finite scenario.
  KOU1D_STDa_MC_Icppi_KOU.Init(&KOU1D_STDa_MC_Icppi_KOU, &STDa_iCPPI);
  ASSERT_EQ(KOU1D_STDa_MC_Icppi_KOU.Compute(STDa_iCPPI.OptionParams, KOU1D_model.ModelParams,
                                            &KOU1D_STDa_MC_Icppi_KOU),
            0);
  EXPECT_GT(res(KOU1D_STDa_MC_Icppi_KOU, "Scenario Icppi"), 0.0);
}

}  // namespace
