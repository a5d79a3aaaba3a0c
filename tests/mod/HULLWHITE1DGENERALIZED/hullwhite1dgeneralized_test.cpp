// Generalized Hull-White model: the model record and its method table, the
// caplet file reader, the calibration against the Black prices it must
// reprice, the closed forms by parity and against the Black caplet, the
// trees against the closed forms, and the curve range of each.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "common/math/rates/zc_market_data.h"
#include "kova/kova_normal.h"
#include "mod/HULLWHITE1DGENERALIZED/HULLWHITE1DGENERALIZED_STDi/hw1dg_stdi.h"
#include "mod/HULLWHITE1DGENERALIZED/hullwhite1dgeneralized.h"
#include "mod/HULLWHITE1DGENERALIZED/hw1dg_calibration.h"
#include "tests/mod/rate_stdi_harness.h"

namespace {

using namespace rate_stdi;

class Hw1dgTest : public testing::Test {
 protected:
  void SetUp() override {
    HullWhite1DGeneralized_model.init = 0;
    ASSERT_EQ(HullWhite1DGeneralized_Init(&HullWhite1DGeneralized_model), 0);
    init_options(&HullWhite1DGeneralized_model);
  }
  void TearDown() override {
    snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
    free_quorvel_model(&HullWhite1DGeneralized_model);
  }

  static VAR *params() { return HullWhite1DGeneralized_model.ModelParams; }
  static void set_model(double t0, double y, int caplets, double a) {
    params()[HW1DG_CURRENT_DATE].Vvalue.V_DOUBLE = t0;
    params()[HW1DG_INITIAL_YIELD_CURVE].Vvalue.V_INT = HW1DG_FLAT_CURVE;
    lookup_quorvel_enum_par(&params()[HW1DG_INITIAL_YIELD_CURVE], HW1DG_FLAT_CURVE)
        ->Vvalue.V_DOUBLE = y;
    params()[HW1DG_CAPLET_CURVE].Vvalue.V_INT = caplets;
    params()[HW1DG_SPEED].Vvalue.V_DOUBLE = a;
  }
  static double price(PricingMethod &met, Option &o, long steps = 0) {
    const MethodRun r = run(met, o, params(), steps);
    EXPECT_EQ(r.status, 0) << met.Name;
    return r.price;
  }
  // Writes a caplet file into a fresh data directory.
  static std::string data_dir_with(const char *content) {
    static int count = 0;
    const std::string dir = testing::TempDir() + "hw1dg_data_" + std::to_string(count++);
    std::string cmd = "mkdir -p '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    if (content != nullptr) {
      FILE *f = fopen((dir + "/impliedcapletvol_1.dat").c_str(), "w");
      fputs(content, f);
      fclose(f);
    }
    snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s", dir.c_str());
    return dir;
  }
};

