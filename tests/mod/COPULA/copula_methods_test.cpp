// Factor-copula CDO tranches by the Stein, Hull-White, Monte Carlo and
// saddle-point methods: against the Laurent-Gregory recursion and the
// independent valuation, the Monte Carlo legs against their own standard
// errors, the Student copula against a simulation of the same copula, the
// copulas each method refuses, reproducibility, and the edge cases of the
// loss builders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/paths.h"
#include "kova/kova_rand.h"
#include "mod/COPULA/COPULA_STDNDc/copula_stdndc.h"
#include "mod/COPULA/copula.h"
#include "opt/STDNDc/STDNDc.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/COPULA/cdo_reference.h"

namespace {

using namespace cdo_reference;

PricingMethod *const kMethods[] = {&COPULA_STDNDc_Stein, &COPULA_STDNDc_LaurentGregory,
                                   &COPULA_STDNDc_HullWhite, &COPULA_STDNDc_MonteCarlo,
                                   &COPULA_STDNDc_Saddlepoint};
PricingMethod &ST = COPULA_STDNDc_Stein;
PricingMethod &LG = COPULA_STDNDc_LaurentGregory;
PricingMethod &HW = COPULA_STDNDc_HullWhite;
PricingMethod &MC = COPULA_STDNDc_MonteCarlo;
PricingMethod &SP = COPULA_STDNDc_Saddlepoint;

std::vector<double> values(const KovaVect *v) { return {v->array, v->array + v->size}; }

class CopulaMethodsTest : public testing::Test, public CdoParams {
 protected:
  void SetUp() override {
    InitErrorMsg();
    snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
    COPULA_model.init = 0;
    ASSERT_EQ(COPULA_Init(&COPULA_model), 0);
    STDNDc_CDO.init = 0;
    ASSERT_EQ(STDNDc_CDO.Init(&STDNDc_CDO, &COPULA_model), 0);
    for (PricingMethod *m : kMethods) {
      m->init = 0;
      ASSERT_EQ(m->Init(m, &STDNDc_CDO), 0);
    }
  }
  void TearDown() override {
    for (PricingMethod *m : kMethods) free_quorvel_method(m);
    free_quorvel_option(&STDNDc_CDO);
    free_quorvel_model(&COPULA_model);
  }

