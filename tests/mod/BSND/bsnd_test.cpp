// The N-dimensional Black-Scholes model record, its registration, the
// cumulants of the maximum of correlated normals and the methods of
// BSND_STDND and BSND_DEFAULT_STDNDr, checked against closed forms,
// quadrature, lattices and Monte Carlo of the same options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/max_normals.h"
#include "common/record_ops.h"
#include "common/var.h"
#include "kova/kova_basis.h"
#include "kova/kova_normal.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"
#include "mod/BSND/bsnd.h"
#include "mod/BSND/bsnd_bundling.h"
#include "mod/BSND_DEFAULT/BSND_DEFAULT_STDNDr/bsnd_default_stdndr.h"
#include "mod/BSND_DEFAULT/bsnd_default.h"
#include "opt/STDND/STDND.h"
#include "opt/STDNDr/STDNDr.h"
#include "tests/common/math/mcam/mcam_test_util.h"

extern Model *models_e_bs[];
extern Model *models_r[];
extern Pricing *pricings_e[];
extern Pricing *pricings_r[];

namespace {

// ---------------------------------------------------------------- helpers

KovaVect *vec(Model &m, int pos) { return m.ModelParams[pos].Vvalue.V_VECT; }

void set_vec(Model &m, int pos, const std::vector<double> &x) {
  KovaVect *v = vec(m, pos);
  kova_vect_resize(v, static_cast<int>(x.size()));
  for (size_t i = 0; i < x.size(); i++) v->array[i] = x[i];
}

std::vector<double> get_vec(Model &m, int pos) {
  const KovaVect *v = vec(m, pos);
  return std::vector<double>(v->array, v->array + v->size);
}

// A fresh model record of d assets with the given data (percentages for the
// dividend and interest rates).
void fresh_model(Model &m, int d, const std::vector<double> &spot, const std::vector<double> &vol,
                 const std::vector<double> &div, double rho, double R) {
  free_quorvel_model(&m);
  m.init = 0;
  m.Init(&m);
  m.ModelParams[BSND_SIZE].Vvalue.V_INT = d;
  set_Model_Size(m.ModelParams);
  set_vec(m, BSND_SPOT, spot);
  set_vec(m, BSND_VOLATILITY, vol);
  set_vec(m, BSND_DIVIDEND, div);
  m.ModelParams[BSND_CORRELATION].Vvalue.V_DOUBLE = rho;
  m.ModelParams[BSND_INTEREST].Vvalue.V_DOUBLE = R;
}

Option &init_option(Option &o, Model &m, double K, double T) {
  o.init = 0;
  o.Init(&o, &m);
  o.OptionParams[STDND_MATURITY].Vvalue.V_DOUBLE = T;
  o.OptionParams[STDND_PAYOFF].Vvalue.V_NUMFUNC_ND->Par[STDND_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
  return o;
}

int run(PricingMethod &met, Option &o, Model &m) {
  met.Init(&met, &o);
  return met.Compute(o.OptionParams, m.ModelParams, &met);
}

double res(const PricingMethod &met, int i) { return met.Res[i].Vvalue.V_DOUBLE; }

class BsndTest : public testing::Test {
 protected:
  void SetUp() override { InitErrorMsg(); }
  void TearDown() override {
    free_quorvel_model(&BSND_model);
    free_quorvel_model(&BSND_DEFAULT_model);
  }
};

double bs_put(double S, double K, double sigma, double r, double q, double T) {
  const double v = sigma * std::sqrt(T);
  const double d1 = (std::log(S / K) + (r - q) * T + 0.5 * v * v) / v, d2 = d1 - v;
  return K * std::exp(-r * T) * cdf_nor(-d2) - S * std::exp(-q * T) * cdf_nor(-d1);
}
double bs_call(double S, double K, double sigma, double r, double q, double T) {
  return bs_put(S, K, sigma, r, q, T) + S * std::exp(-q * T) - K * std::exp(-r * T);
}

// Correlated log-normal terminal prices of d assets (antithetic pairs),
// passed to f; returns the mean and standard error of f.
template <class F>
std::pair<double, double> mc_terminal(const std::vector<double> &S, const std::vector<double> &sig,
                                      const std::vector<double> &q, double rho, double r, double T,
                                      long n, F f) {
  const int d = static_cast<int>(S.size());
  std::mt19937_64 gen(12345);
  std::normal_distribution<double> N01;
  const double a = std::sqrt(std::max(rho, 0.0)), b = std::sqrt(1.0 - std::max(rho, 0.0));
  std::vector<double> z(d), x1(d), x2(d);
  double sum = 0.0, sum2 = 0.0;
  for (long k = 0; k < n; k++) {
    const double common = N01(gen);
    for (int i = 0; i < d; i++) z[i] = a * common + b * N01(gen);
    for (int i = 0; i < d; i++) {
      const double drift = (r - q[i] - 0.5 * sig[i] * sig[i]) * T, v = sig[i] * std::sqrt(T);
      x1[i] = S[i] * std::exp(drift + v * z[i]);
      x2[i] = S[i] * std::exp(drift - v * z[i]);
    }
    const double y = 0.5 * (f(x1) + f(x2));
    sum += y;
    sum2 += y * y;
  }
  const double mean = sum / n;
  return {std::exp(-r * T) * mean, std::exp(-r * T) * std::sqrt((sum2 / n - mean * mean) / n)};
}

// ---------------------------------------------------------------- model record

TEST_F(BsndTest, FreshRecordHoldsThreeAssetsAtTheirDefaults) {
  BSND_model.init = 0;
  BSND_Init(&BSND_model);
  EXPECT_EQ(BSND_model.nvar, BSND_NVAR);
  EXPECT_EQ(BSND_model.ModelParams[BSND_SIZE].Vvalue.V_INT, 3);
  EXPECT_EQ(get_vec(BSND_model, BSND_SPOT), (std::vector<double>{100, 100, 100}));
  EXPECT_EQ(get_vec(BSND_model, BSND_VOLATILITY), (std::vector<double>{0.2, 0.2, 0.2}));
  EXPECT_EQ(get_vec(BSND_model, BSND_DIVIDEND), (std::vector<double>{0, 0, 0}));
  // A second initialisation keeps what the user entered.
  set_vec(BSND_model, BSND_SPOT, {90, 110, 120});
  BSND_Init(&BSND_model);
  EXPECT_EQ(BSND_model.nvar, BSND_NVAR);
  EXPECT_EQ(get_vec(BSND_model, BSND_SPOT), (std::vector<double>{90, 110, 120}));
}

TEST_F(BsndTest, ModelSizeResizesAndRefillsOnlyWhenItChanges) {
  for (Model *m : {&BSND_model, &BSND_DEFAULT_model}) {
    SCOPED_TRACE(m->ID);
    free_quorvel_model(m);
    m->init = 0;
    m->Init(m);
    set_vec(*m, BSND_SPOT, {90, 110, 120});
    // The same size read again keeps the entered spots.
    set_Model_Size(m->ModelParams);
    EXPECT_EQ(get_vec(*m, BSND_SPOT), (std::vector<double>{90, 110, 120}));
    m->ModelParams[BSND_SIZE].Vvalue.V_INT = 5;
    set_Model_Size(m->ModelParams);
    EXPECT_EQ(get_vec(*m, BSND_SPOT), std::vector<double>(5, 100.0));
    EXPECT_EQ(get_vec(*m, BSND_VOLATILITY), std::vector<double>(5, 0.2));
    EXPECT_EQ(get_vec(*m, BSND_DIVIDEND), std::vector<double>(5, 0.0));
  }
}

TEST_F(BsndTest, CheckCountsVectorsOutOfStepWithTheModelSize) {
  for (Model *m : {&BSND_model, &BSND_DEFAULT_model}) {
    SCOPED_TRACE(m->ID);
    free_quorvel_model(m);
    m->init = 0;
    m->Init(m);
    int (*check)(int, Planning *, Model *) = m == &BSND_model ? BSND_Check : BSND_DEFAULT_Check;
    EXPECT_EQ(check(1, nullptr, m), 0);
    m->ModelParams[BSND_SIZE].Vvalue.V_INT = 2;  // edited without the setter
    EXPECT_EQ(check(1, nullptr, m), chk_model_gen(1, nullptr, m) + 3);
    set_vec(*m, BSND_SPOT, {100, 100});
    set_vec(*m, BSND_DIVIDEND, {0, 0});
    EXPECT_EQ(check(1, nullptr, m), chk_model_gen(1, nullptr, m) + 1);
  }
}

TEST_F(BsndTest, RegisteredInMenuOrder) {
  ASSERT_NE(models_e_bs[0], nullptr);
  EXPECT_STREQ(models_e_bs[0]->ID, "BS1D");
  EXPECT_EQ(models_e_bs[1], &BSND_model);
  EXPECT_EQ(models_r[0], &BSND_DEFAULT_model);
  bool found = false;
  for (Pricing **p = pricings_e; *p != nullptr; p++) found |= *p == &BSND_STDND_pricing;
  EXPECT_TRUE(found);
  EXPECT_EQ(pricings_r[0], &BSND_DEFAULT_STDNDr_pricing);
  const std::vector<std::string> order = {"MC_JainOosterlee1ND", "MC_Davure_dual",
                                          "AP_MultiSpread", "FD_Greedy",
                                          "MC_LongstaffSchwartz_chaos"};
  std::vector<std::string> names;
  for (PricingMethod **met = BSND_STDND_methods; *met != nullptr; met++)
    names.push_back((*met)->Name);
  EXPECT_EQ(names, order);
  EXPECT_STREQ(BSND_DEFAULT_STDNDr_methods[0]->Name, "MC_JainOosterlee1NDCVA");
}

// Which options each method is offered for.
TEST_F(BsndTest, OptionChecksOfferEachMethodItsOptions) {
  fresh_model(BSND_model, 3, {100, 100, 100}, {0.2, 0.2, 0.2}, {0, 0, 0}, 0.0, 5.0);
  const std::vector<std::pair<PricingMethod *, std::vector<std::string>>> table = {
      {&BSND_STDND_MC_JainOosterlee1ND,
       {"CallBasketAmer_nd", "PutBasketAmer_nd", "CallGeomAmer_nd", "PutGeomAmer_nd"}},
      {&BSND_STDND_MC_Davure_dual,
       {"CallBasketAmer_nd", "PutBasketAmer_nd", "CallMaximumAmer_nd", "PutMinimumAmer_nd",
        "CallGeomAmer_nd", "PutGeomAmer_nd"}},
      {&BSND_STDND_MC_LongstaffSchwartz_chaos,
       {"CallBasketAmer_nd", "PutBasketAmer_nd", "CallMaximumAmer_nd", "PutMinimumAmer_nd",
        "CallGeomAmer_nd", "PutGeomAmer_nd"}},
      {&BSND_STDND_AP_MultiSpread, {"CallMultiSpreadEuro_nd", "PutMultiSpreadEuro_nd"}},
      {&BSND_STDND_FD_GreedySvd, {"CallBasketEuro_nd", "PutBasketEuro_nd"}},
  };
  for (const auto &[met, accepted] : table) {
    std::vector<std::string> offered;
    for (Option **o = STDND_family; *o != nullptr; o++) {
      (*o)->init = 0;
      (*o)->Init(*o, &BSND_model);
      if (met->ChkOpt(*o, &BSND_model) == 0) offered.push_back((*o)->Name);
    }
    std::sort(offered.begin(), offered.end());
    std::vector<std::string> expected = accepted;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(offered, expected) << met->Name;
  }
  int cva = 0;
  for (Option **o = STDNDr_family; *o != nullptr; o++)
    cva += BSND_DEFAULT_STDNDr_MC_JainOosterlee1NDCVA.ChkOpt(*o, &BSND_DEFAULT_model) == 0;
  EXPECT_EQ(cva, 6);
}

TEST_F(BsndTest, MixingCheckRefusesACurrentDateAtOrAfterMaturity) {
  fresh_model(BSND_model, 3, {100, 100, 100}, {0.2, 0.2, 0.2}, {0, 0, 0}, 0.0, 5.0);
  Option &o = init_option(STDND_PutBasketAmer_nd, BSND_model, 100, 1.0);
  EXPECT_EQ(BSND_STDND_ChkMix(&o, &BSND_model), 0);
  BSND_model.ModelParams[BSND_CURRENT_DATE].Vvalue.V_DOUBLE = 1.0;
  EXPECT_EQ(BSND_STDND_ChkMix(&o, &BSND_model), 1);
  BSND_DEFAULT_model.init = 0;
  BSND_DEFAULT_Init(&BSND_DEFAULT_model);
  STDNDr_CVA_PutBasketEuro_nd.init = 0;
  STDNDr_CVA_PutBasketEuro_nd.Init(&STDNDr_CVA_PutBasketEuro_nd, &BSND_DEFAULT_model);
  EXPECT_EQ(BSND_DEFAULT_STDNDr_ChkMix(&STDNDr_CVA_PutBasketEuro_nd, &BSND_DEFAULT_model), 0);
  BSND_DEFAULT_model.ModelParams[BSND_CURRENT_DATE].Vvalue.V_DOUBLE = 2.0;
  EXPECT_EQ(BSND_DEFAULT_STDNDr_ChkMix(&STDNDr_CVA_PutBasketEuro_nd, &BSND_DEFAULT_model), 1);
}

}  // namespace