TEST_F(Hw1dgTest, ModelRecordAndMethodTable) {
  EXPECT_STREQ(HullWhite1DGeneralized_model.ID, "HullWhite1DGeneralized");
  EXPECT_STREQ(HullWhite1DGeneralized_model.Name, "HullWhite1dGeneralized");
  ASSERT_EQ(HullWhite1DGeneralized_model.nvar, HW1DG_NVAR);
  EXPECT_STREQ(params()[HW1DG_CURRENT_DATE].Vname, "Current Date");
  EXPECT_STREQ(params()[HW1DG_INITIAL_YIELD_CURVE].Vname, "Initial Yield Curve");
  EXPECT_STREQ(params()[HW1DG_CAPLET_CURVE].Vname, "Caplet Curve");
  EXPECT_EQ(params()[HW1DG_CAPLET_CURVE].Venum, &capletcurve);
  EXPECT_EQ(params()[HW1DG_CAPLET_CURVE].Vvalue.V_INT, 1);
  EXPECT_STREQ(capletcurve.members[0].label, "Caplet Volatility Curve 1");
  EXPECT_STREQ(capletcurve.members[1].label, "Caplet Volatility Curve 2");
  EXPECT_STREQ(params()[HW1DG_SPEED].Vname, "Speed of Mean Reversion");
  EXPECT_EQ(params()[HW1DG_SPEED].Vvalue.V_DOUBLE, 0.1);
  EXPECT_EQ(HullWhite1DGeneralized_GetYield(params()), 0.05);

  EXPECT_STREQ(HullWhite1DGeneralized_STDi_pricing.ID, "HullWhite1DGeneralized_STDi");
  expect_method_table(
      HullWhite1DGeneralized_STDi_methods, &HullWhite1DGeneralized_model,
      {{"CF_HullWhite1dG_ZBCallEuro", nullptr, 0, 0, {&STDi_ZeroCouponCallBondEuro}},
       {"CF_HullWhite1dG_ZBPutEuro", nullptr, 0, 0, {&STDi_ZeroCouponPutBondEuro}},
       {"CF_HullWhite1dG_Cap", nullptr, 0, 0, {&STDi_Cap}},
       {"CF_HullWhite1dG_Floor", nullptr, 0, 0, {&STDi_Floor}},
       {"CF_HullWhite1dG_PayerSwaption", nullptr, 0, 0, {&STDi_PayerSwaption}},
       {"CF_HullWhite1dG_ReceiverSwaption", nullptr, 0, 0, {&STDi_ReceiverSwaption}},
       {"TR_HullWhite1dG_ZCBond", "TimeStepNumber", QUORVEL_COUNTTYPE, 100, {&STDi_ZeroCouponBond}},
       {"TR_HullWhite1dG_ZBO",
        "TimeStepNumber",
        QUORVEL_COUNTTYPE,
        200,
        {&STDi_ZeroCouponCallBondEuro, &STDi_ZeroCouponCallBondAmer, &STDi_ZeroCouponPutBondEuro,
         &STDi_ZeroCouponPutBondAmer}},
       {"TR_HullWhite1dG_CapFloor",
        "TimeStepNumber per Period",
        QUORVEL_INTEGERTYPE,
        20,
        {&STDi_Cap, &STDi_Floor}},
       {"TR_HullWhite1dG_Swaption",
        "TimeStepNumber",
        QUORVEL_INTEGERTYPE,
        200,
        {&STDi_PayerSwaption, &STDi_ReceiverSwaption}},
       {"TR_HullWhite1dG_BermudianSwaption",
        "TimeStepNumber per Period",
        QUORVEL_INTEGERTYPE,
        50,
        {&STDi_PayerBermudanSwaption, &STDi_ReceiverBermudanSwaption}}});
  HullWhite1DGeneralized_STDi_CF_CapHW1dG.init = 0;
  HullWhite1DGeneralized_STDi_CF_CapHW1dG.Init(&HullWhite1DGeneralized_STDi_CF_CapHW1dG, &STDi_Cap);
  EXPECT_STREQ(HullWhite1DGeneralized_STDi_CF_CapHW1dG.HelpDocName,
               "cf_hullwhite1dgeneralized_cap");
}

// Key 2 reads the second file, every other key the first; the reader takes
// any number of caplets and refuses what it cannot use.
TEST_F(Hw1dgTest, CapletFileChoiceAndReader) {
  MktATMCapletVolData one, two, other;
  ASSERT_EQ(ReadCapletMarketData(&one, 1), 0);
  ASSERT_EQ(ReadCapletMarketData(&two, 2), 0);
  ASSERT_EQ(ReadCapletMarketData(&other, 7), 0);
  EXPECT_EQ(one.periodicity, 0.5);
  EXPECT_EQ(one.count, 20);
  EXPECT_EQ(one.maturities->size, 20);
  EXPECT_EQ(one.maturities->array[0], 0.5);
  EXPECT_EQ(one.maturities->array[19], 10.0);
  EXPECT_NE(one.volatilities->array[0], two.volatilities->array[0]);
  EXPECT_EQ(other.volatilities->array[0], one.volatilities->array[0]);
  EXPECT_EQ(DeleteMktATMCapletVolData(&one), 1);
  DeleteMktATMCapletVolData(&two);
  DeleteMktATMCapletVolData(&other);

  std::string many = "periodicity=0.25\n";
  for (int i = 1; i <= 150; i++) many += "0.2 t=" + std::to_string(0.25 * i) + "\n";
  data_dir_with(many.c_str());
  MktATMCapletVolData d;
  ASSERT_EQ(ReadCapletMarketData(&d, 1), 0);
  EXPECT_EQ(d.count, 150);
  EXPECT_EQ(d.maturities->array[149], 37.5);
  DeleteMktATMCapletVolData(&d);

  data_dir_with(nullptr);
  testing::internal::CaptureStdout();
  EXPECT_EQ(ReadCapletMarketData(&d, 1), UNABLE_TO_OPEN_FILE);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(
                "Le FICHIER N'A PU ETRE OUVERT. VERIFIER LE CHEMIN"),
            std::string::npos);
  for (const char *bad : {"0.2 t=1\n", "periodicity=0\n0.2 t=1\n", "periodicity=0.5\n",
                          "periodicity=0.5\n0.2 t=1\n0.2 t=0.5\n", "periodicity=0.5\n0.2 t=x\n",
                          "periodicity=0.5\n-0.2 t=1\n"}) {
    data_dir_with(bad);
    EXPECT_EQ(ReadCapletMarketData(&d, 1), COMPUTATION_FAILED) << bad;
    EXPECT_EQ(d.count, 0);
  }
  // A pricing reports the missing file instead of ending the run.
  data_dir_with(nullptr);
  set_dates(STDi_Cap, 0, 3, 1, 0.5, 0.05);
  EXPECT_EQ(run(HullWhite1DGeneralized_STDi_CF_CapHW1dG, STDi_Cap, params()).status,
            UNABLE_TO_OPEN_FILE);
}