  static void set_intensity(double lambda) {
    member(&mod()[COPULA_INTENSITY_TYPE], COPULA_INTENSITY_HOMOGENEOUS)->Vvalue.V_DOUBLE = lambda;
  }
  // A smaller deal: n names over T years.
  static void smaller(int n, double T) {
    mod()[COPULA_COMPANIES].Vvalue.V_INT = n;
    opt()[STDNDC_MATURITY].Vvalue.V_DOUBLE = T;
  }
  static int run(PricingMethod &m, Legs *out) {
    const int status = m.Compute(opt(), mod(), &m);
    out->price = values(m.Res[COPULA_RES_PRICE].Vvalue.V_VECT);
    out->dleg = values(m.Res[COPULA_RES_DLEG].Vvalue.V_VECT);
    out->pleg = values(m.Res[COPULA_RES_PLEG].Vvalue.V_VECT);
    return status;
  }
};

TEST_F(CopulaMethodsTest, RecordsOffered) {
  const char *names[] = {"Stein", "Laurent_Gregory", "Hull_White", "Monte_Carlo", "Saddlepoint"};
  for (int i = 0; i < 5; i++) EXPECT_EQ(find_method(COPULA_STDNDc_methods, names[i]), kMethods[i]);

  EXPECT_STREQ(ST.Par[COPULA_STEIN_SUBDIVISIONS].Vname, "N subdvisions");
  EXPECT_STREQ(ST.Par[COPULA_STEIN_GENERATOR].Vname, "RandomGenerator");
  EXPECT_STREQ(HW.Par[COPULA_HW_SUBDIVISIONS].Vname, "N subdvisions");
  EXPECT_STREQ(MC.Par[COPULA_MC_SIMULATIONS].Vname, "N simulations");
  EXPECT_EQ(MC.Par[COPULA_MC_SIMULATIONS].Vvalue.V_INT, 10000);
  EXPECT_STREQ(MC.Par[COPULA_MC_CONTROL].Vname, "Use control variate");
  EXPECT_EQ(MC.Par[COPULA_MC_CONTROL].Vvalue.V_INT, 0);
  EXPECT_STREQ(SP.Par[COPULA_SADDLE_SUBDIVISIONS].Vname, "N subdivisions");
  STDNDc_CDO_HEDGING.init = 0;
  STDNDc_CDO_HEDGING.Init(&STDNDc_CDO_HEDGING, &COPULA_model);
  for (PricingMethod *m : kMethods) {
    EXPECT_EQ(m->ChkOpt(&STDNDc_CDO, &COPULA_model), 0) << m->Name;
    EXPECT_NE(m->ChkOpt(&STDNDc_CDO_HEDGING, &COPULA_model), 0) << m->Name;
    EXPECT_EQ(m->Res[COPULA_RES_PRICE].Vvalue.V_VECT->size, 4) << m->Name;
  }
  free_quorvel_option(&STDNDc_CDO_HEDGING);
}

// The Hull-White recursion on the odds and the Laurent-Gregory recursion
// build the same law: their legs agree to 1e-8, one- and two-factor, and
// with a correlation at which the odds identities lose precision at the
// extreme factor points (those points go through the product recursion).
TEST_F(CopulaMethodsTest, HullWhiteAgreesWithLaurentGregory) {
  struct Case {
    int copula;
    std::vector<double> params;
    double intensity;
  } cases[] = {{COPULA_GAUSSIAN, {0.03}, 0.01},
               {COPULA_GAUSSIAN, {0.7}, 0.05},
               {COPULA_STUDENT, {0.3, 5}, 0.02},
               {COPULA_NIG, {0.3, 1.2, 0.3}, 0.02}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.copula);
    TearDown();
    SetUp();
    smaller(40, 2.0);
    set_copula(c.copula, c.params);
    set_intensity(c.intensity);
    HW.Par[COPULA_HW_SUBDIVISIONS].Vvalue.V_INT = 2;
    LG.Par[COPULA_LG_SUBDIVISIONS].Vvalue.V_INT = 2;
    Legs hw, lg;
    ASSERT_EQ(run(HW, &hw), 0);
    ASSERT_EQ(run(LG, &lg), 0);
    for (int j = 0; j < 4; j++) {
      EXPECT_NEAR(hw.dleg[j], lg.dleg[j], 1e-8) << j;
      EXPECT_NEAR(hw.pleg[j], lg.pleg[j], 1e-8) << j;
      EXPECT_TRUE(std::isfinite(hw.price[j]));
    }
  }
}

// A one-factor homogeneous Hull-White pricing leaves no file in the working
// directory (its conditional probabilities stay in memory), nor does a
// Student one; the Clayton copula is refused.
TEST_F(CopulaMethodsTest, HullWhiteWritesNoFileAndRefusesClayton) {
  std::remove("cp-hw.dat");
  smaller(3, 1.0);
  Legs got;
  ASSERT_EQ(run(HW, &got), 0);
  EXPECT_FALSE(std::ifstream("cp-hw.dat").good());
  set_copula(COPULA_STUDENT, {0.3, 5});
  ASSERT_EQ(run(HW, &got), 0);
  EXPECT_FALSE(std::ifstream("cp-hw.dat").good());
  set_copula(COPULA_CLAYTON, {0.3});
  EXPECT_EQ(run(HW, &got), COPULA_NOT_HANDLED);
}

