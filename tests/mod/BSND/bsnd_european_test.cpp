// The lower bound of basket options and the importance-sampling Monte Carlo
// of European options of the N-dimensional Black-Scholes model, against the
// one-asset closed form, plain Monte Carlo and each other.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/record_ops.h"
#include "kova/kova_bs.h"
#include "mod/BSND/BSND_STDND/bsnd_importance.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"
#include "mod/BSND/bsnd.h"
#include "opt/STDND/STDND.h"
#include "tests/catalogue_lookup.h"

namespace {

// A fresh model of d assets (dividend and interest rates in percent).
void fresh_model(int d, const std::vector<double> &spot, const std::vector<double> &vol,
                 const std::vector<double> &div, double rho, double R) {
  Model &m = BSND_model;
  free_quorvel_model(&m);
  m.init = 0;
  m.Init(&m);
  m.ModelParams[BSND_SIZE].Vvalue.V_INT = d;
  set_Model_Size(m.ModelParams);
  set_vector(m, "Spot", spot);
  set_vector(m, "Volatility", vol);
  set_vector(m, "Annual Dividend Rate", div);
  m.ModelParams[BSND_CORRELATION].Vvalue.V_DOUBLE = rho;
  m.ModelParams[BSND_INTEREST].Vvalue.V_DOUBLE = R;
}

Option &option(Option &o, double K, double T) {
  o.init = 0;
  o.Init(&o, &BSND_model);
  o.OptionParams[STDND_MATURITY].Vvalue.V_DOUBLE = T;
  o.OptionParams[STDND_PAYOFF].Vvalue.V_NUMFUNC_ND->Par[STDND_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
  return o;
}

int run(PricingMethod &met, Option &o) {
  met.Init(&met, &o);
  return met.Compute(o.OptionParams, BSND_model.ModelParams, &met);
}

double res(PricingMethod &met, const char *label) { return res_value<double>(met, label); }

// Plain Monte Carlo of the basket payoff at T (no variance reduction): the
// discounted mean and its standard error.
std::pair<double, double> plain_basket(bool call, const std::vector<double> &S,
                                       const std::vector<double> &sig, double rho, double r,
                                       double K, double T, long n, unsigned seed) {
  const int d = static_cast<int>(S.size());
  std::mt19937_64 gen(seed);
  std::normal_distribution<double> N01;
  const double a = std::sqrt(rho), b = std::sqrt(1.0 - rho);
  double sum = 0.0, sum2 = 0.0;
  for (long k = 0; k < n; k++) {
    const double common = N01(gen);
    double mean = 0.0;
    for (int i = 0; i < d; i++) {
      const double z = a * common + b * N01(gen);
      mean += S[i] * std::exp((r - 0.5 * sig[i] * sig[i]) * T + sig[i] * std::sqrt(T) * z) / d;
    }
    const double y = call ? std::max(mean - K, 0.0) : std::max(K - mean, 0.0);
    sum += y;
    sum2 += y * y;
  }
  const double m = sum / n, disc = std::exp(-r * T);
  return {disc * m, disc * std::sqrt((sum2 / n - m * m) / n)};
}

class BsndEuropeanTest : public testing::Test {
 protected:
  void SetUp() override { InitErrorMsg(); }
  void TearDown() override { free_quorvel_model(&BSND_model); }
};

// The bound holds two (d + 1)^2 matrices and factors one in d^3 / 3 steps:
// 4641 assets are the most it takes, more are refused before the matrices
// are built (the refusal comes at once even for a size over the budget).
TEST_F(BsndEuropeanTest, LowerBoundRefusesMoreAssetsThanAMinuteFactors) {
  for (int d : {4642, 1 << 20}) {
    fresh_model(1, {100}, {0.2}, {0}, 0.0, 5);
    BSND_model.ModelParams[BSND_SIZE].Vvalue.V_INT = d;
    Option &o = option(STDND_CallBasketEuro_nd, 100, 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(BSND_STDND_AP_CarmonaDurrleman, o), COMPUTATION_FAILED);
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_NE(text.find("it takes from 1 to 4641"), std::string::npos) << text;
  }
}

TEST_F(BsndEuropeanTest, LowerBoundOfOneAssetIsTheBlackScholesPrice) {
  const struct {
    double S, K, vol, div, R, T;
  } table[] = {{100, 100, 0.2, 0, 5, 1}, {90, 110, 0.35, 2, 3, 0.5}, {120, 95, 0.15, 0, 0, 2}};
  for (const auto &c : table) {
    fresh_model(1, {c.S}, {c.vol}, {c.div}, 0.0, c.R);
    const double r = std::log(1 + c.R / 100), q = std::log(1 + c.div / 100);
    for (bool call : {true, false}) {
      Option &o = option(call ? STDND_CallBasketEuro_nd : STDND_PutBasketEuro_nd, c.K, c.T);
      ASSERT_EQ(run(BSND_STDND_AP_CarmonaDurrleman, o), 0);
      const double ref =
          call ? kova_bs_call(c.S, c.K, c.T, r, q, c.vol) : kova_bs_put(c.S, c.K, c.T, r, q, c.vol);
      EXPECT_NEAR(res(BSND_STDND_AP_CarmonaDurrleman, "Lower Price"), ref, 1e-6 * ref)
          << call << " " << c.S;
      // The hedge ratio of the bound is the Black-Scholes delta.
      double p = 0.0, delta = 0.0;
      if (call)
        kova_cf_call_bs(c.S, c.K, c.T, r, q, c.vol, &p, &delta);
      else
        kova_cf_put_bs(c.S, c.K, c.T, r, q, c.vol, &p, &delta);
      const KovaVect *dv = res_value<KovaVect *>(BSND_STDND_AP_CarmonaDurrleman, "Lower Delta");
      ASSERT_EQ(dv->size, 1);
      EXPECT_NEAR(dv->array[0], delta, 1e-5);
    }
  }
}

TEST_F(BsndEuropeanTest, LowerBoundIsExactForPerfectlyCorrelatedEqualVolatilities) {
  // One factor and one volatility: the basket is a single log-normal asset
  // whose spot is the mean spot.
  fresh_model(3, {90, 100, 120}, {0.25, 0.25, 0.25}, {0, 0, 0}, 1.0, 4.0);
  Option &o = option(STDND_PutBasketEuro_nd, 105, 1.0);
  ASSERT_EQ(run(BSND_STDND_AP_CarmonaDurrleman, o), 0);
  const double ref = kova_bs_put(310.0 / 3, 105, 1.0, std::log(1.04), 0.0, 0.25);
  EXPECT_NEAR(res(BSND_STDND_AP_CarmonaDurrleman, "Lower Price"), ref, 1e-6 * ref);
  const KovaVect *dv = res_value<KovaVect *>(BSND_STDND_AP_CarmonaDurrleman, "Lower Delta");
  ASSERT_EQ(dv->size, 3);
  for (int i = 0; i < 3; i++) EXPECT_LT(dv->array[i], 0.0);
}

TEST_F(BsndEuropeanTest, LowerBoundSitsBelowTheImportanceSampler) {
  const std::vector<double> S = {100, 95, 110}, sig = {0.2, 0.3, 0.25};
  fresh_model(3, S, sig, {0, 0, 0}, 0.5, 5.0);
  const double r = std::log(1.05);
  for (bool call : {true, false}) {
    Option &o = option(call ? STDND_CallBasketEuro_nd : STDND_PutBasketEuro_nd, 100, 1.0);
    ASSERT_EQ(run(BSND_STDND_AP_CarmonaDurrleman, o), 0);
    const double lower = res(BSND_STDND_AP_CarmonaDurrleman, "Lower Price");
    ASSERT_EQ(run(BSND_STDND_MC_Jourdain_Davure, o), 0);
    const double price = res(BSND_STDND_MC_Jourdain_Davure, "Price");
    const double err = res(BSND_STDND_MC_Jourdain_Davure, "Error Price");
    EXPECT_LE(lower, res(BSND_STDND_MC_Jourdain_Davure, "Sup Price")) << call;
    // The bound is tight for a basket: within the sampler's error plus a
    // small gap.
    EXPECT_NEAR(lower, price, 3.0 * err + 0.002 * price) << call;
    // The sampler against an independent plain Monte Carlo, and its error
    // smaller than plain Monte Carlo's at the same size.
    const auto big = plain_basket(call, S, sig, 0.5, r, 100, 1.0, 200000, 7);
    EXPECT_NEAR(price, big.first, 3.0 * std::hypot(err, big.second)) << call;
    const auto same = plain_basket(call, S, sig, 0.5, r, 100, 1.0, 10000, 11);
    EXPECT_LT(err, same.second) << call;
  }
}

TEST_F(BsndEuropeanTest, ImportanceSamplerOfOneAssetAndOfAVanishingPayoff) {
  fresh_model(1, {100}, {0.3}, {1}, 0.0, 5.0);
  const double r = std::log(1.05), q = std::log(1.01);
  Option &o = option(STDND_CallBasketEuro_nd, 130, 1.0);
  ASSERT_EQ(run(BSND_STDND_MC_Jourdain_Davure, o), 0);
  const double ref = kova_bs_call(100, 130, 1.0, r, q, 0.3);
  const double price = res(BSND_STDND_MC_Jourdain_Davure, "Price");
  const double err = res(BSND_STDND_MC_Jourdain_Davure, "Error Price");
  EXPECT_NEAR(price, ref, 3.0 * err);
  // The interval is the price plus or minus z(0.975) errors.
  EXPECT_NEAR(res(BSND_STDND_MC_Jourdain_Davure, "Sup Price") - price, 1.959964 * err, 1e-5 * err);
  EXPECT_NEAR(price - res(BSND_STDND_MC_Jourdain_Davure, "Inf Price"), 1.959964 * err, 1e-5 * err);
  // A strike no sample reaches: no drift, price 0 and error 0.
  fresh_model(3, {100, 100, 100}, {0.2, 0.2, 0.2}, {0, 0, 0}, 0.0, 5.0);
  Option &far = option(STDND_CallMaximumEuro_nd, 1e6, 1.0);
  ASSERT_EQ(run(BSND_STDND_MC_Jourdain_Davure, far), 0);
  EXPECT_EQ(res(BSND_STDND_MC_Jourdain_Davure, "Price"), 0.0);
  EXPECT_EQ(res(BSND_STDND_MC_Jourdain_Davure, "Error Price"), 0.0);
}

TEST(BsndImportanceDrift, NewtonReachesTheMinimumOfTheSampleVarianceWithinItsCap) {
  // A one-dimensional digital-like payoff: f = 1 when G > 1. The sample
  // variance's gradient (divided by T) vanishes at the returned drift.
  const long N = 4000;
  const double T = 0.5;
  std::mt19937_64 gen(3);
  std::normal_distribution<double> N01;
  std::vector<double> G(N), f(N);
  for (long i = 0; i < N; i++) {
    G[i] = N01(gen);
    f[i] = G[i] > 1.0 ? G[i] - 1.0 : 0.0;
  }
  double theta = 0.0;
  int iterations = 0;
  ASSERT_EQ(bsnd_is_drift(f.data(), G.data(), N, 1, T, &theta, &iterations), 0);
  EXPECT_GT(iterations, 0);
  EXPECT_LE(iterations, 30);
  double s = 0.0, g = 0.0;
  for (long i = 0; i < N; i++) {
    const double w = f[i] * f[i] * std::exp(-std::sqrt(T) * theta * G[i]);
    s += w / N;
    g += std::sqrt(T) * w * G[i] / N;
  }
  EXPECT_NEAR(theta - g / (T * s), 0.0, 1e-7);
  EXPECT_GT(theta, 0.0);  // the drift pushes the samples toward the payoff
  // A payoff zero on the whole sample leaves the drift at 0.
  std::vector<double> zero(N, 0.0);
  ASSERT_EQ(bsnd_is_drift(zero.data(), G.data(), N, 1, T, &theta, &iterations), 0);
  EXPECT_EQ(theta, 0.0);
  EXPECT_EQ(iterations, 0);
}

}  // namespace