// After calibration every caplet of the file has its forward-bond
// volatility as the model's average, and the caplet formula at that
// volatility reprices the at-the-money Black caplet; on the flat default
// curve and on the shipped curve file, for both caplet files and several
// speeds.
TEST_F(Hw1dgTest, CalibrationRepricesTheCaplets) {
  for (int key : {1, 2})
    for (bool file_curve : {false, true})
      for (double a : {0.1, 0.02, 0.5}) {
        SCOPED_TRACE(std::to_string(key) + " " + std::to_string(file_curve) + " " +
                     std::to_string(a));
        set_model(0, 0.05, key, a);
        if (file_curve) params()[HW1DG_INITIAL_YIELD_CURVE].Vvalue.V_INT = HW1DG_FILE_CURVE;
        Hw1dgSetup s;
        ASSERT_EQ(hw1dg_setup(params(), 1.0, true, &s), 0);
        const ZCMarketData *zc = &s.curve.zc;
        const MktATMCapletVolData &c = s.caplets;
        ASSERT_EQ(s.model.sigmas->size, c.count);
        EXPECT_EQ(s.model.a, a);
        const double delta = c.periodicity;
        KovaVect *times = kova_vect_create(1), *sF = kova_vect_create(1);
        ASSERT_EQ(From_Black_To_HW1dG_volatility(zc, &c, times, sF), 0);
        for (int i = 0; i < c.count; i++) {
          const double T = c.maturities->array[i], vB = c.volatilities->array[i];
          EXPECT_EQ(times->array[i], T);
          EXPECT_EQ(s.model.times->array[i], T);
          EXPECT_GT(s.model.sigmas->array[i], 0.0);
          const double F = (BondPrice(zc, T) / BondPrice(zc, T + delta) - 1) / delta;
          const double black = black_caplet_price(zc, vB, F, delta, T);
          EXPECT_NEAR(hw1dg_fwd_zc_average_vol(&s.model, T, T + delta), sF->array[i],
                      1e-10 * sF->array[i]);
          EXPECT_NEAR(hw1dg_caplet_price(zc, sF->array[i], F, delta, T), black, 1e-10);
          EXPECT_NEAR(bk_caplet_vol_implied_newton(zc, black, F, delta, T), vB, 1e-7);
        }
        kova_vect_free(&times);
        kova_vect_free(&sF);
      }
}

TEST_F(Hw1dgTest, ImpliedVolatilitySearch) {
  RateCurve c;
  ASSERT_EQ(rate_curve(0, 0.05, nullptr, 0, false, &c), 0);
  const double K = 0.0506, delta = 0.5, T = 2.0;
  const double at_half = hw1dg_caplet_price(&c.zc, 0.5, K, delta, T);
  EXPECT_EQ(hw1dg_fwd_zc_vol_implied_newton(&c.zc, at_half, K, delta, T), 0.5);
  for (double v : {0.001, 0.02, 1.7}) {
    const double p = hw1dg_caplet_price(&c.zc, v, K, delta, T);
    EXPECT_NEAR(hw1dg_fwd_zc_vol_implied_newton(&c.zc, p, K, delta, T), v, 1e-6 * v + 1e-9);
  }
  // A price no volatility gives: not found, reported by NaN.
  EXPECT_TRUE(std::isnan(hw1dg_fwd_zc_vol_implied_newton(&c.zc, -1.0, K, delta, T)));
  EXPECT_TRUE(std::isnan(bk_caplet_vol_implied_newton(&c.zc, 10.0, K, delta, T)));
  // A speed of 0 has no calibration, nor has a volatility falling so fast
  // that a period would need a negative variance: both are reported.
  set_model(0, 0.05, 1, 0.0);
  set_dates(STDi_Cap, 0, 3, 1, 0.5, 0.05);
  EXPECT_EQ(run(HullWhite1DGeneralized_STDi_CF_CapHW1dG, STDi_Cap, params()).status,
            COMPUTATION_FAILED);
  set_model(0, 0.05, 1, 0.1);
  data_dir_with("periodicity=0.5\n0.3 t=1\n0.1 t=2\n");
  EXPECT_EQ(run(HullWhite1DGeneralized_STDi_CF_CapHW1dG, STDi_Cap, params()).status,
            COMPUTATION_FAILED);
}