// Non-homogeneous branch: each name moves the loss by its own loss given
// default placed on the grid. Uniform recovery against the Fourier loss
// builder, and a nominal file of 100 x 0.01 against the default-count
// recursion.
TEST_F(CopulaMethodsTest, HullWhiteLossBuilder) {
  mod()[COPULA_RECOVERY_TYPE].Vvalue.V_INT = COPULA_RECOVERY_UNIFORM;
  set_intensity(0.03);
  smaller(50, 2.0);
  HW.Par[COPULA_HW_SUBDIVISIONS].Vvalue.V_INT = 2;
  LG.Par[COPULA_LG_SUBDIVISIONS].Vvalue.V_INT = 2;
  Legs got, fourier;
  ASSERT_EQ(run(HW, &got), 0);
  ASSERT_EQ(run(LG, &fourier), 0);
  // Losses split between grid points add a little spread: 1% on the first
  // two tranches, 4% on the thin third one, 0.01 bp on the senior one.
  const double tol[] = {0.01, 0.01, 0.04, 0.0};
  for (int j = 0; j < 4; j++) {
    SCOPED_TRACE(j);
    EXPECT_NEAR(got.price[j], fourier.price[j],
                fourier.price[j] < 1 ? 0.01 : tol[j] * fourier.price[j]);
  }

  TearDown();
  SetUp();
  smaller(100, 2.0);
  const std::string file = testing::TempDir() + "/hw_nominals.dat";
  FILE *f = fopen(file.c_str(), "w");
  for (int i = 0; i < 100; i++) fprintf(f, "0.01\n");
  fclose(f);
  opt()[STDNDC_NOMINALS].Vvalue.V_INT = STDNDC_NON_HOMOGENEOUS;
  snprintf(member(&opt()[STDNDC_NOMINALS], STDNDC_NON_HOMOGENEOUS)->Vvalue.V_FILENAME,
           QUORVEL_PATH_SIZE, "%s", file.c_str());
  set_copula(COPULA_GAUSSIAN, {0.4});
  Legs grid, lg;
  ASSERT_EQ(run(HW, &grid), 0);
  opt()[STDNDC_NOMINALS].Vvalue.V_INT = STDNDC_HOMOGENEOUS;
  ASSERT_EQ(run(LG, &lg), 0);
  for (int j = 0; j < 4; j++) {
    EXPECT_NEAR(grid.dleg[j], lg.dleg[j], 1e-10) << j;
    EXPECT_NEAR(grid.pleg[j], lg.pleg[j], 1e-10) << j;
  }
  std::remove(file.c_str());
}

// A factor point where a name surely defaults keeps its weight: the law
// of the number of defaults still adds up to the weights' total.
TEST(CopulaHullWhiteBuilder, CertainDefaultKeepsItsMass) {
  const double x[] = {0.0, 1.0}, lam[] = {0.1, 0.1}, date[] = {1.0}, K[] = {0.0, 1.0};
  const int n = 5;
  company **names = new company *[n];
  for (int i = 0; i < n; i++) names[i] = init_company_cov_cst(1, x, lam, 0.2, 0.4);
  CDO *cdo = init_CDO(n, names, 1, date, 2, K);
  copula *cop = init_gaussian_copula(0.5);
  loss_grid *t = init_fine_grid(cdo->dates, 1);
  cond_prob *cp = init_cond_prob(cdo, cop, t);
  for (int v = 0; v < 10; v++) cp->p[2][0][v] = 1.0;  // name 2 defaults surely there
  const CdoDistribution hw = hw_numdef(cdo, cop, t, cp);
  const CdoDistribution lg = lg_numdef(cdo, cop, t, cp);
  double total = 0.0, weights = 0.0;
  for (int l = 0; l <= n; l++) {
    total += hw[0][l];
    EXPECT_NEAR(hw[0][l], lg[0][l], 1e-14) << l;
  }
  for (int v = 0; v < cop->size; v++) weights += cop->weights[v];
  EXPECT_NEAR(total, weights, 1e-12);
  free_cond_prob(cp);
  free_grid(t);
  free_copula(&cop);
  free_cdo(&cdo);
}

// Sum and sum of squares of the per-path legs of a one-path function: the
// mean and its standard error.
struct PathStats {
  std::vector<double> mean, se;
};

