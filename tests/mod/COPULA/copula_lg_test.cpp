// Factor-copula CDO tranches by the Laurent-Gregory method: the inputs the
// driver prepares, the default-count recursion against the binomial law and
// its own weights, the Fourier loss builder against the recursion, the
// tranche legs at the defaults against an independent continuous-time
// valuation, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/paths.h"
#include "kova/kova_normal.h"
#include "mod/COPULA/COPULA_STDNDc/copula_stdndc.h"
#include "mod/COPULA/copula.h"
#include "opt/STDNDc/STDNDc.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/COPULA/cdo_reference.h"

namespace {

using namespace cdo_reference;

PricingMethod &LG = COPULA_STDNDc_LaurentGregory;

std::vector<double> values(const KovaVect *v) { return {v->array, v->array + v->size}; }

class CopulaLgTest : public testing::Test, public CdoParams {
 protected:
  void SetUp() override {
    InitErrorMsg();
    snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
    COPULA_model.init = 0;
    ASSERT_EQ(COPULA_Init(&COPULA_model), 0);
    STDNDc_CDO.init = 0;
    ASSERT_EQ(STDNDc_CDO.Init(&STDNDc_CDO, &COPULA_model), 0);
    LG.init = 0;
    ASSERT_EQ(LG.Init(&LG, &STDNDc_CDO), 0);
  }
  void TearDown() override {
    free_quorvel_method(&LG);
    free_quorvel_option(&STDNDc_CDO);
    free_quorvel_model(&COPULA_model);
  }