// A one-period at-the-money cap reset at a maturity of the file, of the
// file's period, is N times the Black caplet at the file's volatility.
TEST_F(Hw1dgTest, OnePeriodCapIsTheBlackCaplet) {
  set_model(0, 0.05, 1, 0.1);
  MktATMCapletVolData c;
  ASSERT_EQ(ReadCapletMarketData(&c, 1), 0);
  RateCurve curve;
  ASSERT_EQ(rate_curve(0, 0.05, nullptr, 0, false, &curve), 0);
  const double delta = c.periodicity;
  for (int i : {0, 5, 19}) {
    const double T = c.maturities->array[i];
    const double F = (std::exp(0.05 * delta) - 1) / delta;
    set_dates(STDi_Cap, 0, T + delta, T, delta, F, 100);
    EXPECT_NEAR(price(HullWhite1DGeneralized_STDi_CF_CapHW1dG, STDi_Cap),
                100 * black_caplet_price(&curve.zc, c.volatilities->array[i], F, delta, T), 1e-8);
  }
  DeleteMktATMCapletVolData(&c);
}

// Bond options: call - put = P(T) - X P(S) in closed form; the European tree
// converges to the closed form; the American put is worth at least the
// European one.
TEST_F(Hw1dgTest, BondOptionsParityTreeAndExercise) {
  set_model(0, 0.05, 1, 0.1);
  struct Case {
    double S, T, X;
  } cases[] = {{1.0, 5.0, 0.82}, {3.0, 4.0, 0.95}, {0.7, 12.0, 0.5}};
  for (const Case &k : cases) {
    SCOPED_TRACE(std::to_string(k.S) + " " + std::to_string(k.T));
    for (Option *o :
         {&STDi_ZeroCouponCallBondEuro, &STDi_ZeroCouponPutBondEuro, &STDi_ZeroCouponPutBondAmer}) {
      set_dates(*o, k.S, k.T, 0, 0, 0);
      strike(*o) = k.X;
    }
    const double call =
        price(HullWhite1DGeneralized_STDi_CF_ZCCallBondEuroHW1DG, STDi_ZeroCouponCallBondEuro);
    const double put =
        price(HullWhite1DGeneralized_STDi_CF_ZCPutBondEuroHW1DG, STDi_ZeroCouponPutBondEuro);
    EXPECT_NEAR(call - put, std::exp(-0.05 * k.T) - k.X * std::exp(-0.05 * k.S), 1e-12);
    const double err50 = std::fabs(
        price(HullWhite1DGeneralized_STDi_TR_ZBOHW1DG, STDi_ZeroCouponCallBondEuro, 50) - call);
    const double err400 = std::fabs(
        price(HullWhite1DGeneralized_STDi_TR_ZBOHW1DG, STDi_ZeroCouponCallBondEuro, 400) - call);
    EXPECT_LT(err400, 2e-5);
    EXPECT_LT(err50, 1e-3);
    EXPECT_NEAR(price(HullWhite1DGeneralized_STDi_TR_ZBOHW1DG, STDi_ZeroCouponPutBondEuro), put,
                std::fmax(0.01 * put, 1e-4));
    EXPECT_GE(price(HullWhite1DGeneralized_STDi_TR_ZBOHW1DG, STDi_ZeroCouponPutBondAmer), put);
  }
}