PathStats path_stats(const CDO *cdo, copula *cop, const step_fun *R, long N, CdoOnePath one) {
  const int m = cdo->n_tranches - 1;
  std::vector<double> s(m, 0.0), s2(m, 0.0), legs(m);
  std::vector<int> names(cdo->n_companies);
  std::vector<double> times(cdo->n_companies);
  for (long k = 0; k < N; k++) {
    EXPECT_EQ(one(cdo, cop, R, names.data(), times.data(), legs.data()), 0);
    for (int j = 0; j < m; j++) {
      s[j] += legs[j];
      s2[j] += legs[j] * legs[j];
    }
  }
  PathStats st{std::vector<double>(m), std::vector<double>(m)};
  for (int j = 0; j < m; j++) {
    st.mean[j] = s[j] / N;
    st.se[j] = std::sqrt(std::fmax(s2[j] / N - st.mean[j] * st.mean[j], 0.0) / N);
  }
  return st;
}

// A single simulation is no estimate: refused with its range; two price.
TEST_F(CopulaMethodsTest, MonteCarloNeedsTwoSimulations) {
  smaller(20, 2.0);
  Legs legs;
  for (int N : {1, 2}) {
    MC.Par[COPULA_MC_SIMULATIONS].Vvalue.V_INT = N;
    EXPECT_EQ(run(MC, &legs), N < 2 ? COMPUTATION_FAILED : 0) << N;
  }
}

// Monte Carlo: the legs of the pricing are the means of the one-path legs
// on the same draws, and lie within 3 standard errors of the
// Laurent-Gregory legs (Gaussian defaults and the Student copula); two
// pricings are identical; with a homogeneous portfolio the control variate
// leaves the Laurent-Gregory legs on the payment-date grid.
TEST_F(CopulaMethodsTest, MonteCarloAgainstRecursion) {
  struct Case {
    int copula;
    std::vector<double> params;
  } cases[] = {{COPULA_GAUSSIAN, {0.3}}, {COPULA_STUDENT, {0.3, 5}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.copula);
    TearDown();
    SetUp();
    smaller(50, 3.0);
    set_copula(c.copula, c.params);
    set_intensity(0.03);
    const long N = 4000;
    MC.Par[COPULA_MC_SIMULATIONS].Vvalue.V_INT = N;
    Legs mc, again, lg;
    ASSERT_EQ(run(MC, &mc), 0);
    ASSERT_EQ(run(MC, &again), 0);
    EXPECT_EQ(mc.price, again.price);
    EXPECT_EQ(mc.dleg, again.dleg);
    ASSERT_EQ(run(LG, &lg), 0);

    // The same portfolio and draws, path by path.
    const int n = 50;
    const double x[] = {0.0, 3.0}, lam[] = {0.03, 0.03}, K[] = {0, 0.03, 0.06, 0.1, 1};
    std::vector<double> dates(12);
    for (int k = 0; k < 12; k++) dates[k] = (k + 1) / 4.0;
    company **names = new company *[n];
    for (int i = 0; i < n; i++) names[i] = init_company_cov_cst(1, x, lam, 1.0 / n, 0.4);
    ASSERT_EQ(kova_rand_init(0, 1, 1), 0);
    CDO *cdo = init_CDO(n, names, 12, dates.data(), 5, K);
    copula *cop = init_copula(c.copula, c.params.data());
    const double ct[] = {0.0, 3.0}, cr[] = {0.0, 0.12};
    step_fun *R = init_cont_linear_sf(1, ct, cr);
    const PathStats pay = path_stats(cdo, cop, R, N, mc_payment_one_leg);
    const PathStats def = path_stats(cdo, cop, R, N, mc_default_one_leg);
    for (int j = 0; j < 4; j++) {
      SCOPED_TRACE(j);
      EXPECT_NEAR(mc.pleg[j], pay.mean[j], 1e-12);
      EXPECT_NEAR(mc.dleg[j], def.mean[j], 1e-12);
      EXPECT_NEAR(mc.dleg[j], lg.dleg[j], 3 * def.se[j] + 0.005 * lg.dleg[j] + 1e-12);
      EXPECT_NEAR(mc.pleg[j], lg.pleg[j], 3 * pay.se[j] + 0.005 * lg.pleg[j]);
    }
    free_step_fun(&R);
    free_copula(&cop);
    free_cdo(&cdo);

    MC.Par[COPULA_MC_CONTROL].Vvalue.V_INT = 1;
    LG.Par[COPULA_LG_SUBDIVISIONS].Vvalue.V_INT = 1;
    Legs cv;
    ASSERT_EQ(run(MC, &cv), 0);
    ASSERT_EQ(run(LG, &lg), 0);
    for (int j = 0; j < 4; j++) {
      EXPECT_NEAR(cv.dleg[j], lg.dleg[j], 1e-12) << j;
      EXPECT_NEAR(cv.pleg[j], lg.pleg[j], 1e-12) << j;
    }
  }
}

