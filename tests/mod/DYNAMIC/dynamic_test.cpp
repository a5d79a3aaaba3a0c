// Dynamic credit model, contagion chain: the level counts, the chain's laws
// and default leg against a Runge-Kutta solve of its forward equation, the
// CDS spread and the tranche prices at the defaults against the same
// independent route, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/credit/contagion_chain.h"
#include "common/planning.h"
#include "mod/DYNAMIC/DYNAMIC_STDNDc/dynamic_stdndc.h"
#include "mod/DYNAMIC/DYNAMIC_STDc/dynamic_stdc.h"
#include "mod/DYNAMIC/dynamic.h"
#include "opt/STDNDc/STDNDc.h"
#include "opt/STDc/STDc.h"
#include "tests/catalogue_lookup.h"

namespace {

using Vec = std::vector<double>;

// The law of N_t for the pure-birth chain of intensities lambda, from the
// forward equation p' = p Q by classical Runge-Kutta with step dt, recorded
// at every multiple of dt: laws[k] is the law at k dt.
std::vector<Vec> forward_laws(const Vec &lambda, double T, int steps) {
  const int size = static_cast<int>(lambda.size());
  const double dt = T / steps;
  auto deriv = [&](const Vec &p) {
    Vec d(size, 0.0);
    for (int k = 0; k < size; k++) {
      d[k] -= lambda[k] * p[k];
      if (k > 0) d[k] += lambda[k - 1] * p[k - 1];
    }
    return d;
  };
  Vec p(size, 0.0);
  p[0] = 1.0;
  std::vector<Vec> laws{p};
  for (int s = 0; s < steps; s++) {
    const Vec k1 = deriv(p);
    Vec q(size);
    for (int k = 0; k < size; k++) q[k] = p[k] + 0.5 * dt * k1[k];
    const Vec k2 = deriv(q);
    for (int k = 0; k < size; k++) q[k] = p[k] + 0.5 * dt * k2[k];
    const Vec k3 = deriv(q);
    for (int k = 0; k < size; k++) q[k] = p[k] + dt * k3[k];
    const Vec k4 = deriv(q);
    for (int k = 0; k < size; k++) p[k] += dt / 6.0 * (k1[k] + 2 * k2[k] + 2 * k3[k] + k4[k]);
    laws.push_back(p);
  }
  return laws;
}

double dot(const Vec &a, const Vec &b) {
  double s = 0.0;
  for (size_t i = 0; i < a.size(); i++) s += a[i] * b[i];
  return s;
}

// The integral of e^{-rt} dE[x(N_t)] over [0, T] by Simpson's rule on the
// derivative p'(t) x = p Q x (steps even).
double default_leg_by_quadrature(const Vec &lambda, double r, double T, const Vec &x, int steps) {
  const std::vector<Vec> laws = forward_laws(lambda, T, steps);
  const int size = static_cast<int>(lambda.size());
  Vec qx(size, 0.0);  // Q x
  for (int k = 0; k < size; k++) qx[k] = lambda[k] * ((k + 1 < size ? x[k + 1] : 0.0) - x[k]);
  const double dt = T / steps;
  double s = 0.0;
  for (int i = 0; i <= steps; i++) {
    const double w = (i == 0 || i == steps) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
    s += w * std::exp(-r * i * dt) * dot(laws[i], qx);
  }
  return s * dt / 3.0;
}

// The tranche loss of [A, B] with k defaults out of n.
Vec tranche_loss(int n, double R, double A, double B) {
  Vec tl(n + 1);
  for (int k = 0; k <= n; k++) tl[k] = std::min(std::max(k * (1.0 - R) / n - A, 0.0), B - A);
  return tl;
}

class DynamicTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    DYNAMIC_model.init = 0;
    DYNAMIC_Init(&DYNAMIC_model);
    STDc_CreditDefaultSwap.init = 0;
    STDc_CreditDefaultSwap.Init(&STDc_CreditDefaultSwap, &DYNAMIC_model);
    STDNDc_CDO.init = 0;
    STDNDc_CDO.Init(&STDNDc_CDO, &DYNAMIC_model);
  }
  void TearDown() override {
    free_quorvel_model(&DYNAMIC_model);
    free_quorvel_option(&STDNDc_CDO);
  }
  static VAR *mod() { return DYNAMIC_model.ModelParams; }
  static int run(PricingMethod &met, Option &opt) {
    met.init = 0;
    met.Init(&met, &opt);
    return met.Compute(opt.OptionParams, mod(), &met);
  }
};

