// Two-asset lattices and American Monte Carlo methods: trees against the
// closed forms and each other, reductions of the trees to simpler ones,
// the Monte Carlo methods against an American tree at small sizes, the
// cumulants of the maximum of two normals, and refused inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/error_msg.h"
#include "common/math/mc_regression/max_normals.h"
#include "kova/kova_bs.h"
#include "kova/kova_vector.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"
#include "mod/BS2D/bs2d.h"
#include "opt/STD2D/STD2D.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

// Market of one test case (rates and dividends in annual percent, as the
// model holds them).
struct Market {
  double S1, sigma1, D1, S2, sigma2, D2, rho, R;
};
const Market kDefaults{100, 0.2, 0, 100, 0.2, 0, 0, 5};
// Unequal spots, volatilities and dividends, correlated.
const Market kSkewed{110, 0.3, 2, 90, 0.15, 4, 0.5, 4};
// Dividends high enough for early exercise of the call on the maximum.
const Market kDividends{100, 0.2, 10, 100, 0.2, 10, 0, 5};

struct Priced {
  int status;
  double price, delta1, delta2;
};

class Bs2dAmericanTest : public testing::Test {
 public:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS2D_model, {STD2D_family});
  }
  static double &par(const char *label) { return model_par<double>(BS2D_model, label); }
  static void set(const Market &m) {
    par("Spot 1") = m.S1;
    par("Volatility 1") = m.sigma1;
    par("Annual Dividend Rate 1") = m.D1;
    par("Spot 2") = m.S2;
    par("Volatility 2") = m.sigma2;
    par("Annual Dividend Rate 2") = m.D2;
    par("Correlation") = m.rho;
    par("Annual Interest Rate") = m.R;
  }
  // Resets the method to its defaults.
  static void fresh(PricingMethod &met, Option *opt) {
    met.init = 0;
    met.Init(&met, opt);
  }
  // Runs with the method's parameters as they are.
  static Priced rerun(PricingMethod &met, Option *opt) {
    mark_results(met);
    testing::internal::CaptureStdout();
    const int status = met.Compute(opt->OptionParams, BS2D_model.ModelParams, &met);
    testing::internal::GetCapturedStdout();
    return {status, res_value<double>(met, "Price"), res_value<double>(met, "Delta1"),
            res_value<double>(met, "Delta2")};
  }
  static Priced tree(PricingMethod &met, Option *opt, int steps, double lambda = 1.22) {
    fresh(met, opt);
    par_value<int>(met, "StepNumber") = steps;
    if (&met == &BS2D_STD2D_TR_KamradRitchken) par_value<double>(met, "Lambda") = lambda;
    return rerun(met, opt);
  }
  static Priced closed_form(Option *opt) {
    PricingMethod &cf =
        opt == &STD2D_CallMaximumEuro ? BS2D_STD2D_CF_CallMax : BS2D_STD2D_CF_PutMin;
    fresh(cf, opt);
    return rerun(cf, opt);
  }
};

PricingMethod *const kTrees[] = {&BS2D_STD2D_TR_BoyleEvnineGibbs, &BS2D_STD2D_TR_KamradRitchken,
                                 &BS2D_STD2D_TR_ProductTR};

// ---- lattices ----------------------------------------------------------------

// At 100 steps every tree prices the European options within 0.5 % of the
// closed forms, and its deltas (from the first level) are close to theirs.
TEST_F(Bs2dAmericanTest, TreesAgreeWithTheClosedForms) {
  for (const Market &m : {kDefaults, kSkewed}) {
    set(m);
    for (Option *opt : {&STD2D_CallMaximumEuro, &STD2D_PutMinimumEuro}) {
      const Priced cf = closed_form(opt);
      ASSERT_EQ(cf.status, 0);
      for (PricingMethod *t : kTrees) {
        const Priced r = tree(*t, opt, 100);
        ASSERT_EQ(r.status, 0) << t->Name;
        EXPECT_NEAR(r.price, cf.price, 5e-3 * cf.price)
            << t->Name << " " << opt->Name << " " << m.S1;
        EXPECT_NEAR(r.delta1, cf.delta1, 0.01) << t->Name << " " << opt->Name << " " << m.S1;
        EXPECT_NEAR(r.delta2, cf.delta2, 0.01) << t->Name << " " << opt->Name << " " << m.S1;
      }
    }
  }
}