// Stein: within a few per cent of the Laurent-Gregory spreads at the
// defaults, with the Student copula and in the non-homogeneous computation
// (a nominal file of 100 x 0.01); uniform recoveries drawn from the chosen
// generator give the same result twice.
TEST_F(CopulaMethodsTest, SteinAgainstRecursion) {
  Legs st, lg;
  ASSERT_EQ(run(ST, &st), 0);
  ASSERT_EQ(run(LG, &lg), 0);
  for (int j = 0; j < 3; j++) EXPECT_NEAR(st.price[j], lg.price[j], 0.02 * lg.price[j]) << j;
  EXPECT_NEAR(st.price[3], lg.price[3], 0.01);

  set_copula(COPULA_STUDENT, {0.3, 5});
  smaller(50, 3.0);
  set_intensity(0.03);
  ASSERT_EQ(run(ST, &st), 0);
  ASSERT_EQ(run(LG, &lg), 0);
  for (int j = 0; j < 3; j++) EXPECT_NEAR(st.price[j], lg.price[j], 0.05 * lg.price[j]) << j;

  mod()[COPULA_RECOVERY_TYPE].Vvalue.V_INT = COPULA_RECOVERY_UNIFORM;
  Legs again;
  ASSERT_EQ(run(ST, &st), 0);
  ASSERT_EQ(run(ST, &again), 0);
  EXPECT_EQ(st.price, again.price);
  ASSERT_EQ(run(LG, &lg), 0);
  for (int j = 0; j < 3; j++) EXPECT_NEAR(st.price[j], lg.price[j], 0.05 * lg.price[j]) << j;
}

// Stein's own time grid: 2.6 years with 4 coupons a year are D = 10 periods
// of 0.26 ending at the maturity. A tranche above every loss pays its full
// premium on that grid.
TEST_F(CopulaMethodsTest, SteinPeriodsEndAtMaturity) {
  opt()[STDNDC_MATURITY].Vvalue.V_DOUBLE = 2.6;
  set_tranches({0, 0.03, 0.7, 1});
  Legs st;
  ASSERT_EQ(run(ST, &st), 0);
  double annuity = 0.0;
  for (int p = 1; p <= 10; p++) annuity += 0.26 * std::exp(-0.04 * 0.26 * p);
  EXPECT_NEAR(st.pleg[2], 0.3 * annuity, 1e-12);
  EXPECT_NEAR(st.dleg[2], 0.0, 1e-15);

  // Time steps beyond the memory budget (or an int) are refused.
  ST.Par[COPULA_STEIN_SUBDIVISIONS].Vvalue.V_INT = 200000000;
  EXPECT_EQ(run(ST, &st), MEMORY_ALLOCATION_FAILURE);
  ST.Par[COPULA_STEIN_SUBDIVISIONS].Vvalue.V_INT = 4;
  ST.Par[COPULA_STEIN_GENERATOR].Vvalue.V_INT = 99;
  EXPECT_EQ(run(ST, &st), COMPUTATION_FAILED);
}