TEST(ContagionChain, LevelCountsAndIntensities) {
  const std::array<int, 5> b = contagion_level_counts(125, 0.4);
  EXPECT_EQ(b, (std::array<int, 5>{7, 13, 19, 26, 46}));
  // A recovery of 0.9 puts the last levels past the pool: clipped to n + 1.
  const std::array<int, 5> high = contagion_level_counts(10, 0.9);
  EXPECT_EQ(high, (std::array<int, 5>{4, 7, 10, 11, 11}));
  const Vec lambda = contagion_intensities(125, 0.4, kContagionIncrements);
  ASSERT_EQ(lambda.size(), 126u);
  EXPECT_DOUBLE_EQ(lambda[0], 125 * 0.0033);
  EXPECT_DOUBLE_EQ(lambda[1], 124 * (0.0033 + 0.00164));
  // The seventh default (b_1 = 7) brings the increment c_2.
  EXPECT_NEAR(lambda[7], 118 * (0.0033 + 6 * 0.00164 + 0.00845), 1e-12);
  EXPECT_EQ(lambda[125], 0.0);  // all names defaulted: absorbing
}

// The matrix formula of the default leg against a quadrature of
// e^{-rt} dE[x(N_t)] with the law from the forward equation (n = 5).
TEST(ContagionChain, DefaultLegAndLawsAgainstForwardEquation) {
  const int n = 5;
  const double R = 0.4, r = 0.04, T = 5.0;
  const Vec lambda = contagion_intensities(n, R, {0.05, 0.1, 0.3, 0.2, 0.4, 0.5, 0.6});
  std::vector<Vec> payoffs = {tranche_loss(n, R, 0.0, 1.0), tranche_loss(n, R, 0.1, 0.3)};
  Vec legs;
  ASSERT_EQ(contagion_default_legs(lambda, r, T, payoffs, &legs), 0);
  for (size_t p = 0; p < payoffs.size(); p++)
    EXPECT_NEAR(legs[p], default_leg_by_quadrature(lambda, r, T, payoffs[p], 2000), 1e-9) << p;
  // r = 0: the leg is the expected payoff at T.
  ASSERT_EQ(contagion_default_legs(lambda, 0.0, T, payoffs, &legs), 0);
  std::vector<std::vector<double>> laws;
  ASSERT_EQ(contagion_laws(lambda, {T}, &laws), 0);
  EXPECT_NEAR(legs[0], dot(laws[0], payoffs[0]), 1e-12);
  const std::vector<Vec> ref = forward_laws(lambda, T, 2000);
  for (int k = 0; k <= n; k++) EXPECT_NEAR(laws[0][k], ref.back()[k], 1e-10) << k;
}

// The CDS spread against the legs rebuilt from the forward equation, on a
// pool of 60 names (125, the default, gives 41.711284 bp both ways, to 1e-6
// relative; it takes seconds in the sanitized build).
TEST_F(DynamicTest, CdsSpreadAgainstForwardEquation) {
  mod()[DYNAMIC_COMPANIES].Vvalue.V_INT = 60;
  ASSERT_EQ(run(DYNAMIC_STDc_Herbertsson, STDc_CreditDefaultSwap), 0);
  const double spread = res_value<double>(DYNAMIC_STDc_Herbertsson, "Price");
  const int n = 60, d = 20;
  const double R = 0.4, r = 0.04, T = 5.0;
  const Vec lambda = contagion_intensities(n, R, kContagionIncrements);
  Vec loss(n + 1);
  for (int k = 0; k <= n; k++) loss[k] = k * (1.0 - R) / n;
  const std::vector<Vec> laws = forward_laws(lambda, T, 2000);
  double pl = 0.0;
  for (int i = 1; i <= d; i++)
    pl += T / d * std::exp(-r * i * T / d) * (1.0 - dot(laws[i * 100], loss) / (1.0 - R));
  const double ref = 10000.0 * default_leg_by_quadrature(lambda, r, T, loss, 2000) / pl;
  EXPECT_NEAR(spread, ref, 1e-6 * ref);
  // Rerun with another rate: the result follows the model's parameters.
  mod()[DYNAMIC_INTEREST].Vvalue.V_DOUBLE = 0.0;
  ASSERT_EQ(run(DYNAMIC_STDc_Herbertsson, STDc_CreditDefaultSwap), 0);
  EXPECT_NE(res_value<double>(DYNAMIC_STDc_Herbertsson, "Price"), spread);
  EXPECT_TRUE(std::isfinite(res_value<double>(DYNAMIC_STDc_Herbertsson, "Price")));
}