// The error against the closed form shrinks as the steps grow.
TEST_F(Bs2dAmericanTest, TreesConvergeAsTheStepsGrow) {
  set(kSkewed);
  Option *opt = &STD2D_CallMaximumEuro;
  const double exact = closed_form(opt).price;
  for (PricingMethod *t : kTrees) {
    const double coarse = std::fabs(tree(*t, opt, 25).price - exact);
    const double fine = std::fabs(tree(*t, opt, 200).price - exact);
    EXPECT_LT(fine, 0.5 * coarse) << t->Name;
    EXPECT_LT(fine, 0.03) << t->Name;
  }
}

// With lambda = 1 the middle branch of the five-branch tree has no weight
// and its four others are those of the four-branch tree: the same prices.
TEST_F(Bs2dAmericanTest, FiveBranchTreeWithLambdaOneIsTheFourBranchTree) {
  set(kSkewed);
  for (Option *opt : {&STD2D_CallMaximumEuro, &STD2D_PutMinimumAmer, &STD2D_CallMaximumAmer}) {
    const Priced kr = tree(BS2D_STD2D_TR_KamradRitchken, opt, 40, 1.0);
    const Priced beg = tree(BS2D_STD2D_TR_BoyleEvnineGibbs, opt, 40);
    ASSERT_EQ(kr.status, 0);
    EXPECT_NEAR(kr.price, beg.price, 1e-10) << opt->Name;
    EXPECT_NEAR(kr.delta1, beg.delta1, 1e-10) << opt->Name;
    EXPECT_NEAR(kr.delta2, beg.delta2, 1e-10) << opt->Name;
  }
}

// American prices: the trees agree with each other; without dividends the
// call on the maximum is never exercised early (American = European), with
// them it is worth more; the put on the minimum is worth more than its
// European twin and at least its payoff.
TEST_F(Bs2dAmericanTest, AmericanTreesAgreeAndBoundTheEuropeanPrices) {
  set(kDefaults);
  const double call_eu = closed_form(&STD2D_CallMaximumEuro).price;
  for (PricingMethod *t : kTrees)
    EXPECT_NEAR(tree(*t, &STD2D_CallMaximumAmer, 100).price, call_eu, 5e-3 * call_eu) << t->Name;
  for (const Market &m : {kDefaults, kDividends}) {
    set(m);
    for (Option *opt : {&STD2D_PutMinimumAmer, &STD2D_CallMaximumAmer}) {
      const double ref = tree(BS2D_STD2D_TR_BoyleEvnineGibbs, opt, 150).price;
      for (PricingMethod *t : kTrees)
        EXPECT_NEAR(tree(*t, opt, 150).price, ref, 5e-3 * ref) << t->Name << " " << opt->Name;
    }
  }
  set(kDefaults);
  const double put_eu = closed_form(&STD2D_PutMinimumEuro).price;
  EXPECT_GT(tree(BS2D_STD2D_TR_ProductTR, &STD2D_PutMinimumAmer, 100).price, put_eu + 0.2);
  set(kDividends);
  const double call_div = closed_form(&STD2D_CallMaximumEuro).price;
  EXPECT_GT(tree(BS2D_STD2D_TR_BoyleEvnineGibbs, &STD2D_CallMaximumAmer, 100).price,
            call_div + 0.5);
  // Deep in the money the American put is its payoff.
  set({30, 0.2, 0, 35, 0.2, 0, 0.3, 5});
  for (PricingMethod *t : kTrees)
    EXPECT_NEAR(tree(*t, &STD2D_PutMinimumAmer, 50).price, 70.0, 1e-12) << t->Name;
}

// Perfectly correlated assets of equal volatility and spot: the product
// tree never moves them apart, and the call on the maximum is the one-asset
// call, which the tree's binomial marginal prices.
TEST_F(Bs2dAmericanTest, ProductTreeWithPerfectCorrelationIsOneBinomialTree) {
  set({100, 0.25, 0, 100, 0.25, 0, 1.0, 5});
  double call, delta;
  kova_cf_call_bs(100, 100, 1.0, std::log(1.05), 0.0, 0.25, &call, &delta);
  const Priced r = tree(BS2D_STD2D_TR_ProductTR, &STD2D_CallMaximumEuro, 200);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.price, call, 5e-3 * call);
  EXPECT_NEAR(r.delta1 + r.delta2, delta, 0.01);
}

