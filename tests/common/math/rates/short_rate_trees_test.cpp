/*
 * Checks trinomial short-rate trees, both the one-factor tree driven by a rate function and the
 * Hull-White tree with piecewise constant volatility, against known numbers. A tree is built in a
 * fixed order: a time grid first, then the fit of the tree to a discount curve, then backward
 * iterations that roll a vector of node values from a later step to an earlier one. Bonds rolled
 * back to 0 must return the prices of the input curve, and options on bonds must approach the
 * Gaussian closed form as the steps shrink. The grid and table tests cover the lookups and
 * refusals these steps rely on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/rates/tree_hw1dg.h"
#include "common/math/rates/tree_short_rate.h"
#include "kova/kova_specfun.h"
#include "tests/common/math/rates/rates_reference.h"

namespace {

// ASSERT_EQ returns from this helper only, so a wrong size stops the comparison before it reads
// out of bounds while the calling test goes on.
void expect_dates(const KovaVect *t, const std::vector<double> &want) {
  ASSERT_EQ(t->size, static_cast<int>(want.size()));
  for (size_t k = 0; k < want.size(); k++) EXPECT_NEAR(t->array[k], want[k], 1e-14) << "date " << k;
}

// Nodes at step i run from jmin to jmax inclusive, hence the + 1. A value vector for step i must
// have exactly this size.
int width(const TreeShortRate &tr, int i) { return tr.jmax->array[i] - tr.jmin->array[i] + 1; }

// The path is static because zc.filename keeps a bare pointer into it, which must stay valid after
// the structure is returned by value. The caller releases the curve with DeleteZCMarketData.
ZCMarketData default_curve() {
  static std::string path = std::string(QUORVEL_SOURCE_DIR) + "/data/initialyield.dat";
  ZCMarketData zc;
  zc.filename = const_cast<char *>(path.c_str());
  EXPECT_EQ(ReadMarketData(&zc), 0);
  return zc;
}

// Rolls a unit bond paid at step n back to 0 on a one-factor tree.
double tree_bond(const TreeShortRate &tr, const double *params, int n, RateFunction f) {
  // v holds the values at step n and is overwritten with those of the step reached; w is work
  // space that BackwardIteration sizes itself, so it may start empty.
  KovaVect *v = kova_vect_create_from_scalar(width(tr, n), 1.0), *w = kova_vect_new();
  EXPECT_EQ(BackwardIteration(&tr, params, w, v, n, 0, f), 0);
  const double price = v->array[0];
  // After at least one step the work vector ends with the same root value as v.
  EXPECT_EQ(w->array[0], price);
  kova_vect_free(&v);
  kova_vect_free(&w);
  return price;
}

// European call at T on the bond maturing at S = T (nS / nT), on a Hull-White
// tree of nS steps.
double tree_hw_zbc(const ZCMarketData &zc, double a, double sigma, double T, double S, double K,
                   int nT, int nS) {
  TreeShortRate tr;
  EXPECT_EQ(SetTimeGrid(&tr, nS, S), 0);
  // The payoff is applied at step nT, so that date has to be T itself: with S = 5 and nS = 5 nT,
  // step nT falls on 1.
  EXPECT_NEAR(tr.t->array[nT], T, 1e-12);
  const double params[2] = {a, sigma};
  EXPECT_EQ(
      SetTreeShortRate(&tr, params, &zc, func_model_hw1d, func_model_der_hw1d, func_model_inv_hw1d),
      0);
  KovaVect *v = kova_vect_create_from_scalar(width(tr, nS), 1.0), *w = kova_vect_new();
  BackwardIteration(&tr, params, w, v, nS, nT, func_model_hw1d);
  // At this point v holds the bond P(T, S) at each node of step nT. Taking the payoff here,
  // between the two roll-backs, turns it into the option value; v->size is already the width of
  // step nT.
  for (int k = 0; k < v->size; k++) v->array[k] = std::fmax(v->array[k] - K, 0.0);
  BackwardIteration(&tr, params, w, v, nT, 0, func_model_hw1d);
  const double price = v->array[0];
  kova_vect_free(&v);
  kova_vect_free(&w);
  DeleteTreeShortRate(&tr);
  return price;
}

}  // namespace

TEST(RateTimeGrids, UniformTenorAndMovedDate) {
  TreeShortRate tr;
  ASSERT_EQ(SetTimeGrid(&tr, 4, 2.0), 0);
  EXPECT_EQ(tr.N, 4);
  // The grid holds N + 2 dates: one more step than asked follows the last date, here 2.5 after 2.
  expect_dates(tr.t, {0, 0.5, 1, 1.5, 2, 2.5});
  // Two steps per period of 0.5 give steps of 0.25, four up to T0 = 1 and four more up to 2, hence
  // N = 8.
  ASSERT_EQ(SetTimeGrid_Tenor(&tr, 2, 1.0, 2.0, 0.5), 0);  // replaces the grid
  EXPECT_EQ(tr.N, 8);
  expect_dates(tr.t, {0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2, 2.25});
  // No whole step fits before T0: one step reaches it, so that T0 and the
  // dates T0 + m period stay on the grid (the grid 0, 0.45, 0.7, ... held
  // neither 0.2 nor 0.7 = T0 + period).
  ASSERT_EQ(SetTimeGrid_Tenor(&tr, 2, 0.2, 1.2, 0.5), 0);
  EXPECT_EQ(tr.N, 5);
  expect_dates(tr.t, {0, 0.2, 0.45, 0.7, 0.95, 1.2, 1.45});
  EXPECT_EQ(DeleteTimeGrid(&tr), 1);
  EXPECT_EQ(tr.t, nullptr);

  TreeHW1dG g;
  // The uniform step is 0.5 and T0 = 0.7 lies between dates 1 and 2, so date 1 moves from 0.5 to
  // 0.7 and its index is returned. With T0 = 0.3 the index is 0 and the grid stays uniform.
  EXPECT_EQ(SetTimeGridHW1dG(&g, 4, 0.7, 2.0), 1);
  expect_dates(g.t, {0, 0.7, 1, 1.5, 2, 2.5});
  EXPECT_EQ(SetTimeGridHW1dG(&g, 4, 0.3, 2.0), 0);
  expect_dates(g.t, {0, 0.5, 1, 1.5, 2, 2.5});
  // Just below a date: that date stands for T0.
  EXPECT_EQ(SetTimeGridHW1dG(&g, 4, 1.0 - 1e-7, 2.0), 1);
  expect_dates(g.t, {0, 0.5, 1, 1.5, 2, 2.5});
  EXPECT_EQ(SetTimeGrid_TenorHW1dG(&g, 2, 1.0, 2.0, 0.5), 0);
  EXPECT_EQ(g.N, 8);
  DeleteTimegridHW1dG(&g);
}

TEST(RateTimeGrids, BadArgumentsLeaveNoGrid) {
  TreeShortRate tr;
  EXPECT_EQ(SetTimeGrid(&tr, 0, 2.0), STEP_NUMBER_TOO_SMALL);
  EXPECT_EQ(tr.t, nullptr);
  // The refusals below may print a message; capturing stdout keeps it out of the test log.
  testing::internal::CaptureStdout();
  EXPECT_EQ(SetTimeGrid(&tr, 4, 0.0), COMPUTATION_FAILED);
  EXPECT_EQ(SetTimeGrid_Tenor(&tr, 2, 1.0, 2.0, 0.0), COMPUTATION_FAILED);
  EXPECT_EQ(SetTimeGrid_Tenor(&tr, 2, 2.0, 1.0, 0.5), COMPUTATION_FAILED);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(tr.t, nullptr);
  TreeHW1dG g;
  // This function returns an index on success, so a T0 before 0 or after the last date is
  // signalled by -1 and not by an error code.
  EXPECT_EQ(SetTimeGridHW1dG(&g, 4, -0.1, 2.0), -1);
  EXPECT_EQ(SetTimeGridHW1dG(&g, 4, 5.0, 2.0), -1);
  EXPECT_EQ(g.t, nullptr);
}

TEST(RateTimeGrids, IndexTime) {
  TreeShortRate tr;
  testing::internal::CaptureStdout();
  EXPECT_EQ(IndexTime(&tr, 1.0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "FATALE ERREUR, PAS DE GRILLE DE TEMPS !");
  SetTimeGrid(&tr, 4, 2.0);
  // The result is the first date not before s: 0.5 gives 1 and 0.51 gives 2. Times before 0 give
  // 0, and times past the end give the extra last date, index N + 1 = 5.
  const struct {
    double s;
    int k;
  } cases[] = {{-1, 0}, {0, 0}, {0.2, 1}, {0.5, 1}, {0.51, 2}, {2.0, 4}, {2.4, 5}, {9.0, 5}};
  for (const auto &c : cases) EXPECT_EQ(IndexTime(&tr, c.s), c.k) << c.s;
  DeleteTreeShortRate(&tr);
}

TEST(ShortRateTree, BranchingProbabilities) {
  EXPECT_DOUBLE_EQ(ProbaUp(0.0), 1.0 / 6);
  EXPECT_DOUBLE_EQ(ProbaMiddle(0.0), 2.0 / 3);
  EXPECT_DOUBLE_EQ(ProbaDown(0.0), 1.0 / 6);
  // With eta = 0.5 the up probability is (1/3 + eta^2 + eta) / 2 = (1/3 + 1/4 + 1/2) / 2 = 13/24.
  // Down takes -eta and gives 1/24, and the middle keeps the remaining 10/24.
  EXPECT_DOUBLE_EQ(ProbaUp(0.5), 13.0 / 24);
  EXPECT_DOUBLE_EQ(ProbaMiddle(0.5), 5.0 / 12);
  EXPECT_NEAR(ProbaDown(0.5), 1.0 / 24, 1e-16);
  // Mean eta and variance 1/3 + eta^2 of the branch -1, 0, 1.
  for (double eta : {-0.5, -0.2, 0.0, 0.3, 0.5}) {
    EXPECT_NEAR(ProbaUp(eta) - ProbaDown(eta), eta, 1e-15);
    EXPECT_NEAR(ProbaUp(eta) + ProbaDown(eta), 1.0 / 3 + eta * eta, 1e-15);
  }
  // The space step is the square root of three times the variance of the state over dt: 3 (1 -
  // e^{-2 a dt}) / (2a) with a = 0.1 and dt = 0.5 is 1.5 (1 - e^{-0.1}) / 0.1.
  EXPECT_DOUBLE_EQ(SpaceStep(0.5, 0.1, 0.01), 0.01 * std::sqrt(1.5 * (1 - std::exp(-0.1)) / 0.1));
  // At a = 0 that formula divides zero by zero, so the limit 3 dt = 1.5 has to be used.
  EXPECT_DOUBLE_EQ(SpaceStep(0.5, 0.0, 0.01), 0.01 * std::sqrt(1.5));
}

// A brute-force reconstruction of the bounds and of the Arrow-Debreu prices
// of a Hull-White tree: the tree must reprice every grid bond.
TEST(ShortRateTree, HullWhiteFlatCurveRepricesBonds) {
  ZCMarketData zc;
  SetInitYieldCurve(0, &zc, 0.05);
  TreeShortRate tr;
  SetTimeGrid(&tr, 40, 4.0);
  const double params[2] = {0.1, 0.01};
  ASSERT_EQ(
      SetTreeShortRate(&tr, params, &zc, func_model_hw1d, func_model_der_hw1d, func_model_inv_hw1d),
      0);
  EXPECT_NEAR(tr.alpha->array[0], 0.05, 1e-12);
  EXPECT_EQ(tr.jmin->array[1], -1);
  EXPECT_EQ(tr.jmax->array[1], 1);
  for (int i = 1; i < tr.N; i++) {
    const double dt = 0.1, mu = std::exp(-0.1 * dt);  // equal steps: dx_i / dx_(i+1) = 1
    // Mean reversion pulls the top node to jmax * mu, and the branch around the nearest node adds
    // one more. Here mu is about 0.990, so the rounding gives back jmax and the tree still widens
    // by one node on each side per step, up to 40.
    EXPECT_EQ(tr.jmax->array[i + 1], kova_iround(tr.jmax->array[i] * mu) + 1);
    EXPECT_EQ(tr.jmin->array[i + 1], -tr.jmax->array[i + 1]);
  }
  // The tree reprices the curve to the fitting tolerance.
  for (int n : {1, 2, 10, 40})
    EXPECT_NEAR(tree_bond(tr, params, n, func_model_hw1d), std::exp(-0.05 * 0.1 * n), 1e-11);
  // Nothing happens for n <= m.
  KovaVect *v = kova_vect_create_from_scalar(width(tr, 3), 2.0),
           *w = kova_vect_create_from_scalar(1, 7.0);
  EXPECT_EQ(BackwardIteration(&tr, params, w, v, 3, 3, func_model_hw1d), 0);
  EXPECT_EQ(v->size, width(tr, 3));
  EXPECT_EQ(w->array[0], 7.0);
  // A vector of the wrong step is refused.
  testing::internal::CaptureStdout();
  // v still has the 7 nodes of step 3, while step 4 has 9.
  EXPECT_EQ(BackwardIteration(&tr, params, w, v, 4, 0, func_model_hw1d), COMPUTATION_FAILED);
  testing::internal::GetCapturedStdout();
  kova_vect_free(&v);
  kova_vect_free(&w);
  EXPECT_EQ(DeleteTreeShortRate(&tr), 1);
  EXPECT_EQ(tr.alpha, nullptr);
}

TEST(ShortRateTree, EveryRateFunctionRepricesTheDefaultCurve) {
  ZCMarketData zc = default_curve();
  const struct {
    const char *name;
    RateFunction f, fp, finv;
    // The size of sigma depends on how the Gaussian state becomes a rate: directly for Hull-White,
    // through an exponential for Black-Karasinski and through a square for the last model.
    double sigma;
  } models[] = {
      {"Hull-White", func_model_hw1d, func_model_der_hw1d, func_model_inv_hw1d, 0.01},
      {"Black-Karasinski", func_model_bk1d, func_model_der_bk1d, func_model_inv_bk1d, 0.2},
      {"squared Gaussian", func_model_sg1d, func_model_der_sg1d, func_model_inv_sg1d, 0.02}};
  for (const auto &m : models) {
    SCOPED_TRACE(m.name);
    TreeShortRate tr;
    // Four steps per year up to 10 years give 40 steps, so the loop below prices 40 bonds for each
    // model.
    SetTimeGrid_Tenor(&tr, 4, 1.0, 10.0, 1.0);
    const double params[2] = {0.15, m.sigma};
    ASSERT_EQ(SetTreeShortRate(&tr, params, &zc, m.f, m.fp, m.finv), 0);
    // The sloping curve of the data file, repriced at every date of the
    // grid to 1e-10 (relative).
    for (int n = 1; n <= tr.N; n++) {
      const double P = BondPrice(&zc, tr.t->array[n]);
      EXPECT_NEAR(tree_bond(tr, params, n, m.f), P, 1e-10 * P) << n;
    }
    DeleteTreeShortRate(&tr);
  }
  DeleteZCMarketData(&zc);
}

TEST(ShortRateTree, RefusesBadModelsAndMissingGrid) {
  ZCMarketData zc;
  SetInitYieldCurve(0, &zc, 0.05);
  TreeShortRate tr;
  const double params[2] = {0.1, 0.01}, zero_vol[2] = {0.1, 0.0};
  testing::internal::CaptureStdout();
  // No grid has been set yet, so the fit must fail. The grid comes next, so that the later
  // refusals are due to the model and the curve alone.
  EXPECT_EQ(
      SetTreeShortRate(&tr, params, &zc, func_model_hw1d, func_model_der_hw1d, func_model_inv_hw1d),
      COMPUTATION_FAILED);
  SetTimeGrid(&tr, 10, 1.0);
  EXPECT_EQ(SetTreeShortRate(&tr, zero_vol, &zc, func_model_hw1d, func_model_der_hw1d,
                             func_model_inv_hw1d),
            COMPUTATION_FAILED);
  // A negative initial rate has no square-Gaussian state.
  SetInitYieldCurve(0, &zc, -0.01);
  EXPECT_EQ(
      SetTreeShortRate(&tr, params, &zc, func_model_sg1d, func_model_der_sg1d, func_model_inv_sg1d),
      COMPUTATION_FAILED);
  testing::internal::GetCapturedStdout();
  DeleteTreeShortRate(&tr);
}

// Independent check: a European call on a zero-coupon bond priced on the
// Hull-White tree converges to the Hull-White closed form.
TEST(ShortRateTree, HullWhiteBondOptionConvergesToClosedForm) {
  ZCMarketData flat;
  SetInitYieldCurve(0, &flat, 0.05);
  ZCMarketData file = default_curve();
  const double a = 0.1, sigma = 0.01, T = 1.0, S = 5.0;
  for (const ZCMarketData *zc : {&flat, &file}) {
    // At this strike PS / (K PT) = 1, so the closed form reduces to PS (N(sp/2) - N(-sp/2)), where
    // sp is about 0.031.
    const double PT = BondPrice(zc, T), PS = BondPrice(zc, S), K = PS / PT;  // at the money forward
    const double ref = rates_ref_gaussian_zbc(PT, PS, K, rates_ref_hw_sp(a, sigma, T, S));
    // A loose starting bound for the first grid; after that each fourfold refinement must bring
    // the error down.
    double previous = 1.0;
    for (int nT : {10, 40, 160}) {
      const double err = std::fabs(tree_hw_zbc(*zc, a, sigma, T, S, K, nT, 5 * nT) - ref);
      EXPECT_LT(err, previous) << nT;
      previous = err;
    }
    EXPECT_LT(previous, 2e-3 * ref);
  }
  DeleteZCMarketData(&file);
}

TEST(GeneralizedHullWhiteTree, VolatilityTable) {
  ModelHW1dG model;
  model.a = 0.1;
  const double times[] = {1, 2}, sigmas[] = {0.01, 0.02};
  model.sigmas = kova_vect_create_from_ptr(2, sigmas);
  testing::internal::CaptureStdout();
  // Without a table of times the lookup prints the message and falls back on the first volatility.
  EXPECT_EQ(Current_VolatilityHW1dG(&model, 1.5), 0.01);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "FATALE ERREUR, PAS DE GRILLE DE TEMPS !");
  model.times = kova_vect_create_from_ptr(2, times);
  // sigmas[i] holds up to and including times[i], so s = 1 still gives 0.01, and the last
  // volatility holds for all later times.
  const struct { double s, sigma; } cases[] = {{0.5, 0.01}, {1, 0.01}, {1.5, 0.02}, {5, 0.02}};
  for (const auto &c : cases) EXPECT_EQ(Current_VolatilityHW1dG(&model, c.s), c.sigma) << c.s;
  EXPECT_EQ(DeletModelHW1dG(&model), 1);
  EXPECT_EQ(model.times, nullptr);
  // eta = exp(-a dt) j ratio - k = 0.5 at j = 1, k = 0, ratio 0.5 / exp(-a dt).
  const double r = 0.5 / std::exp(-0.1 * 0.25);
  EXPECT_NEAR(ProbaUpHW1dG(1, 0, 0.25, r, 0.1), 13.0 / 24, 1e-15);
  EXPECT_NEAR(ProbaMiddleHW1dG(1, 0, 0.25, r, 0.1), 5.0 / 12, 1e-15);
  EXPECT_NEAR(ProbaDownHW1dG(1, 0, 0.25, r, 0.1), 1.0 / 24, 1e-15);
}

TEST(GeneralizedHullWhiteTree, RepricesBondsAndConvergesToHullWhite) {
  ZCMarketData zc = default_curve();
  ModelHW1dG model;
  model.a = 0.1;
  const double times[] = {1, 3}, sigmas[] = {0.008, 0.012};
  model.times = kova_vect_create_from_ptr(2, times);
  model.sigmas = kova_vect_create_from_ptr(2, sigmas);
  TreeHW1dG tr;
  SetTimeGridHW1dG(&tr, 60, 0.0, 6.0);
  ASSERT_EQ(SetTreeHW1dG(&tr, &model, &zc), 0);
  for (int n : {1, 2, 25, 60}) {
    const int w = tr.jmax->array[n] - tr.jmin->array[n] + 1;
    KovaVect *v = kova_vect_create_from_scalar(w, 1.0), *work = kova_vect_new();
    // For n = 1 nothing is rolled and v keeps the three nodes of step 1; for larger n the
    // roll-back stops at those same three nodes.
    ASSERT_EQ(BackwardIterationHW1dG(&tr, &model, work, v, n, 1), 0);
    ASSERT_EQ(v->size, 3);
    // The caller's last step to 0.
    const double V0 = std::exp(-tr.alpha->array[0] * tr.t->array[1]) *
                      (v->array[0] / 6 + 2 * v->array[1] / 3 + v->array[2] / 6);
    EXPECT_NEAR(V0, BondPrice(&zc, tr.t->array[n]), 1e-13) << n;
    // The library's own step from 1 to 0 must agree with the hand-made one, which discounts at
    // alpha[0] and weights the nodes by 1/6, 2/3 and 1/6.
    ASSERT_EQ(BackwardIterationHW1dG(&tr, &model, work, v, 1, 0), 0);
    EXPECT_NEAR(v->array[0], V0, 1e-15);
    kova_vect_free(&v);
    kova_vect_free(&work);
  }
  DeleteTreeHW1dG(&tr);
  DeletModelHW1dG(&model);

  // One volatility period: the bond option tends to the Hull-White closed form.
  model.a = 0.1;
  const double one[] = {0.01};
  // Only the first entry of times is taken. The single volatility also applies after that date,
  // which makes the model plain Hull-White.
  model.times = kova_vect_create_from_ptr(1, times);
  model.sigmas = kova_vect_create_from_ptr(1, one);
  const double T = 1.0, S = 5.0, PT = BondPrice(&zc, T), PS = BondPrice(&zc, S), K = PS / PT;
  const double ref = rates_ref_gaussian_zbc(PT, PS, K, rates_ref_hw_sp(0.1, 0.01, T, S));
  SetTimeGridHW1dG(&tr, 400, 0.0, S);
  ASSERT_EQ(SetTreeHW1dG(&tr, &model, &zc), 0);
  const int w = tr.jmax->array[400] - tr.jmin->array[400] + 1;
  KovaVect *v = kova_vect_create_from_scalar(w, 1.0), *work = kova_vect_new();
  // 400 steps over 5 years put T = 1 at step 80, where the payoff is applied before the second
  // roll-back.
  BackwardIterationHW1dG(&tr, &model, work, v, 400, 80);
  for (int k = 0; k < v->size; k++) v->array[k] = std::fmax(v->array[k] - K, 0.0);
  BackwardIterationHW1dG(&tr, &model, work, v, 80, 0);
  EXPECT_NEAR(v->array[0], ref, 5e-3 * ref);
  kova_vect_free(&v);
  kova_vect_free(&work);
  DeleteTreeHW1dG(&tr);
  DeletModelHW1dG(&model);
  DeleteZCMarketData(&zc);
}