// The chain values the swap with the model's recovery, that of every name:
// a swap recovery of 0.5 beside the model's 0.4 was priced as 0.4 without a
// word. It is refused with both values; with both at 0.5 the spread is
// that of the model's 0.5.
TEST_F(DynamicTest, SwapRecoveryMustBeTheModels) {
  mod()[DYNAMIC_COMPANIES].Vvalue.V_INT = 30;
  ASSERT_EQ(run(DYNAMIC_STDc_Herbertsson, STDc_CreditDefaultSwap), 0);
  const double at04 = res_value<double>(DYNAMIC_STDc_Herbertsson, "Price");
  STDc_CreditDefaultSwap.OptionParams[STDC_RECOVERY].Vvalue.V_DOUBLE = 0.5;
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(DYNAMIC_STDc_Herbertsson, STDc_CreditDefaultSwap), COMPUTATION_FAILED);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("the swap's Recovery 0.5 is not the model's Recovery 0.4"), std::string::npos)
      << out;
  mod()[DYNAMIC_RECOVERY].Vvalue.V_DOUBLE = 0.5;
  ASSERT_EQ(run(DYNAMIC_STDc_Herbertsson, STDc_CreditDefaultSwap), 0);
  const double at05 = res_value<double>(DYNAMIC_STDc_Herbertsson, "Price");
  EXPECT_TRUE(std::isfinite(at05));
  EXPECT_NE(at05, at04);
  KovaVect c = kova_vect_wrap_array(kContagionIncrements.data(), 7);
  EXPECT_DOUBLE_EQ(at05, price_cds(20, 30, &c, 5.0, 0.04, 0.5));
}

// A step of the chain whose integrated rates reach 1e8 keeps a law that
// sums to 1 within 1e-8; beyond the rates it resolves (the scaling and
// squaring of the step's exponential loses the small rates against the
// large) a step is refused with a message, as is a rate that is not a
// number.
TEST(ContagionChain, StepRatesBeyondWhatTheChainResolvesAreRefused) {
  const int n = 125;
  auto rates_up_to = [&](double top) {
    Vec rates(n);
    for (int i = 0; i < n; i++)
      rates[i] = std::min(top, 0.01 * (n - i) + top * std::pow(i / (n - 1.0), 3));
    return rates;
  };
  Vec law(n + 1, 0.0);
  law[0] = 1.0;
  for (int s = 0; s < 20; s++)
    ASSERT_EQ(birth_chain_step(rates_up_to(kBirthChainMaxRate), &law), 0);
  double sum = 0.0;
  for (double p : law) {
    EXPECT_GE(p, 0.0);
    sum += p;
  }
  EXPECT_NEAR(sum, 1.0, 1e-8);
  for (double bad : {1e12, std::nan("")}) {
    Vec rates = rates_up_to(1.0);
    rates[n / 2] = bad;
    testing::internal::CaptureStdout();
    EXPECT_EQ(birth_chain_step(rates, &law), COMPUTATION_FAILED) << bad;
    EXPECT_NE(
        testing::internal::GetCapturedStdout().find("Default chain: an integrated default rate"),
        std::string::npos);
  }
}