// Where every name surely defaults the loss is certain: the expected excess
// loss is (loss - K)^+, not 0, in both Stein computations.
TEST(CopulaSteinPieces, CertainLossKeepsItsExcess) {
  SteinTable table;
  table.Q = 1;
  table.n = 3;
  table.times = 1;
  table.p.assign(3, 1.0);
  const double nominal[] = {0.2, 0.3, 0.5}, recovery[] = {0.4, 0.4, 0.4};
  EXPECT_NEAR(esperance_aux(0.1, 0, 0, 3, nominal, recovery, table), 0.5, 1e-15);
  EXPECT_EQ(esperance_aux(0.7, 0, 0, 3, nominal, recovery, table), 0.0);
  table.p.assign(3, 0.0);
  EXPECT_EQ(esperance_aux(0.0, 0, 0, 3, nominal, recovery, table), 0.0);
  const SteinPortfolio pf{100.0, 0.04, 0.01};
  EXPECT_NEAR(esperance_V(pf, 0.4, 0.1, 0.0, 1.0), 0.5, 1e-15);
}

// Saddle point: within 5% of the Laurent-Gregory spreads, 10% on the third
// tranche (the
// senior tranche, priced with the exact law above 1 - R, within 0.01 bp); a
// first attachment point above 0 prices the tranche, not [0, a_1]; the
// Clayton and Student copulas are refused.
TEST_F(CopulaMethodsTest, SaddlepointAgainstRecursion) {
  smaller(50, 3.0);
  set_intensity(0.02);
  SP.Par[COPULA_SADDLE_SUBDIVISIONS].Vvalue.V_INT = 1;
  LG.Par[COPULA_LG_SUBDIVISIONS].Vvalue.V_INT = 1;
  Legs sp, lg;
  ASSERT_EQ(run(SP, &sp), 0);
  ASSERT_EQ(run(LG, &lg), 0);
  // The approximation's own error, largest on the thin third tranche.
  for (int j = 0; j < 2; j++) EXPECT_NEAR(sp.price[j], lg.price[j], 0.05 * lg.price[j]) << j;
  EXPECT_NEAR(sp.price[2], lg.price[2], 0.1 * lg.price[2]);
  EXPECT_NEAR(sp.price[3], lg.price[3], 0.01);

  set_tranches({0.03, 0.06, 1});
  Legs upper;
  ASSERT_EQ(run(SP, &upper), 0);
  EXPECT_NEAR(upper.dleg[0], sp.dleg[1], 1e-12);
  EXPECT_NEAR(upper.pleg[0], sp.pleg[1], 1e-12);

  set_copula(COPULA_CLAYTON, {0.3});
  EXPECT_EQ(run(SP, &sp), COPULA_NOT_HANDLED);
  set_copula(COPULA_STUDENT, {0.3, 5});
  EXPECT_EQ(run(SP, &sp), COPULA_NOT_HANDLED);
  set_copula(COPULA_NIG, {0.3, 1.2, 0.3});
  smaller(5, 1.0);
  EXPECT_EQ(run(SP, &sp), 0);
  set_copula(COPULA_DOUBLE_T, {0.3, 4, 4});
  smaller(5, 1.0);
  EXPECT_EQ(run(SP, &sp), 0);
}

// The Student copula covers the whole mixing law: where the whole tranche
// is wiped out its default leg is the discounted width under any copula
// (the Gaussian one as reference), and names that cannot default cost
// nothing. Both exact recursions agree (the Stein approximation of ten
// names is a Poisson law, far from this case by design).
TEST_F(CopulaMethodsTest, StudentCopulaKeepsItsMass) {
  smaller(10, 1.0);
  set_intensity(5.0);
  set_tranches({0, 0.1, 1});
  Legs gauss;
  ASSERT_EQ(run(LG, &gauss), 0);
  set_copula(COPULA_STUDENT, {0.3, 5});
  for (PricingMethod *m : {&LG, &HW}) {
    Legs got;
    ASSERT_EQ(run(*m, &got), 0) << m->Name;
    EXPECT_NEAR(got.dleg[0], gauss.dleg[0], 0.005 * gauss.dleg[0]) << m->Name;
  }
  set_intensity(0.0);
  for (PricingMethod *m : {&ST, &LG, &HW, &MC}) {
    Legs got;
    ASSERT_EQ(run(*m, &got), 0) << m->Name;
    EXPECT_EQ(got.price[0], 0.0) << m->Name;
  }
}