// Caps, floors and swaptions: cap - floor and payer - receiver are the
// swaps; the trees agree with the closed forms; the Bermudan swaption is
// worth at least the European one; the second caplet file changes prices.
TEST_F(Hw1dgTest, CapsFloorsAndSwaptions) {
  const double y = 0.05, delta = 0.5, K = 0.06, N = 100;
  set_model(0, y, 1, 0.1);
  const double T1 = 1.0, T = 5.0;
  for (Option *o : {&STDi_Cap, &STDi_Floor}) set_dates(*o, 0, T, T1, delta, K, N);
  const double cap = price(HullWhite1DGeneralized_STDi_CF_CapHW1dG, STDi_Cap);
  const double floor = price(HullWhite1DGeneralized_STDi_CF_FloorHW1dG, STDi_Floor);
  double swap = 0;
  for (int i = 0; i < 8; i++)
    swap +=
        std::exp(-y * (T1 + i * delta)) - (1 + K * delta) * std::exp(-y * (T1 + (i + 1) * delta));
  EXPECT_NEAR(cap - floor, N * swap, 1e-10);
  EXPECT_NEAR(price(HullWhite1DGeneralized_STDi_TR_CapFloorHW1dG, STDi_Cap), cap, 0.01 * cap);
  EXPECT_NEAR(price(HullWhite1DGeneralized_STDi_TR_CapFloorHW1dG, STDi_Floor), floor, 0.01 * floor);

  const double T0 = 2.0, Ts = 6.0;
  for (Option *o : {&STDi_PayerSwaption, &STDi_ReceiverSwaption, &STDi_PayerBermudanSwaption,
                    &STDi_ReceiverBermudanSwaption})
    set_dates(*o, T0, Ts, 0, delta, K, N);
  const double payer = price(HullWhite1DGeneralized_STDi_CF_PayerSwaptionHW1dG, STDi_PayerSwaption);
  const double receiver =
      price(HullWhite1DGeneralized_STDi_CF_ReceiverSwaptionHW1dG, STDi_ReceiverSwaption);
  double fwd = std::exp(-y * T0) - std::exp(-y * Ts);
  for (int j = 1; j <= 8; j++) fwd -= K * delta * std::exp(-y * (T0 + j * delta));
  EXPECT_NEAR(payer - receiver, N * fwd, 1e-9);
  const double tree_payer = price(HullWhite1DGeneralized_STDi_TR_SwaptionHW1dG, STDi_PayerSwaption);
  EXPECT_NEAR(tree_payer, payer, 0.01 * payer);
  EXPECT_NEAR(price(HullWhite1DGeneralized_STDi_TR_SwaptionHW1dG, STDi_ReceiverSwaption), receiver,
              0.01 * receiver);
  EXPECT_GE(
      price(HullWhite1DGeneralized_STDi_TR_BermudianSwaptionHW1DG, STDi_PayerBermudanSwaption, 20),
      tree_payer);

  params()[HW1DG_CAPLET_CURVE].Vvalue.V_INT = 2;
  EXPECT_GT(std::fabs(price(HullWhite1DGeneralized_STDi_CF_CapHW1dG, STDi_Cap) - cap), 1e-3);
}

TEST_F(Hw1dgTest, TreesKeepTheOptionsStrike) {
  set_model(0, 0.05, 1, 0.1);
  expect_trees_keep_strike(HullWhite1DGeneralized_STDi_methods, &HullWhite1DGeneralized_model,
                           params(), 48);
}

// The closed forms test the horizon against the curve file, the trees do
// not (the curve is extrapolated beyond it).
TEST_F(Hw1dgTest, CurveFileRange) {
  set_model(0, 0.05, 1, 0.1);
  params()[HW1DG_INITIAL_YIELD_CURVE].Vvalue.V_INT = HW1DG_FILE_CURVE;
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 60;
  const MethodRun tree =
      run(HullWhite1DGeneralized_STDi_TR_ZCBondHW1dG, STDi_ZeroCouponBond, params(), 50);
  EXPECT_EQ(tree.status, 0);
  EXPECT_TRUE(std::isfinite(tree.price));
  set_dates(STDi_ZeroCouponCallBondEuro, 5, 60, 0, 0, 0);
  EXPECT_EQ(
      run(HullWhite1DGeneralized_STDi_CF_ZCCallBondEuroHW1DG, STDi_ZeroCouponCallBondEuro, params())
          .status,
      TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME);
  // Dates count from the current date: the bond of 3 years seen from 1.
  set_model(1, 0.05, 1, 0.1);
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 4;
  EXPECT_NEAR(price(HullWhite1DGeneralized_STDi_TR_ZCBondHW1dG, STDi_ZeroCouponBond),
              std::exp(-0.15), 1e-9);
}

}  // namespace