// The tranche prices of the default option against the forward equation,
// on a pool of 60 names: the equity tranche [0, 0.03] as an upfront with
// 500 bp running, the others as running spreads; [0, 0.031] is quoted as a
// running spread.
TEST_F(DynamicTest, TranchePricesAgainstForwardEquation) {
  mod()[DYNAMIC_COMPANIES].Vvalue.V_INT = 60;
  KovaVect *points = STDNDc_CDO.OptionParams[STDNDC_TRANCHES].Vvalue.V_VECT;
  ASSERT_EQ(run(DYNAMIC_STDNDc_Herbertsson, STDNDc_CDO), 0);
  const KovaVect *prices = res_value<KovaVect *>(DYNAMIC_STDNDc_Herbertsson, "Price(bp)");
  ASSERT_EQ(prices->size, 4);
  const int n = 60, d = 20;
  const double R = 0.4, r = 0.04, T = 5.0;
  const Vec lambda = contagion_intensities(n, R, kContagionIncrements);
  const std::vector<Vec> laws = forward_laws(lambda, T, 2000);
  auto reference = [&](double A, double B, bool upfront) {
    const Vec tl = tranche_loss(n, R, A, B);
    const double dl = default_leg_by_quadrature(lambda, r, T, tl, 2000);
    double pl = 0.0, accrued = 0.0, annuity = 0.0;
    for (int i = 1; i <= d; i++) {
      const double disc = T / d * std::exp(-r * i * T / d), el = dot(laws[i * 100], tl);
      pl += disc * ((B - A) - el);
      accrued += 0.05 * disc * el;
      annuity += disc;
    }
    return upfront ? 10000.0 * ((dl + accrued) / (B - A) - 0.05 * annuity) : 10000.0 * dl / pl;
  };
  const double expected[4] = {reference(0.0, 0.03, true), reference(0.03, 0.06, false),
                              reference(0.06, 0.1, false), reference(0.1, 1.0, false)};
  for (int j = 0; j < 4; j++)
    EXPECT_NEAR(prices->array[j], expected[j], 1e-6 * std::fabs(expected[j])) << j;
  // Each entry's unit: the first an upfront, the others running spreads.
  const KovaVect *quotes = res_of(DYNAMIC_STDNDc_Herbertsson,
                                  "Quote(1 upfront bp with 500 bp running, 0 running spread bp)")
                               .Vvalue.V_VECT;
  EXPECT_STREQ(res_of(DYNAMIC_STDNDc_Herbertsson,
                      "Quote(1 upfront bp with 500 bp running, 0 running spread bp)")
                   .Vname,
               "Quote(1 upfront bp with 500 bp running, 0 running spread bp)");
  ASSERT_EQ(quotes->size, 4);
  EXPECT_EQ(std::vector<double>(quotes->array, quotes->array + 4), (Vec{1, 0, 0, 0}));
  points->array[1] = 0.031;
  ASSERT_EQ(run(DYNAMIC_STDNDc_Herbertsson, STDNDc_CDO), 0);
  prices = res_value<KovaVect *>(DYNAMIC_STDNDc_Herbertsson, "Price(bp)");
  const double running = reference(0.0, 0.031, false);
  EXPECT_NEAR(prices->array[0], running, 1e-6 * running);
  EXPECT_EQ(res_of(DYNAMIC_STDNDc_Herbertsson,
                   "Quote(1 upfront bp with 500 bp running, 0 running spread bp)")
                .Vvalue.V_VECT->array[0],
            0.0);
  // Thin tranches below 3%: upfronts, the one where 500 bp running pays
  // more than the protection is worth negative; a running spread after
  // them, smaller than the first upfront: the vector mixes the two units,
  // which the quote vector tells apart.
  const double thin[] = {0.0, 0.01, 0.02, 0.03, 1.0};
  KovaVect *five = kova_vect_create_from_ptr(5, thin);
  std::swap(STDNDc_CDO.OptionParams[STDNDC_TRANCHES].Vvalue.V_VECT, five);
  ASSERT_EQ(run(DYNAMIC_STDNDc_Herbertsson, STDNDc_CDO), 0);
  prices = res_value<KovaVect *>(DYNAMIC_STDNDc_Herbertsson, "Price(bp)");
  quotes = res_of(DYNAMIC_STDNDc_Herbertsson,
                  "Quote(1 upfront bp with 500 bp running, 0 running spread bp)")
               .Vvalue.V_VECT;
  EXPECT_EQ(std::vector<double>(quotes->array, quotes->array + 4), (Vec{1, 1, 1, 0}));
  for (int j = 0; j < 4; j++) {
    const double want = reference(thin[j], thin[j + 1], quotes->array[j] == 1.0);
    EXPECT_NEAR(prices->array[j], want, 1e-6 * std::fabs(want)) << j;
  }
  EXPECT_LT(prices->array[2], 0.0);
  std::swap(STDNDc_CDO.OptionParams[STDNDC_TRANCHES].Vvalue.V_VECT, five);
  kova_vect_free(&five);
  points = STDNDc_CDO.OptionParams[STDNDC_TRANCHES].Vvalue.V_VECT;
  // Five points, four tranches; two points, one.
  const double ends[] = {0.0, 1.0};
  KovaVect *two = kova_vect_create_from_ptr(2, ends);
  std::swap(STDNDc_CDO.OptionParams[STDNDC_TRANCHES].Vvalue.V_VECT, two);
  EXPECT_EQ(run(DYNAMIC_STDNDc_Herbertsson, STDNDc_CDO), 0);
  EXPECT_EQ(res_value<KovaVect *>(DYNAMIC_STDNDc_Herbertsson, "Price(bp)")->size, 1);
  std::swap(STDNDc_CDO.OptionParams[STDNDC_TRANCHES].Vvalue.V_VECT, two);
  kova_vect_free(&two);
}