// The losses of the first payment period are discounted and accrued within
// it, as those of every other period: with annual coupons and a fast-eaten
// equity tranche the analytic methods follow the continuous-time valuation
// (the grid that started at the first payment date priced the equity
// tranche 28% low here).
TEST_F(CopulaMethodsTest, FirstPeriodAgainstIndependentValuation) {
  smaller(30, 3.0);
  set_intensity(0.05);
  set_copula(COPULA_GAUSSIAN, {0.3});
  opt()[STDNDC_COUPONS].Vvalue.V_INT = 1;
  const std::vector<double> K = {0, 0.03, 0.06, 0.1, 1};
  const Legs ref =
      reference_legs(30, 0.04, 0.3, 0.05, 3.0, 1, K, constant_recovery_payoffs(30, 0.4, K));
  // Four steps a year against 48 (0.5% on the equity tranche), and the
  // saddle-point expansion's own error on top (2.6% on the second tranche).
  const struct {
    PricingMethod *m;
    double tol;
  } cases[] = {{&LG, 0.01}, {&HW, 0.01}, {&SP, 0.03}, {&ST, 0.01}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.m->Name);
    Legs got;
    ASSERT_EQ(run(*c.m, &got), 0);
    for (int j = 0; j < 3; j++) {
      SCOPED_TRACE(j);
      EXPECT_NEAR(got.price[j], ref.price[j], c.tol * ref.price[j]);
      EXPECT_NEAR(got.pleg[j], ref.pleg[j], c.tol * ref.pleg[j]);
    }
  }
}

// Stein in small pools: the Poisson approximation of few expected defaults
// keeps its correction also below one default's loss and is summed over the
// whole Poisson law; names that lose the same take it in the
// non-homogeneous computation too (a file of equal nominals with the
// homogeneous intensity). Within 2.5% of the recursion where the old
// computation was up to 30% off; a pool of fewer than 10 names is refused.
TEST_F(CopulaMethodsTest, SteinSmallPools) {
  struct Case {
    int n;
    double lambda, rho;
    bool file;
  } cases[] = {{12, 0.2, 0.3, false},
               {15, 0.05, 0.6, false},
               {20, 0.2, 0.03, false},
               {20, 0.05, 0.6, true},
               {30, 0.01, 0.6, true}};
  const std::string file = testing::TempDir() + "/stein_equal_nominals.dat";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.n);
    SCOPED_TRACE(c.lambda);
    TearDown();
    SetUp();
    smaller(c.n, 5.0);
    set_intensity(c.lambda);
    set_copula(COPULA_GAUSSIAN, {c.rho});
    Legs st, lg;
    ASSERT_EQ(run(LG, &lg), 0);
    if (c.file) {
      FILE *f = fopen(file.c_str(), "w");
      for (int i = 0; i < c.n; i++) fprintf(f, "%.17g\n", 1.0 / c.n);
      fclose(f);
      opt()[STDNDC_NOMINALS].Vvalue.V_INT = STDNDC_NON_HOMOGENEOUS;
      snprintf(member(&opt()[STDNDC_NOMINALS], STDNDC_NON_HOMOGENEOUS)->Vvalue.V_FILENAME,
               QUORVEL_PATH_SIZE, "%s", file.c_str());
    }
    ASSERT_EQ(run(ST, &st), 0);
    for (int j = 0; j < 4; j++) {
      if (lg.price[j] > 1.0) {
        EXPECT_NEAR(st.price[j], lg.price[j], 0.025 * lg.price[j]) << j;
      }
    }
  }
  std::remove(file.c_str());
  TearDown();
  SetUp();
  smaller(9, 5.0);
  Legs st;
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(ST, &st), COMPUTATION_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("at least 10 names (the pool has 9)"),
            std::string::npos);
}