  // Non-homogeneous nominals read from a file of n equal values.
  static void use_nominal_file(const std::string &path, int n, double value) {
    FILE *f = fopen(path.c_str(), "w");
    for (int i = 0; i < n; i++) fprintf(f, "%.17g\n", value);
    fclose(f);
    opt()[STDNDC_NOMINALS].Vvalue.V_INT = STDNDC_NON_HOMOGENEOUS;
    snprintf(member(&opt()[STDNDC_NOMINALS], STDNDC_NON_HOMOGENEOUS)->Vvalue.V_FILENAME,
             QUORVEL_PATH_SIZE, "%s", path.c_str());
  }
  static int run(Legs *out) {
    const int status = LG.Compute(opt(), mod(), &LG);
    out->price = values(LG.Res[COPULA_RES_PRICE].Vvalue.V_VECT);
    out->dleg = values(LG.Res[COPULA_RES_DLEG].Vvalue.V_VECT);
    out->pleg = values(LG.Res[COPULA_RES_PLEG].Vvalue.V_VECT);
    return status;
  }
};

TEST_F(CopulaLgTest, RecordsAndOptionCheck) {
  EXPECT_STREQ(COPULA_STDNDc_pricing.ID, "COPULA_STDNDc");
  EXPECT_EQ(find_method(COPULA_STDNDc_methods, "Laurent_Gregory"), &LG);

  EXPECT_STREQ(LG.Par[COPULA_LG_SUBDIVISIONS].Vname, "N subdvisions");
  EXPECT_EQ(LG.Par[COPULA_LG_SUBDIVISIONS].Vvalue.V_INT, 4);
  EXPECT_STREQ(LG.Res[COPULA_RES_PRICE].Vname, "Price(bp)");
  EXPECT_STREQ(LG.Res[COPULA_RES_DLEG].Vname, "D_leg");
  EXPECT_STREQ(LG.Res[COPULA_RES_PLEG].Vname, "P_leg");
  EXPECT_EQ(LG.Res[COPULA_RES_PRICE].Vvalue.V_VECT->size, 4);
  EXPECT_EQ(COPULA_STDNDc_ChkMix(&STDNDc_CDO, &COPULA_model), 0);
  EXPECT_EQ(LG.ChkOpt(&STDNDc_CDO, &COPULA_model), 0);
  STDNDc_CDO_HEDGING.init = 0;
  STDNDc_CDO_HEDGING.Init(&STDNDc_CDO_HEDGING, &COPULA_model);
  EXPECT_NE(LG.ChkOpt(&STDNDc_CDO_HEDGING, &COPULA_model), 0);
  free_quorvel_option(&STDNDc_CDO_HEDGING);
}

// What the driver prepares: payment dates, tranche count, the homogeneity
// flag and the method's integer parameters.
TEST_F(CopulaLgTest, DriverInputs) {
  CdoPricingInputs in;
  ASSERT_EQ(quorvel_interf_price_cdo(opt(), mod(), &LG, &in), 0);
  EXPECT_EQ(in.n, 100);
  EXPECT_EQ(in.dates.size(), 20u);
  EXPECT_DOUBLE_EQ(in.dates.back(), 5.0);
  EXPECT_EQ(in.m, 4);
  EXPECT_EQ(in.homogeneous, 1);
  EXPECT_EQ(in.method_params, (std::vector<int>{4, 100}));
  EXPECT_DOUBLE_EQ(in.nominals[7], 0.01);
  EXPECT_DOUBLE_EQ(in.curve_r.back(), 0.04 * 5.0);

  opt()[STDNDC_MATURITY].Vvalue.V_DOUBLE = 2.6;
  ASSERT_EQ(quorvel_interf_price_cdo(opt(), mod(), &LG, &in), 0);
  EXPECT_EQ(in.dates.size(), 10u);
  EXPECT_DOUBLE_EQ(in.dates.back(), 2.5);
  EXPECT_DOUBLE_EQ(in.curve_t.back(), 2.6);

  // A product f T that rounds just below a whole number (11 x 15/11 =
  // 14.999999999999998) still counts its last date.
  opt()[STDNDC_MATURITY].Vvalue.V_DOUBLE = 15.0 / 11.0;
  opt()[STDNDC_COUPONS].Vvalue.V_INT = 11;
  ASSERT_EQ(quorvel_interf_price_cdo(opt(), mod(), &LG, &in), 0);
  EXPECT_EQ(in.dates.size(), 15u);

  mod()[COPULA_RECOVERY_TYPE].Vvalue.V_INT = COPULA_RECOVERY_UNIFORM;
  ASSERT_EQ(quorvel_interf_price_cdo(opt(), mod(), &LG, &in), 0);
  EXPECT_EQ(in.homogeneous, 0);
  EXPECT_EQ(in.recovery, (std::vector<double>{0.3, 0.5}));
}

// The defaults: four tranches whose spread is 10000 D_leg / P_leg exactly,
// and legs within 1% of the independent continuous-time valuation.
TEST_F(CopulaLgTest, DefaultsAgainstIndependentValuation) {
  Legs got;
  ASSERT_EQ(run(&got), 0);
  ASSERT_EQ(got.price.size(), 4u);
  const std::vector<double> K = {0, 0.03, 0.06, 0.1, 1};
  const Legs ref =
      reference_legs(100, 0.04, 0.03, 0.01, 5.0, 4, K, constant_recovery_payoffs(100, 0.4, K));
  for (int j = 0; j < 4; j++) {
    SCOPED_TRACE(j);
    EXPECT_EQ(got.price[j], 10000 * got.dleg[j] / got.pleg[j]);
    EXPECT_NEAR(got.dleg[j], ref.dleg[j], 0.01 * ref.dleg[j] + 1e-12);
    EXPECT_NEAR(got.pleg[j], ref.pleg[j], 0.01 * ref.pleg[j]);
    EXPECT_NEAR(got.price[j], ref.price[j], 0.01 * ref.price[j] + 1e-9);
  }
  // Three attachment points give two tranches.
  set_tranches({0, 0.05, 1});
  ASSERT_EQ(run(&got), 0);
  EXPECT_EQ(got.price.size(), 2u);
  EXPECT_EQ(got.pleg.size(), 2u);
}

// With a stronger correlation and a shorter deal the legs still follow the
// independent valuation.
TEST_F(CopulaLgTest, CorrelatedPortfolioAgainstIndependentValuation) {
  set_copula(COPULA_GAUSSIAN, {0.5});
  member(&mod()[COPULA_INTENSITY_TYPE], COPULA_INTENSITY_HOMOGENEOUS)->Vvalue.V_DOUBLE = 0.03;
  opt()[STDNDC_MATURITY].Vvalue.V_DOUBLE = 3.0;
  mod()[COPULA_COMPANIES].Vvalue.V_INT = 50;
  STDNDc_CDO.Init(&STDNDc_CDO, &COPULA_model);
  Legs got;
  ASSERT_EQ(run(&got), 0);
  const std::vector<double> K = {0, 0.03, 0.06, 0.1, 1};
  const Legs ref =
      reference_legs(50, 0.04, 0.5, 0.03, 3.0, 4, K, constant_recovery_payoffs(50, 0.4, K));
  for (int j = 0; j < 4; j++) {
    SCOPED_TRACE(j);
    EXPECT_NEAR(got.price[j], ref.price[j], 0.01 * ref.price[j]);
  }
}

// Uniform recovery runs the Fourier loss builder on the loss grid that ends
// at 1 - a; its legs against the independent valuation with the convolved
// uniform losses.
TEST_F(CopulaLgTest, UniformRecoveryAgainstIndependentValuation) {
  mod()[COPULA_RECOVERY_TYPE].Vvalue.V_INT = COPULA_RECOVERY_UNIFORM;
  member(&mod()[COPULA_INTENSITY_TYPE], COPULA_INTENSITY_HOMOGENEOUS)->Vvalue.V_DOUBLE = 0.02;
  opt()[STDNDC_MATURITY].Vvalue.V_DOUBLE = 2.0;
  Legs got;
  ASSERT_EQ(run(&got), 0);
  const std::vector<double> K = {0, 0.03, 0.06, 0.1, 1};
  const Legs ref =
      reference_legs(100, 0.04, 0.03, 0.02, 2.0, 4, K, uniform_recovery_payoffs(100, 0.3, 0.5, K));
  for (int j = 0; j < 4; j++) {
    SCOPED_TRACE(j);
    // The tolerance of the accuracy table: 1%, or 0.01 absolute under 1.
    EXPECT_NEAR(got.price[j], ref.price[j], ref.price[j] < 1 ? 0.01 : 0.01 * ref.price[j]);
    EXPECT_NEAR(got.pleg[j], ref.pleg[j], 0.01 * ref.pleg[j]);
  }
}

// Nominals adding up to 2: the loss grid reaches the largest loss, so that
// no loss folds back onto small ones; the legs against the independent
// valuation of names losing 2 (1 - R) / n each.
TEST_F(CopulaLgTest, NominalsAboveOne) {
  set_copula(COPULA_GAUSSIAN, {0.6});
  member(&mod()[COPULA_INTENSITY_TYPE], COPULA_INTENSITY_HOMOGENEOUS)->Vvalue.V_DOUBLE = 0.1;
  opt()[STDNDC_MATURITY].Vvalue.V_DOUBLE = 2.0;
  const std::vector<double> K = {0, 0.1, 0.3, 0.6, 1.2};
  set_tranches(K);
  const std::string file = testing::TempDir() + "/lg_double_nominals.dat";
  use_nominal_file(file, 100, 0.02);
  Legs got;
  ASSERT_EQ(run(&got), 0);
  std::remove(file.c_str());
  const Legs ref =
      reference_legs(100, 0.04, 0.6, 0.1, 2.0, 4, K, constant_recovery_payoffs(100, -0.2, K));
  // Every tranche, the equity one included (its losses of the first period
  // accrue within that period, not over the whole of it).
  for (int j = 0; j < 4; j++) {
    SCOPED_TRACE(j);
    EXPECT_NEAR(got.price[j], ref.price[j], ref.price[j] < 1 ? 0.01 : 0.01 * ref.price[j]);
  }
}

// The default-count law: at every time point its n + 1 probabilities sum to
// the total quadrature weight, and without correlation it is the binomial
// law of the unconditional default probability.
TEST_F(CopulaLgTest, DefaultCountLaw) {
  const int n = 30;
  const double lambda = 0.02, dates[] = {1.0, 2.0, 3.0}, K[] = {0.0, 1.0};
  company **names = new company *[n];
  const double x[] = {0.0, 3.0}, lam[] = {lambda, lambda};
  for (int i = 0; i < n; i++) names[i] = init_company_cov_cst(1, x, lam, 1.0 / n, 0.4);
  CDO *cdo = init_CDO(n, names, 3, dates, 2, K);
  loss_grid *t = init_fine_grid(cdo->dates, 2);
  for (double rho : {0.0, 0.3}) {
    SCOPED_TRACE(rho);
    copula *cop = init_gaussian_copula(rho);
    double total = 0.0;
    for (int v = 0; v < cop->size; v++) total += cop->weights[v];
    cond_prob *cp = init_cond_prob(cdo, cop, t);
    const CdoDistribution dist = lg_numdef(cdo, cop, t, cp);
    ASSERT_EQ(dist.size(), static_cast<size_t>(t->size));
    for (int d = 0; d < t->size; d++) {
      double sum = 0.0;
      for (double p : dist[d]) sum += p;
      EXPECT_NEAR(sum, total, 1e-12);
      EXPECT_NEAR(sum, 1.0, 1e-12);
      if (rho != 0.0) continue;
      const double p = 1.0 - std::exp(-lambda * t->data[d]);
      for (int k = 0; k <= n; k++) {
        const double binom =
            std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) +
                     k * std::log(p) + (n - k) * std::log1p(-p));
        EXPECT_NEAR(dist[d][k], binom, 1e-12) << "d " << d << " k " << k;
      }
    }
    free_cond_prob(cp);
    free_copula(&cop);
  }
  free_grid(t);
  free_cdo(&cdo);
}