// The smallest step count taken, 5, runs and prices the European call on
// the maximum within 5% of the closed form (at the defaults and on the
// skewed market); 4 steps are refused with the range. Branch probabilities
// that turn negative (perfect negative correlation with a drift) are
// refused, and so are volatilities the trees cannot divide by.
TEST_F(Bs2dAmericanTest, TreeEdgeCases) {
  for (const Market &m : {kDefaults, kSkewed}) {
    set(m);
    const double cf = closed_form(&STD2D_CallMaximumEuro).price;
    for (PricingMethod *t : kTrees) {
      const Priced r = tree(*t, &STD2D_PutMinimumAmer, 5);
      EXPECT_EQ(r.status, 0) << t->Name;
      EXPECT_TRUE(std::isfinite(r.price) && r.price > 0) << t->Name;
      EXPECT_NEAR(tree(*t, &STD2D_CallMaximumEuro, 5).price, cf, 0.05 * cf) << t->Name;
      EXPECT_EQ(tree(*t, &STD2D_PutMinimumAmer, 4).status, COMPUTATION_FAILED) << t->Name;
    }
  }
  set({100, 0.2, 0, 100, 0.2, 0, -1.0, 5});
  EXPECT_EQ(tree(BS2D_STD2D_TR_BoyleEvnineGibbs, &STD2D_CallMaximumEuro, 50).status,
            NEGATIVE_PROBABILITY);
  EXPECT_EQ(tree(BS2D_STD2D_TR_KamradRitchken, &STD2D_CallMaximumEuro, 50).status,
            NEGATIVE_PROBABILITY);
  EXPECT_EQ(tree(BS2D_STD2D_TR_ProductTR, &STD2D_CallMaximumEuro, 50).status, 0);
  set({100, 0.0, 0, 100, 0.2, 0, 0, 5});
  EXPECT_EQ(tree(BS2D_STD2D_TR_BoyleEvnineGibbs, &STD2D_CallMaximumEuro, 50).status,
            COMPUTATION_FAILED);
}

// The tree on the Brownian factors (not offered in the menus) prices the
// European options too, without deltas.
TEST_F(Bs2dAmericanTest, BrownianFactorTreeAgreesWithTheClosedForms) {
  set(kSkewed);
  for (Option *opt : {&STD2D_CallMaximumEuro, &STD2D_PutMinimumEuro}) {
    const Priced cf = closed_form(opt);
    const Priced r = tree(BS2D_STD2D_TR_Euler, opt, 200);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, cf.price, 5e-3 * cf.price) << opt->Name;
    EXPECT_EQ(r.delta1, 0.0);
    EXPECT_EQ(r.delta2, 0.0);
  }
  const double amer = tree(BS2D_STD2D_TR_BoyleEvnineGibbs, &STD2D_PutMinimumAmer, 100).price;
  EXPECT_NEAR(tree(BS2D_STD2D_TR_Euler, &STD2D_PutMinimumAmer, 100).price, amer, 5e-3 * amer);
}

// ---- American Monte Carlo ------------------------------------------------------

// Positions of the Monte Carlo parameters used here.
// The label of the regression and quantization methods' exercise dates.
constexpr const char *kDates = "Number of Exercise Dates (0->Geske Johnson Formulae)";

// The run of a two-asset method: price and deltas.
Priced priced(PricingMethod &m, Option *opt) {
  mark_results(m);
  const int st = m.Compute(opt->OptionParams, BS2D_model.ModelParams, &m);
  return {st, res_value<double>(m, "Price"), res_value<double>(m, "Delta1"),
          res_value<double>(m, "Delta2")};
}

Priced longstaff_schwartz(Option *opt, long paths, int dates, int basis = 2, int dim = 9) {
  PricingMethod &m = BS2D_STD2D_MC_LongstaffSchwartz2D;
  m.init = 0;
  m.Init(&m, opt);
  par_value<long>(m, "N iterations") = paths;
  par_value<int>(m, kDates) = dates;
  par_value<int>(m, "Basis") = basis;
  par_value<int>(m, "Dimension Approximation") = dim;
  return priced(m, opt);
}