// Copulas with heavy tails, where defaults gather at extreme factor values:
// the recursions on the copulas' factor grids against the simulation of the
// same copula's default times (3 standard errors plus 0.5%).
TEST_F(CopulaMethodsTest, HeavyTailedCopulasAgainstSimulation) {
  struct Case {
    int copula;
    std::vector<double> params;
  } cases[] = {
      {COPULA_STUDENT, {0.3, 1.5}}, {COPULA_CLAYTON, {0.5}}, {COPULA_DOUBLE_T, {0.5, 3, 3}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.copula);
    TearDown();
    SetUp();
    smaller(30, 3.0);
    set_copula(c.copula, c.params);
    set_intensity(0.03);
    MC.Par[COPULA_MC_SIMULATIONS].Vvalue.V_INT = 4000;
    LG.Par[COPULA_LG_SUBDIVISIONS].Vvalue.V_INT = 2;
    Legs lg, mc;
    ASSERT_EQ(run(LG, &lg), 0);
    ASSERT_EQ(run(MC, &mc), 0);
    // The standard errors of the two legs, from the paths of the same draws.
    const int n = 30;
    const double x[] = {0.0, 3.0}, lam[] = {0.03, 0.03}, K[] = {0, 0.03, 0.06, 0.1, 1};
    std::vector<double> dates(12);
    for (int k = 0; k < 12; k++) dates[k] = (k + 1) / 4.0;
    company **names = new company *[n];
    for (int i = 0; i < n; i++) names[i] = init_company_cov_cst(1, x, lam, 1.0 / n, 0.4);
    ASSERT_EQ(kova_rand_init(0, 1, 1), 0);
    CDO *cdo = init_CDO(n, names, 12, dates.data(), 5, K);
    copula *cop = init_copula(c.copula, c.params.data());
    const double ct[] = {0.0, 3.0}, cr[] = {0.0, 0.12};
    step_fun *R = init_cont_linear_sf(1, ct, cr);
    const PathStats pay = path_stats(cdo, cop, R, 4000, mc_payment_one_leg);
    const PathStats def = path_stats(cdo, cop, R, 4000, mc_default_one_leg);
    for (int j = 0; j < 3; j++) {
      SCOPED_TRACE(j);
      EXPECT_NEAR(mc.dleg[j], def.mean[j], 1e-12);
      EXPECT_NEAR(lg.dleg[j], mc.dleg[j], 3 * def.se[j] + 0.005 * mc.dleg[j]);
      EXPECT_NEAR(lg.pleg[j], mc.pleg[j], 3 * pay.se[j] + 0.005 * mc.pleg[j]);
    }
    free_step_fun(&R);
    free_copula(&cop);
    free_cdo(&cdo);
  }
}

// Work beyond what a pricing may take, and pools beyond the memory budget,
// are refused at once with a message, before anything is allocated: a
// maturity of 100000 years (400000 payment dates) for Stein and the
// simulation, and INT_MAX names for every method.
TEST_F(CopulaMethodsTest, WorkAndStorageBounds) {
  Legs got;
  opt()[STDNDC_MATURITY].Vvalue.V_DOUBLE = 1e5;
  for (PricingMethod *m : {&ST, &MC}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(*m, &got), COMPUTATION_FAILED) << m->Name;
    EXPECT_NE(testing::internal::GetCapturedStdout().find("elementary steps"), std::string::npos)
        << m->Name;
  }
  opt()[STDNDC_MATURITY].Vvalue.V_DOUBLE = 5.0;
  mod()[COPULA_COMPANIES].Vvalue.V_INT = 2147483647;
  for (PricingMethod *m : kMethods) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(*m, &got), MEMORY_ALLOCATION_FAILURE) << m->Name;
    EXPECT_NE(testing::internal::GetCapturedStdout().find("exceeds the memory budget"),
              std::string::npos)
        << m->Name;
  }
}

}  // namespace