// The Fourier loss builder (nominal file of equal values, the non-homogeneous
// branch) against the default-count recursion (homogeneous branch) on the
// same portfolio, for each copula of the model with both loss routines of
// the two-factor Student copula.
TEST_F(CopulaLgTest, FourierBranchAgreesWithRecursion) {
  struct Case {
    int key;
    std::vector<double> params;
  };
  const Case cases[] = {{COPULA_GAUSSIAN, {0.03}},
                        {COPULA_GAUSSIAN, {0.6}},
                        {COPULA_CLAYTON, {0.2}},
                        {COPULA_NIG, {0.06, 1.2558, 0.2231}},
                        {COPULA_STUDENT, {0.3, 5}}};
  const std::string file = testing::TempDir() + "/lg_equal_nominals.dat";
  // 100 names of nominal 0.01 over one year: each default moves the loss by
  // one step of the loss grid.
  opt()[STDNDC_MATURITY].Vvalue.V_DOUBLE = 1.0;
  LG.Par[COPULA_LG_SUBDIVISIONS].Vvalue.V_INT = 1;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    SCOPED_TRACE(c.params[0]);
    set_copula(c.key, c.params);
    opt()[STDNDC_NOMINALS].Vvalue.V_INT = STDNDC_HOMOGENEOUS;
    Legs hom, fourier;
    ASSERT_EQ(run(&hom), 0);
    use_nominal_file(file, 100, 0.01);
    ASSERT_EQ(run(&fourier), 0);
    for (int j = 0; j < 4; j++) {
      SCOPED_TRACE(j);
      EXPECT_NEAR(fourier.dleg[j], hom.dleg[j], 1e-3 * std::fabs(hom.dleg[j]) + 1e-14);
      EXPECT_NEAR(fourier.pleg[j], hom.pleg[j], 1e-3 * hom.pleg[j]);
      EXPECT_GT(hom.price[j], 0.0);
    }
  }
  std::remove(file.c_str());
}