Priced quantization(Option *opt, long paths, int dates, int grid) {
  PricingMethod &m = BS2D_STD2D_MC_RandomQuantization2D;
  m.init = 0;
  m.Init(&m, opt);
  par_value<long>(m, "N iterations") = paths;
  par_value<int>(m, kDates) = dates;
  par_value<int>(m, "Tesselation Size") = grid;
  return priced(m, opt);
}

Priced stochastic_grid(Option *opt, long paths, int dates, int degree = 6) {
  PricingMethod &m = BS2D_STD2D_MC_JainOosterlee2D;
  m.init = 0;
  m.Init(&m, opt);
  par_value<long>(m, "N iterations") = paths;
  par_value<int>(m, "Number of Exercise Dates") = dates;
  par_value<int>(m, "Dimension Approximation") = degree;
  return priced(m, opt);
}

// The American tree with the deltas the Monte Carlo methods compute:
// forward differences of whole prices with the relative shift 0.1.
Priced tree_with_shifted_deltas(const Market &m, Option *opt) {
  Market up1 = m, up2 = m;
  up1.S1 *= 1.1;
  up2.S2 *= 1.1;
  Bs2dAmericanTest::set(up1);
  const double p1 = Bs2dAmericanTest::tree(BS2D_STD2D_TR_BoyleEvnineGibbs, opt, 150).price;
  Bs2dAmericanTest::set(up2);
  const double p2 = Bs2dAmericanTest::tree(BS2D_STD2D_TR_BoyleEvnineGibbs, opt, 150).price;
  Bs2dAmericanTest::set(m);
  const double p0 = Bs2dAmericanTest::tree(BS2D_STD2D_TR_BoyleEvnineGibbs, opt, 150).price;
  return {0, p0, (p1 - p0) / (0.1 * m.S1), (p2 - p0) / (0.1 * m.S2)};
}

// At its default sizes (10,000 paths, 250 grid points, 10 dates) the
// quantization method follows the grid's exercise rule along paths that pay
// their own payoff: the puts are the value of a policy on 10 dates, below
// the American tree but within 4 % of it, and no longer above it (the grid
// value of the stopping point left the put on the minimum 0.7 % above).
TEST_F(Bs2dAmericanTest, QuantizationAtItsDefaultSizes) {
  set(kDefaults);
  PricingMethod &m = BS2D_STD2D_MC_RandomQuantization2D;
  for (Option *opt : {&STD2D_PutMinimumAmer, &STD2D_PutBasketAmer_2d}) {
    const double amer = tree(BS2D_STD2D_TR_BoyleEvnineGibbs, opt, 150).price;
    fresh(m, opt);
    const Priced r = rerun(m, opt);
    ASSERT_EQ(r.status, 0) << opt->Name;
    EXPECT_LT(r.price, amer * 1.003) << opt->Name;
    EXPECT_GT(r.price, amer * 0.96) << opt->Name;
  }
}

// Without dividends the calls and the exchange option are never exercised
// early: at the quantization method's default sizes their prices are the
// European ones within 0.5 % (the grid value of the stopping point left the
// basket call 1.6 % and the call on the maximum 0.9 % below, the exchange
// option 1 % above).
TEST_F(Bs2dAmericanTest, QuantizationCallsWithoutDividendsAreEuropean) {
  set(kDefaults);
  PricingMethod &m = BS2D_STD2D_MC_RandomQuantization2D;
  const struct {
    Option *amer, *euro;
  } calls[] = {{&STD2D_CallBasketAmer_2d, &STD2D_CallBasketEuro_2d},
               {&STD2D_CallMaximumAmer, &STD2D_CallMaximumEuro},
               {&STD2D_ExchangeAmer, &STD2D_ExchangeEuro}};
  for (const auto &c : calls) {
    const Priced eu = tree(BS2D_STD2D_TR_BoyleEvnineGibbs, c.euro, 120);
    ASSERT_EQ(eu.status, 0) << c.euro->Name;
    fresh(m, c.amer);
    const Priced r = rerun(m, c.amer);
    ASSERT_EQ(r.status, 0) << c.amer->Name;
    EXPECT_NEAR(r.price, eu.price, 0.005 * eu.price) << c.amer->Name;
  }
}