TEST_F(DynamicTest, OptionChecks) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(CHK_OPT_DYNAMIC_STDNDc_Herbertsson(&STDNDc_CDO, &DYNAMIC_model), 0);
  EXPECT_EQ(CHK_OPT_DYNAMIC_STDNDc_Herbertsson(&STDNDc_CDO_HEDGING, &DYNAMIC_model), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  STDNDc_CDO.OptionParams[STDNDC_NOMINALS].Vvalue.V_INT = STDNDC_NON_HOMOGENEOUS;
  testing::internal::CaptureStdout();
  EXPECT_EQ(CHK_OPT_DYNAMIC_STDNDc_Herbertsson(&STDNDc_CDO, &DYNAMIC_model), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Only homogeneous nominals are accepted\n");
  STDNDc_CDO.OptionParams[STDNDC_NOMINALS].Vvalue.V_INT = STDNDC_HOMOGENEOUS;
  EXPECT_EQ(CHK_OPT_DYNAMIC_STDc_Herbertsson(&STDc_CreditDefaultSwap, &DYNAMIC_model), 0);
  EXPECT_EQ(DYNAMIC_STDc_pricing.ChkMix(&STDc_CreditDefaultSwap, &DYNAMIC_model), 0);
  // The help documents of the two methods.
  for (PricingMethod *met : {&DYNAMIC_STDc_Herbertsson, &DYNAMIC_STDNDc_Herbertsson}) {
    met->init = 0;
    met->Init(met, met == &DYNAMIC_STDc_Herbertsson ? &STDc_CreditDefaultSwap : &STDNDc_CDO);
  }
  EXPECT_STREQ(DYNAMIC_STDc_Herbertsson.HelpDocName, "herbertsson_cds");
  EXPECT_STREQ(DYNAMIC_STDNDc_Herbertsson.HelpDocName, "Herbertsson_cdo");
}

// Refusals: no premium date (both methods), tranches that do not increase,
// a recovery of 1 (the model's own check), a pool larger than the chain
// takes, a pool whose matrices exceed the memory budget.
TEST_F(DynamicTest, Refusals) {
  STDc_CreditDefaultSwap.OptionParams[STDC_MATURITY].Vvalue.V_DOUBLE = 0.2;
  EXPECT_EQ(run(DYNAMIC_STDc_Herbertsson, STDc_CreditDefaultSwap), COMPUTATION_FAILED);
  STDc_CreditDefaultSwap.OptionParams[STDC_MATURITY].Vvalue.V_DOUBLE = 5.0;
  STDNDc_CDO.OptionParams[STDNDC_COUPONS].Vvalue.V_INT = 0;
  EXPECT_EQ(run(DYNAMIC_STDNDc_Herbertsson, STDNDc_CDO), COMPUTATION_FAILED);
  STDNDc_CDO.OptionParams[STDNDC_COUPONS].Vvalue.V_INT = 4;
  KovaVect *points = STDNDc_CDO.OptionParams[STDNDC_TRANCHES].Vvalue.V_VECT;
  points->array[2] = 0.03;
  EXPECT_EQ(run(DYNAMIC_STDNDc_Herbertsson, STDNDc_CDO), COMPUTATION_FAILED);
  points->array[2] = 0.06;
  Planning p{};
  mod()[DYNAMIC_RECOVERY].Vvalue.V_DOUBLE = 1.0;
  EXPECT_NE(DYNAMIC_model.Check(-1, &p, &DYNAMIC_model), 0);
  mod()[DYNAMIC_RECOVERY].Vvalue.V_DOUBLE = 0.4;
  EXPECT_EQ(DYNAMIC_model.Check(-1, &p, &DYNAMIC_model), 0);
  mod()[DYNAMIC_COMPANIES].Vvalue.V_INT = kContagionMaxNames + 1;
  EXPECT_EQ(run(DYNAMIC_STDc_Herbertsson, STDc_CreditDefaultSwap), COMPUTATION_FAILED);
  // The chain's matrices (126 x 126, ten of them) over a 1 MiB budget.
  mod()[DYNAMIC_COMPANIES].Vvalue.V_INT = 125;
  setenv("QUORVEL_MEMORY_BUDGET", "1M", 1);
  EXPECT_EQ(run(DYNAMIC_STDNDc_Herbertsson, STDNDc_CDO), MEMORY_ALLOCATION_FAILURE);
  unsetenv("QUORVEL_MEMORY_BUDGET");
}

}  // namespace