// Refused inputs: an error index with a message, never a price.
TEST_F(CopulaLgTest, Refusals) {
  Legs got;
  const std::string file = testing::TempDir() + "/lg_short_nominals.dat";
  struct Step {
    const char *what;
    std::function<void()> set;
    int expected;
  };
  const Step steps[] = {
      {"no payment date", [] { opt()[STDNDC_MATURITY].Vvalue.V_DOUBLE = 0.2; }, COMPUTATION_FAILED},
      {"no coupon", [] { opt()[STDNDC_COUPONS].Vvalue.V_INT = 0; }, COMPUTATION_FAILED},
      {"subdivisions", [] { LG.Par[COPULA_LG_SUBDIVISIONS].Vvalue.V_INT = 0; }, COMPUTATION_FAILED},
      {"tranches",
       [] {
         set_tranches({0, 0.06, 0.03, 1});
       },
       COMPUTATION_FAILED},
      {"rho", [] { set_copula(COPULA_GAUSSIAN, {1.5}); }, COMPUTATION_FAILED},
      {"copula entries", [] { set_copula(COPULA_NIG, {0.06}); }, COMPUTATION_FAILED},
      {"recovery",
       [] {
         member(&mod()[COPULA_RECOVERY_TYPE], COPULA_RECOVERY_CONSTANT)->Vvalue.V_DOUBLE = 1.0;
       },
       COMPUTATION_FAILED},
      {"short file", [&] { use_nominal_file(file, 40, 0.025); }, COMPUTATION_FAILED},
      {"missing file",
       [&] {
         use_nominal_file(file, 1, 1);
         std::remove(file.c_str());
       },
       UNABLE_TO_OPEN_FILE},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.what);
    TearDown();
    SetUp();
    s.set();
    EXPECT_EQ(run(&got), s.expected);
  }
  std::remove(file.c_str());

  // Working storage over the memory budget is refused before it is taken.
  TearDown();
  SetUp();
  setenv("QUORVEL_MEMORY_BUDGET", "1M", 1);
  EXPECT_EQ(run(&got), MEMORY_ALLOCATION_FAILURE);
  unsetenv("QUORVEL_MEMORY_BUDGET");

  // A method code without a loss computation is an error, not an empty
  // success.
  const double K[] = {0.0, 1.0};
  CdoPricingInputs one;
  one.n = 1;
  one.nominals = {1.0};
  one.intensities = {0.01};
  one.curve_t = {0.0, 1.0};
  one.curve_r = {0.0, 0.04};
  one.dates = {1.0};
  one.m = 1;
  one.tranches = K;
  one.method_params = {1, 100};
  one.recovery_key = COPULA_RECOVERY_CONSTANT;
  one.recovery = {0.4};
  one.copula_key = COPULA_GAUSSIAN;
  one.copula_params = {0.1};
  double spread = -1, dleg = -1, pleg = -1;
  EXPECT_EQ(price_cdo(one, 5, &spread, &dleg, &pleg), UNTREATED_CASE);
  EXPECT_EQ(spread, -1);
}