// The regression method prices the American put on the minimum within 4 %
// of the American tree at small sizes (10 exercise dates lie about 1 %
// below the American price, and the estimator is biased low), the
// quantization method too on a grid fine enough for its number of dates;
// their deltas are near the tree's differences.
TEST_F(Bs2dAmericanTest, RegressionAndQuantizationAgreeWithTheAmericanTree) {
  Option *opt = &STD2D_PutMinimumAmer;
  for (const Market &m : {kDefaults, kSkewed}) {
    const Priced ref = tree_with_shifted_deltas(m, opt);
    const Priced ls = longstaff_schwartz(opt, 4000, 10);
    ASSERT_EQ(ls.status, 0);
    EXPECT_NEAR(ls.price, ref.price, 0.04 * ref.price) << m.S1;
    EXPECT_LT(ls.price, ref.price * 1.01) << m.S1;
    EXPECT_NEAR(ls.delta1, ref.delta1, 0.06) << m.S1;
    EXPECT_NEAR(ls.delta2, ref.delta2, 0.06) << m.S1;
  }
  const Priced ref = tree_with_shifted_deltas(kDefaults, opt);
  const Priced rq = quantization(opt, 4000, 10, 100);
  ASSERT_EQ(rq.status, 0);
  EXPECT_NEAR(rq.price, ref.price, 0.04 * ref.price);
  EXPECT_NEAR(rq.delta1, ref.delta1, 0.06);
  EXPECT_NEAR(rq.delta2, ref.delta2, 0.06);
}

// The regression method where its cubic basis must be evaluated at scaled
// prices (at raw prices near 100 the normal equations lie beyond double
// precision and their solver dropped directions of the fit: the put on the
// minimum fell as dates were added, 1.3 % below the tree at 30 dates, and
// below the European price elsewhere) and where a polynomial alone fits the
// continuation too loosely (with the fit on scaled prices but no European
// value among the functions, 0.84 % below the tree at 60 dates): more dates
// bring the price up, within noise, toward the American tree, never below
// the European closed form, and the reported standard error is that of the
// cash flows' mean.
TEST_F(Bs2dAmericanTest, RegressionRisesWithTheDatesTowardTheAmericanTree) {
  set({100, 0.4, 0, 100, 0.4, 0, 0, 5});
  for (Option *o : {&STD2D_PutMinimumAmer, &STD2D_PutMinimumEuro})
    o->OptionParams[STD2D_PAYOFF].Vvalue.V_NUMFUNC_2->Par[STD2D_PAYOFF_STRIKE].Vvalue.V_DOUBLE =
        120;
  Option *opt = &STD2D_PutMinimumAmer;
  const double amer = tree(BS2D_STD2D_TR_BoyleEvnineGibbs, opt, 300).price;
  const double eu = closed_form(&STD2D_PutMinimumEuro).price;
  PricingMethod &m = BS2D_STD2D_MC_LongstaffSchwartz2D;
  double previous = 0, previous_error = 0;
  for (const int dates : {10, 60}) {
    const Priced r = longstaff_schwartz(opt, 20000, dates);
    ASSERT_EQ(r.status, 0) << dates;
    const double error = res_value<double>(m, "Error Price");
    // About 0.13 at 20000 paths (the cash flows' s.d. about 19).
    EXPECT_GT(error, 0.05) << dates;
    EXPECT_LT(error, 0.15) << dates;
    EXPECT_GT(r.price, eu + 2 * error) << dates;
    EXPECT_LT(r.price, amer + 3 * error) << dates;
    if (dates > 10) {
      EXPECT_GT(r.price, previous - 2 * std::hypot(error, previous_error)) << dates;
    }
    previous = r.price;
    previous_error = error;
  }
  EXPECT_NEAR(previous, amer, 0.005 * amer) << previous_error;
}

// Where early exercise is never worth it (the calls and the exchange option
// without dividends, the put on the minimum at a rate of 0) the regression
// method exercises no path at any number of dates: its price is that of two
// dates, the European payoff of the same maturity draws, and lies within
// noise of the closed form. Its polynomial fit alone, a few tenths off deep
// in the money, exercised paths worth more alive, so that the price fell
// as dates were added (the put on the minimum at rate 0 from 25.665 at two
// dates to 25.528 at 60 dates, against the European 25.731).
TEST_F(Bs2dAmericanTest, RegressionNeverExercisesWhereWaitingIsWorthMore) {
  // The best-of with its two default strikes of 100 is the call on the
  // maximum.
  const struct {
    Market market;
    Option *amer, *euro;
    PricingMethod *cf;
  } cases[] = {{kDefaults, &STD2D_CallMaximumAmer, &STD2D_CallMaximumEuro, &BS2D_STD2D_CF_CallMax},
               {kDefaults, &STD2D_BestOfAmer, &STD2D_CallMaximumEuro, &BS2D_STD2D_CF_CallMax},
               {kDefaults, &STD2D_ExchangeAmer, &STD2D_ExchangeEuro, &BS2D_STD2D_CF_Exchange},
               {{100, 0.4, 0, 100, 0.4, 0, 0, 0},
                &STD2D_PutMinimumAmer,
                &STD2D_PutMinimumEuro,
                &BS2D_STD2D_CF_PutMin}};
  PricingMethod &m = BS2D_STD2D_MC_LongstaffSchwartz2D;
  for (const auto &c : cases) {
    set(c.market);
    fresh(*c.cf, c.euro);
    const double eu = rerun(*c.cf, c.euro).price;
    const Priced two = longstaff_schwartz(c.amer, 8000, 2);
    ASSERT_EQ(two.status, 0) << c.amer->Name;
    const double error = res_value<double>(m, "Error Price");
    EXPECT_NEAR(two.price, eu, 3 * error) << c.amer->Name;
    const Priced r = longstaff_schwartz(c.amer, 8000, 40);
    ASSERT_EQ(r.status, 0) << c.amer->Name;
    EXPECT_NEAR(r.price, two.price, 0.1 * error) << c.amer->Name;
  }
}

// With two dates there is no regression: at the money (no exercise value
// at the start) the price is the European one, deep in the money it is the
// payoff. The constant-only and the payoff bases give the same two-date
// values.
TEST_F(Bs2dAmericanTest, TwoDatesGiveTheEuropeanPriceOrThePayoff) {
  set(kDefaults);
  const double eu = closed_form(&STD2D_PutMinimumEuro).price;
  // About 0.09 standard error at 20000 paths.
  EXPECT_NEAR(longstaff_schwartz(&STD2D_PutMinimumAmer, 20000, 2).price, eu, 0.35);
  EXPECT_NEAR(quantization(&STD2D_PutMinimumAmer, 20000, 2, 50).price, eu, 0.35);
  set({60, 0.2, 0, 70, 0.2, 0, 0.3, 5});
  EXPECT_EQ(longstaff_schwartz(&STD2D_PutMinimumAmer, 2000, 2, 1, 3).price, 40.0);
  EXPECT_EQ(longstaff_schwartz(&STD2D_PutMinimumAmer, 2000, 2, 2, 12).price, 40.0);
}

// A run is reproducible with the same generator; the Geske-Johnson
// combination (0 dates) gives a price near the Bermudan ones.
TEST_F(Bs2dAmericanTest, MonteCarloRunsAreReproducible) {
  set(kSkewed);
  Option *opt = &STD2D_PutMinimumAmer;
  const Priced a = longstaff_schwartz(opt, 2000, 6), b = longstaff_schwartz(opt, 2000, 6);
  EXPECT_EQ(a.price, b.price);
  EXPECT_EQ(a.delta1, b.delta1);
  const Priced c = quantization(opt, 2000, 6, 50), d = quantization(opt, 2000, 6, 50);
  EXPECT_EQ(c.price, d.price);
  EXPECT_EQ(c.delta2, d.delta2);
  set(kDividends);
  const Priced e = stochastic_grid(&STD2D_CallMaximumAmer, 1000, 5),
               f = stochastic_grid(&STD2D_CallMaximumAmer, 1000, 5);
  EXPECT_EQ(e.price, f.price);
  EXPECT_EQ(e.delta1, f.delta1);
  set(kSkewed);
  const double ref = tree(BS2D_STD2D_TR_BoyleEvnineGibbs, opt, 150).price;
  const Priced gj = longstaff_schwartz(opt, 8000, 0);
  ASSERT_EQ(gj.status, 0);
  EXPECT_NEAR(gj.price, ref, 0.04 * ref);
  // The quantization's extrapolation amplifies the bias of a coarse grid:
  // above the European price only.
  const Priced gq = quantization(opt, 4000, 0, 100);
  ASSERT_EQ(gq.status, 0);
  EXPECT_GT(gq.price, closed_form(&STD2D_PutMinimumEuro).price);
}