// The model's check refuses what no method can price, with the value's
// name and range: each copula's parameters outside its model (a factor
// loading at 1, a Clayton parameter at 1, the NIG law's alpha not above
// |beta|, fewer than 1 degree of freedom of the Student copula, a double t
// without variances), too few entries, a negative intensity, a recovery of
// 1 or outside [0, 1], uniform bounds in the wrong order. The defaults of
// every copula pass.
TEST_F(CopulaLgTest, ModelDomain) {
  auto check = [] { return COPULA_model.Check(1, nullptr, &COPULA_model); };
  for (int key = 1; key <= 5; key++) {
    mod()[COPULA_COPULA].Vvalue.V_INT = key;
    EXPECT_EQ(check(), 0) << key;
  }
  struct Case {
    int key;
    std::vector<double> params;
    const char *message;
  } cases[] = {
      {COPULA_GAUSSIAN,
       {1.0},
       "Bad value 1 for entry 1 of Copula Parameters (rho): it must be "
       "greater than -1 and less than 1"},
      {COPULA_CLAYTON, {1.0}, "(theta): it must be greater than 0 and less than 1"},
      {COPULA_NIG,
       {0.3, 0.2, 0.5},
       "Bad value 0.2 for entry 2 of Copula Parameters (alpha): it "
       "must be greater than |beta| (0.5)"},
      {COPULA_NIG, {0.3}, "Copula Parameters of 1 entries must form 3 entries for this copula"},
      {COPULA_STUDENT,
       {0.3, 0.8},
       "Bad value 0.8 for entry 2 of Copula Parameters (degrees of "
       "freedom): it must be at least 1"},
      {COPULA_STUDENT, {-1.2, 5}, "(rho): it must be greater than -1 and less than 1"},
      {COPULA_DOUBLE_T,
       {0.3, 2.0, 5},
       "(degrees of freedom of the factor): it must be greater "
       "than 2"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    TearDown();
    SetUp();
    set_copula(c.key, c.params);
    testing::internal::CaptureStdout();
    EXPECT_GE(check(), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(c.message), std::string::npos);
  }
  struct Member {
    const char *what;
    std::function<void()> set;
    const char *message;
  } members[] = {
      {"intensity",
       [] {
         member(&mod()[COPULA_INTENSITY_TYPE], COPULA_INTENSITY_HOMOGENEOUS)->Vvalue.V_DOUBLE =
             -0.01;
       },
       "Bad value -0.01 for Intensity: it must be at least 0"},
      {"recovery 1",
       [] {
         member(&mod()[COPULA_RECOVERY_TYPE], COPULA_RECOVERY_CONSTANT)->Vvalue.V_DOUBLE = 1.0;
       },
       "Bad value 1 for Recovery: it must be at least 0 and less than 1"},
      {"recovery 1.5",
       [] {
         member(&mod()[COPULA_RECOVERY_TYPE], COPULA_RECOVERY_CONSTANT)->Vvalue.V_DOUBLE = 1.5;
       },
       "Bad value 1.5 for Recovery"},
      {"uniform order",
       [] {
         mod()[COPULA_RECOVERY_TYPE].Vvalue.V_INT = COPULA_RECOVERY_UNIFORM;
         KovaVect *v = member(&mod()[COPULA_RECOVERY_TYPE], COPULA_RECOVERY_UNIFORM)->Vvalue.V_VECT;
         v->array[0] = 0.5;
         v->array[1] = 0.3;
       },
       "Bad value 0.5 for entry 1 of Recovery: it must be less than entry 2 (0.3)"},
      {"uniform range",
       [] {
         mod()[COPULA_RECOVERY_TYPE].Vvalue.V_INT = COPULA_RECOVERY_UNIFORM;
         member(&mod()[COPULA_RECOVERY_TYPE], COPULA_RECOVERY_UNIFORM)->Vvalue.V_VECT->array[1] =
             1.2;
       },
       "Bad value 1.2 for entry 2 of Recovery: it must be between 0 and 1"},
  };
  for (const Member &m : members) {
    SCOPED_TRACE(m.what);
    TearDown();
    SetUp();
    m.set();
    testing::internal::CaptureStdout();
    EXPECT_EQ(check(), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(m.message), std::string::npos);
  }
}

}  // namespace