// Sizes that give no time step, no grid, a grid of more paths than there
// are, or an infinite delta are refused with a message.
TEST_F(Bs2dAmericanTest, MonteCarloMethodsRefuseUnusableSizes) {
  set(kDefaults);
  Option *opt = &STD2D_PutMinimumAmer;
  testing::internal::CaptureStdout();
  EXPECT_EQ(longstaff_schwartz(opt, 100, 1).status, COMPUTATION_FAILED);
  EXPECT_EQ(longstaff_schwartz(opt, 100, -3).status, COMPUTATION_FAILED);
  EXPECT_EQ(longstaff_schwartz(opt, 100, 5, 2, 0).status, COMPUTATION_FAILED);
  EXPECT_EQ(quantization(opt, 100, 1, 10).status, COMPUTATION_FAILED);
  EXPECT_EQ(quantization(opt, 100, 5, 0).status, COMPUTATION_FAILED);
  EXPECT_EQ(quantization(opt, 100, 5, 101).status, COMPUTATION_FAILED);
  EXPECT_EQ(stochastic_grid(&STD2D_CallMaximumAmer, 100, 0).status, COMPUTATION_FAILED);
  PricingMethod &m = BS2D_STD2D_MC_LongstaffSchwartz2D;
  par_value<int>(m, kDates) = 5;
  par_value<double>(m, "Delta Increment Rel") = 0.0;
  EXPECT_EQ(m.Compute(opt->OptionParams, BS2D_model.ModelParams, &m), COMPUTATION_FAILED);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("exercise dates"), std::string::npos);
  // A grid as large as the number of paths projects nothing but runs.
  EXPECT_EQ(quantization(opt, 60, 4, 60).status, 0);
}

// The option checks: American options for the regression and quantization
// methods, the American call on the maximum only for the stochastic grid.
TEST_F(Bs2dAmericanTest, OptionChecks) {
  for (Option **o = STD2D_family; *o != nullptr; o++) {
    const bool american = (*o)->OptionParams[STD2D_EXERCISE].Vvalue.V_INT == 1;
    EXPECT_EQ(BS2D_STD2D_MC_LongstaffSchwartz2D.ChkOpt(*o, &BS2D_model) == 0, american)
        << (*o)->Name;
    EXPECT_EQ(BS2D_STD2D_MC_RandomQuantization2D.ChkOpt(*o, &BS2D_model) == 0, american)
        << (*o)->Name;
    EXPECT_EQ(BS2D_STD2D_MC_JainOosterlee2D.ChkOpt(*o, &BS2D_model) == 0,
              std::string((*o)->Name) == "CallMaximumAmer")
        << (*o)->Name;
    for (PricingMethod *t : kTrees) EXPECT_EQ(t->ChkOpt(*o, &BS2D_model), 0);
  }
}

// The basis functions of the regression: the canonical monomials, the
// payoff first in the second family, and 1 beyond the tables.
TEST_F(Bs2dAmericanTest, RegressionBases) {
  const double x[2] = {2.0, 3.0};
  const double canonical[] = {1, 2, 3, 4, 9, 6, 8, 27, 18, 12, 1, 1};
  NumFunc_2 *pay = STD2D_PutMinimumAmer.OptionParams[STD2D_PAYOFF].Vvalue.V_NUMFUNC_2;
  for (int i = 0; i < 12; i++) EXPECT_EQ(CanonicalD2(x, i, pay), canonical[i]) << i;
  EXPECT_EQ(CanonicalOpD2(x, 0, pay), 98.0);  // max(100 - min(2, 3), 0)
  for (int i = 1; i <= 11; i++) EXPECT_EQ(CanonicalOpD2(x, i, pay), canonical[i - 1]) << i;
  EXPECT_EQ(CanonicalOpD2(x, 12, pay), 1.0);
}

// ---- stochastic grid -----------------------------------------------------------

// Cumulants of the maximum of two normals: the standard case in closed
// form, agreement with the independent exact computation of the d-normal
// routine, and the degenerate case of a constant difference.
TEST(MaxOfTwoNormals, Cumulants) {
  double k[4];
  max_of_two_normals_cumulants(0, 0, 1, 1, 0, k);
  EXPECT_NEAR(k[0], 1 / std::sqrt(M_PI), 1e-14);
  EXPECT_NEAR(k[1], 1 - 1 / M_PI, 1e-14);
  struct Case {
    double m1, m2, s1, s2, rho;
  } cases[] = {{0, 0, 1, 1, 0},           {0.3, -0.2, 0.5, 1.2, 0.4},  {4.6, 4.7, 0.06, 0.05, -0.7},
               {1.0, 0.0, 0.2, 0.2, 0.9}, {-2.0, 1.0, 1.5, 0.3, -0.2}, {0.1, 0.1, 0.3, 0.31, 0.99}};
  KovaVect *out = kova_vect_create(4), *mean = kova_vect_create(2), *sd = kova_vect_create(2);
  for (const Case &c : cases) {
    mean->array[0] = c.m1;
    mean->array[1] = c.m2;
    sd->array[0] = c.s1;
    sd->array[1] = c.s2;
    JainOosterleeParams p{};
    p.rho = c.rho;
    ASSERT_EQ(moments_max(out, mean, sd, &p), 0);
    double ref[4];
    for (int i = 0; i < 4; i++) ref[i] = out->array[i];
    ASSERT_EQ(moments_max(out, mean, sd, c.rho), 0);
    const double scale = std::fmax(c.s1, c.s2);
    for (int i = 0; i < 4; i++)
      EXPECT_NEAR(out->array[i], ref[i], 1e-9 * std::pow(scale, i + 1) + 1e-12)
          << i << " " << c.m1 << " " << c.rho;
  }
  // rho = 1, equal deviations: the variable of the larger mean.
  max_of_two_normals_cumulants(0.5, 0.2, 0.3, 0.3, 1.0, k);
  EXPECT_EQ(k[0], 0.5);
  EXPECT_NEAR(k[1], 0.09, 1e-15);
  EXPECT_EQ(k[2], 0.0);
  EXPECT_EQ(k[3], 0.0);
  KovaVect *three = kova_vect_create(3);
  EXPECT_EQ(moments_max(out, three, sd, 0.0), 1);
  kova_vect_free(&three);
  kova_vect_free(&out);
  kova_vect_free(&mean);
  kova_vect_free(&sd);
}

// The American call on the maximum: without dividends (the European price)
// within 2 % of the American tree; with dividends, where early exercise
// pays, within 3 % (20 exercise dates, a low-biased estimator) and above
// the European price. The deltas are near the tree's differences.
TEST_F(Bs2dAmericanTest, StochasticGridAgreesWithTheAmericanTree) {
  Option *opt = &STD2D_CallMaximumAmer;
  struct Case {
    Market m;
    double tol;
  } cases[] = {{kDefaults, 0.02}, {kDividends, 0.03}};
  for (const Case &c : cases) {
    const Priced ref = tree_with_shifted_deltas(c.m, opt);
    const Priced jo = stochastic_grid(opt, 5000, 20);
    ASSERT_EQ(jo.status, 0);
    EXPECT_NEAR(jo.price, ref.price, c.tol * ref.price) << c.m.D1;
    EXPECT_NEAR(jo.delta1, ref.delta1, 0.05) << c.m.D1;
    EXPECT_NEAR(jo.delta2, ref.delta2, 0.05) << c.m.D1;
  }
  set(kDividends);
  EXPECT_GT(stochastic_grid(opt, 5000, 20).price, closed_form(&STD2D_CallMaximumEuro).price + 0.2);
}

}  // namespace
