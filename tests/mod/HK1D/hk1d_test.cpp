// HK1D Markov-functional model: the model record and method table, the
// driver tree, the functional forms against the Hull-White bond law they
// are fitted to, bond options and swaptions against the Hull-White closed
// forms on the same curve, speed and volatility, Bermudan bounds, and the
// inputs the methods refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/math/functions/tabulated_function.h"
#include "common/math/rates/zc_market_data.h"
#include "mod/HK1D/HK1D_STDi/hk1d_stdi.h"
#include "mod/HK1D/hk1d.h"
#include "mod/HK1D/hk_tree.h"
#include "mod/HULLWHITE1D/HULLWHITE1D_STDi/hullwhite1d_stdi.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/rate_stdi_harness.h"

namespace {

using namespace rate_stdi;

class Hk1dTest : public testing::Test {
 protected:
  void SetUp() override {
    HK1D_model.init = 0;
    init_options(&HK1D_model);  // the data directory first: the curve path is built from it
    ASSERT_EQ(HK1D_Init(&HK1D_model), 0);
    init_options(&HK1D_model);
  }
  void TearDown() override { free_quorvel_model(&HK1D_model); }

  static VAR *params() { return HK1D_model.ModelParams; }
  static void set_model(double t, double y, double a, double sigma) {
    params()[HK1D_CURRENT_DATE].Vvalue.V_DOUBLE = t;
    params()[HK1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = HK1D_FLAT_CURVE;
    lookup_quorvel_enum_par(&params()[HK1D_INITIAL_YIELD_CURVE], HK1D_FLAT_CURVE)->Vvalue.V_DOUBLE =
        y;
    params()[HK1D_SPEED].Vvalue.V_DOUBLE = a;
    params()[HK1D_VOLATILITY].Vvalue.V_DOUBLE = sigma;
  }
  // The number of grid points of a tree's functional forms (the bond
  // option's label ends in a space).
  static int &form_points(PricingMethod &met) {
    const char *label = "Parameter for the discretization of the functional forms";
    return par_value<int>(met, has_par(met, label) ? label : (std::string(label) + " ").c_str());
  }
  // Runs a method with its defaults, then the given values of its
  // parameters (0 keeps a default).
  static MethodRun run_with(PricingMethod &met, Option &o, long steps = 0, int points = 0,
                            int exercise_dates = 0) {
    met.init = 0;
    met.Init(&met, &o);
    if (steps > 0) par_value<long>(met, "TimeStepNumber") = steps;
    if (points > 0) form_points(met) = points;
    if (exercise_dates > 0)
      par_value<int>(met, "Number of exercise dates : only in the American case") = exercise_dates;
    res_value<double>(met, "Price") = -777;
    const int status = met.Compute(o.OptionParams, params(), &met);
    return {status, res_value<double>(met, "Price")};
  }
  static double price(PricingMethod &met, Option &o, long steps = 0, int points = 0,
                      int exercise_dates = 0) {
    const MethodRun r = run_with(met, o, steps, points, exercise_dates);
    EXPECT_EQ(r.status, 0) << met.Name << " " << o.Name;
    return r.price;
  }
};

TEST_F(Hk1dTest, ModelRecordAndMethodTable) {
  EXPECT_STREQ(HK1D_model.ID, "HK1D");
  EXPECT_STREQ(HK1D_model.Name, "HK1d");
  ASSERT_EQ(HK1D_model.nvar, HK1D_NVAR);
  const char *names[] = {"Current Date", "Initial Yields Curve",
                         "Speed of Mean Reversion for HW and HK", "Volatility for HW"};
  EXPECT_EQ(labels(entries(params(), HK1D_model.nvar)),
            std::vector<std::string>(std::begin(names), std::end(names)));
  EXPECT_EQ(params()[HK1D_SPEED].Vvalue.V_DOUBLE, 0.1);
  EXPECT_EQ(params()[HK1D_VOLATILITY].Vvalue.V_DOUBLE, 0.01);
  EXPECT_EQ(HK1D_GetYield(params()), 0.05);
  EXPECT_NE(std::string(HK1D_GetCurve(params())).find("initialyield.dat"), std::string::npos);

  struct Row {
    const char *name;
    std::vector<const char *> params;
    std::vector<Option *> accepts;
  };
  const std::vector<Row> rows = {
      {"TR_HK1d_ZBO",
       {"TimeStepNumber", "Parameter for the discretization of the functional forms ",
        "Number of exercise dates : only in the American case"},
       {&STDi_ZeroCouponCallBondEuro, &STDi_ZeroCouponPutBondEuro, &STDi_ZeroCouponCallBondAmer,
        &STDi_ZeroCouponPutBondAmer}},
      {"TR_HK1d_SWAPTION",
       {"TimeStepNumber", "Parameter for the discretization of the functional forms"},
       {&STDi_PayerSwaption, &STDi_ReceiverSwaption}},
      {"TR_HK1d_BERMUDANSWAPTION",
       {"TimeStepNumber", "Parameter for the discretization of the functional forms"},
       {&STDi_PayerBermudanSwaption, &STDi_ReceiverBermudanSwaption}}};
  size_t i = 0;
  for (PricingMethod **met = HK1D_STDi_methods; *met != nullptr; met++, i++) {
    ASSERT_LT(i, rows.size());
    PricingMethod &m = **met;
    m.init = 0;
    m.Init(&m, rows[i].accepts[0]);
    EXPECT_STREQ(m.Name, rows[i].name);
    EXPECT_TRUE(has_res(m, "Price")) << m.Name;
    EXPECT_EQ(labels(par_entries(m)),
              std::vector<std::string>(rows[i].params.begin(), rows[i].params.end()));
    EXPECT_EQ(par_value<long>(m, "TimeStepNumber"), 140);
    EXPECT_EQ(form_points(m), 1000);
    for (Option **o = STDi_family; *o != nullptr; o++) {
      bool listed = false;
      for (Option *a : rows[i].accepts) listed = listed || a == *o;
      EXPECT_EQ(m.ChkOpt(*o, &HK1D_model) == 0, listed) << m.Name << " " << (*o)->Name;
    }
  }
  EXPECT_EQ(i, rows.size());
}

// The toolkit behaviours the forms rely on at the edges of a table.
TEST(Hk1dToolkit, TableEdges) {
  discrete_fct f;
  Set_discrete_fct(&f, 1.0, 0.5, 3);
  f.val[0] = 1.0;
  f.val[1] = 2.0;
  f.val[2] = 4.0;
  EXPECT_EQ(InterpolDiscreteFct(&f, 2.0), 4.0);
  EXPECT_EQ(InterpolDiscreteFct(&f, 2.0 + 1e-9), 0.0);
  EXPECT_DOUBLE_EQ(InterpolDiscreteFct(&f, 1.75), 3.0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(NfUpBound(&f, 1.0, -1.0), 20.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Stupid call of NfUpBounds !\n");
  discrete_fct one;
  Set_discrete_fct(&one, 0.0, 1.0, 1);
  one.val[0] = 5.0;
  EXPECT_EQ(NormalTab(0.0, 1.0, &one), 0.0);
  EXPECT_EQ(hk1d_smooth(0.0, 1.0, &one), 0.0);
  Delete_discrete_fct(&f);
  Delete_discrete_fct(&one);
}

TEST(Hk1dTree, GridInsertionAndIndices) {
  HKTree t;
  testing::internal::CaptureStdout();
  EXPECT_EQ(indiceTime(&t, 0.5), -1);
  EXPECT_EQ(AddTime(&t, -1.0), -1);
  EXPECT_EQ(
      testing::internal::GetCapturedStdout(),
      "FATALE ERREUR, PAS DE GRILLE DE TEMPS !\nError: I can't add negative times to a tree !\n");
  SetTimegrid(&t, 4, 2.0);  // 0, 0.5, 1, 1.5, 2
  EXPECT_EQ(AddTime(&t, 1.0), 2);
  EXPECT_EQ(t.n, 4);
  EXPECT_EQ(AddTime(&t, 0.0), 0);
  EXPECT_EQ(t.n, 4);
  EXPECT_EQ(AddTime(&t, 0.75), 2);
  EXPECT_EQ(t.n, 5);
  EXPECT_EQ(t.t[2], 0.75);
  EXPECT_EQ(t.t[3], 1.0);
  EXPECT_EQ(AddTime(&t, 3.0), 6);
  EXPECT_EQ(t.T, 2.0);  // the horizon stays
  EXPECT_EQ(indiceTime(&t, 0.8), 2);
  EXPECT_EQ(indiceTime(&t, 1.0), 3);
  EXPECT_EQ(indiceTime(&t, 9.0), 6);
  EXPECT_EQ(indiceTime(&t, -0.1), -1);
  HKTree u;
  EXPECT_EQ(AddTime(&u, 0.5), 1);
  EXPECT_EQ(u.n, 1);
  // A date a rounding away from a grid date is that date: no empty step.
  HKTree w;
  SetTimegrid(&w, 13, 6.5);
  EXPECT_EQ(AddTime(&w, 2.5 * (1 + 1e-15)), 5);
  EXPECT_EQ(AddTime(&w, 2.5 * (1 - 1e-15)), 5);
  EXPECT_EQ(w.n, 13);
  EXPECT_EQ(indiceTime(&w, 2.5 * (1 - 1e-15)), 5);
  EXPECT_EQ(w.t[13], 6.5);
  EXPECT_EQ(SetHKtree(&w, 0.1, 0.01), 0);
}

TEST(Hk1dTree, BranchingMomentsAndRollBack) {
  // One step, payoff 1: the root gets 1 (no discounting).
  HKTree one;
  SetTimegrid(&one, 1, 1.0);
  ASSERT_EQ(SetHKtree(&one, 0.1, 0.01), 0);
  ASSERT_EQ(initPayoff1(&one, 1.0), 1);
  ASSERT_EQ(Computepayoff1(&one, 1.0), 0);
  EXPECT_DOUBLE_EQ(OPTION(&one), 1.0);
  // The root lies on a lattice point: 1/6, 2/3, 1/6.
  EXPECT_DOUBLE_EQ(one.pu[0][1], 1.0 / 6);
  EXPECT_DOUBLE_EQ(one.pm[0][1], 2.0 / 3);
  EXPECT_DOUBLE_EQ(one.pd[0][1], 1.0 / 6);

  // Over unequal steps the tree gives the driver's variance, and the
  // early-exercise maximum at an intermediate date (values are kept >= 0:
  // an index without exercise carries max(0, expectation)).
  HKTree t;
  SetTimegrid(&t, 30, 3.0);
  AddTime(&t, 1.234);
  const double a = 0.2, s = 0.3;
  ASSERT_EQ(SetHKtree(&t, a, s), 0);
  int k = initPayoff1(&t, 3.0);
  for (int i = 0; i < t.count[k]; i++) t.payoff[k][i] = t.x[k][i] * t.x[k][i] + 1.0;
  ASSERT_EQ(Computepayoff1(&t, 3.0), 0);
  EXPECT_NEAR(OPTION(&t), CondVar(3.0, 0.0, a, s) + 1.0, 1e-12);
  const int j = indiceTime(&t, 1.234);
  EXPECT_EQ(t.t[j], 1.234);
  ASSERT_EQ(initPayoff1(&t, 1.234), j);
  for (int i = 0; i < t.count[j]; i++) t.payoff[j][i] = t.x[j][i] > 0 ? 1.0 : 0.0;
  ASSERT_EQ(Computepayoff1(&t, 1.234), 0);
  const double up = OPTION(&t);
  EXPECT_GT(up, 0.3);
  EXPECT_LT(up, 0.5);
  k = initPayoff1(&t, 3.0);
  for (int i = 0; i < t.count[k]; i++) t.payoff[k][i] = 0.5;
  for (int i = 0; i < t.count[j]; i++) t.payoff[j][i] = t.x[j][i] > 0 ? 1.0 : 0.0;
  ASSERT_EQ(Computepayoff1(&t, 3.0), 0);
  EXPECT_NEAR(OPTION(&t), 0.5 + 0.5 * up, 1e-12);
  DeletePayoff1(&t, 3.0);
  EXPECT_TRUE(t.payoff.empty());
  EXPECT_EQ(DeleteTree(&t), 1);

  HKTree empty;
  testing::internal::CaptureStdout();
  EXPECT_NE(SetHKtree(&empty, 0.1, 0.01), 0);
  EXPECT_NE(Computepayoff1(&empty, 1.0), 0);
  testing::internal::GetCapturedStdout();
}

// The forms reproduce the Hull-White law of 1 / P(D_k, D_m), lognormal in the
// standardised driver, inside the bulk of the driver's law.
TEST(Hk1dForms, HullWhiteBondLaw) {
  const double a = 0.1, sigma = 0.01, y = 0.05;
  HkFormInputs in;
  in.a = a;
  in.sigma = in.s = sigma;
  in.Mp = 600;
  for (int k = 0; k <= 5; k++) in.D.push_back(1.0 + 0.8 * k);
  in.delta.assign(5, 0.8);
  for (double d : in.D) in.P.push_back(std::exp(-y * d));
  HkForms f;
  ASSERT_EQ(hk1d_forms(in, &f), 0);
  for (int l = 0; l < 5; l++) {
    const double sd = std::sqrt(CondVar(in.D[l], 0.0, a, sigma));
    const double Sig = sigma * sd / sigma * (std::exp(-a * in.D[l]) - std::exp(-a * in.D[5])) / a;
    for (double z : {-2.5, -1.0, 0.0, 1.0, 2.5}) {
      const double exact = in.P[l] / in.P[5] * std::exp(Sig * z - 0.5 * Sig * Sig);
      EXPECT_NEAR(InterpolDiscreteFct(&f.F[l], z * sd) / exact, 1.0, 2e-4) << l << " " << z;
    }
  }
}

// Bond options and swaptions against the Hull-White closed forms with the
// same curve, speed and volatility.
TEST_F(Hk1dTest, ReproducesHullWhiteClosedForms) {
  struct Case {
    double y, a, sigma, T, S, moneyness;
  };
  const Case cases[] = {{0.05, 0.1, 0.01, 1.0, 5.0, 1.0},
                        {0.03, 0.2, 0.015, 2.0, 4.0, 0.97},
                        {0.04, 0.05, 0.02, 0.5, 3.0, 1.03}};
  for (const Case &c : cases) {
    set_model(0.0, c.y, c.a, c.sigma);
    ZCMarketData zc;
    SetInitYieldCurve(0, &zc, c.y);
    const double X = c.moneyness * std::exp(-c.y * (c.S - c.T));
    for (Option *o : {&STDi_ZeroCouponCallBondEuro, &STDi_ZeroCouponPutBondEuro}) {
      set_dates(*o, c.T, c.S, 0.0, 0.5, 0.0);
      strike(*o) = X;
      const bool call = o == &STDi_ZeroCouponCallBondEuro;
      const double ref = call ? cf_hw1d_zbcall(&zc, c.a, c.sigma, c.S, c.T, X)
                              : cf_hw1d_zbput(&zc, c.a, c.sigma, c.S, c.T, X);
      EXPECT_NEAR(price(HK1D_STDi_TR_ZBO, *o), ref, 1e-4) << o->Name << " T " << c.T;
    }
    for (Option *o : {&STDi_PayerSwaption, &STDi_ReceiverSwaption}) {
      const double K = c.y + (c.moneyness - 1.0) * 0.2;
      set_dates(*o, c.T, c.S, 0.0, 0.5, K, 1.0);
      double ref = 0.0;
      const Hw1dInputs m{0.0, c.a, c.sigma};
      ASSERT_EQ(hw1d_swaption(&zc, m, stdi_inputs(o->OptionParams), o == &STDi_PayerSwaption, &ref),
                0);
      EXPECT_NEAR(price(HK1D_STDi_TR_SWAPTION, *o), ref, 1e-4) << o->Name << " T " << c.T;
    }
  }
}

// Bermudan swaptions against the Hull-White tree with the same curve,
// speed, volatility and exercise dates.
TEST_F(Hk1dTest, BermudanSwaptionsMatchTheHullWhiteTree) {
  set_model(0.0, 0.05, 0.1, 0.01);
  Model &hw = HullWhite1D_model;
  hw.init = 0;
  ASSERT_EQ(hw.Init(&hw), 0);
  lookup_quorvel_enum_par(&hw.ModelParams[HW1D_INITIAL_YIELD_CURVE], HW1D_FLAT_CURVE)
      ->Vvalue.V_DOUBLE = 0.05;
  for (Option *o : {&STDi_PayerBermudanSwaption, &STDi_ReceiverBermudanSwaption}) {
    set_dates(*o, 1.0, 4.0, 0.0, 0.5, 0.05, 1.0);
    PricingMethod &tree = HullWhite1D_STDi_TR_BermudianSwaptionHW1D;
    tree.init = 0;
    tree.Init(&tree, o);
    par_value<int>(tree, "TimeStepNumber per Period") = 100;
    ASSERT_EQ(tree.Compute(o->OptionParams, hw.ModelParams, &tree), 0);
    const double ref = res_value<double>(tree, "Price");
    // HullWhite1D shares the curve choice: the HK1D member names come back.
    free_quorvel_model(&hw);
    HK1D_model.init = 0;
    ASSERT_EQ(HK1D_Init(&HK1D_model), 0);
    set_model(0.0, 0.05, 0.1, 0.01);
    EXPECT_NEAR(price(HK1D_STDi_TR_BERMUDANSWAPTION, *o), ref, 1e-4) << o->Name;
    hw.init = 0;
    ASSERT_EQ(hw.Init(&hw), 0);
    lookup_quorvel_enum_par(&hw.ModelParams[HW1D_INITIAL_YIELD_CURVE], HW1D_FLAT_CURVE)
        ->Vvalue.V_DOUBLE = 0.05;
  }
  free_quorvel_model(&hw);
}

TEST_F(Hk1dTest, EarlyExerciseBounds) {
  set_model(0.0, 0.05, 0.1, 0.01);
  // Bermudan swaptions are worth at least the European ones and equal them
  // with one period; the nominal scales the price.
  for (int payer = 0; payer < 2; payer++) {
    Option &e = payer ? STDi_PayerSwaption : STDi_ReceiverSwaption;
    Option &b = payer ? STDi_PayerBermudanSwaption : STDi_ReceiverBermudanSwaption;
    set_dates(e, 1.0, 3.0, 0.0, 0.5, 0.05, 100.0);
    set_dates(b, 1.0, 3.0, 0.0, 0.5, 0.05, 100.0);
    const double eu = price(HK1D_STDi_TR_SWAPTION, e, 0, 400);
    EXPECT_GT(price(HK1D_STDi_TR_BERMUDANSWAPTION, b, 0, 400), eu + 1e-3) << payer;
    set_dates(e, 1.0, 1.5, 0.0, 0.5, 0.05, 100.0);
    set_dates(b, 1.0, 1.5, 0.0, 0.5, 0.05, 100.0);
    EXPECT_NEAR(price(HK1D_STDi_TR_BERMUDANSWAPTION, b, 0, 400),
                price(HK1D_STDi_TR_SWAPTION, e, 0, 400), 1e-12);
  }
  // American bond options: at least the European value, and the European
  // value with one exercise date.
  for (int call = 0; call < 2; call++) {
    Option &e = call ? STDi_ZeroCouponCallBondEuro : STDi_ZeroCouponPutBondEuro;
    Option &am = call ? STDi_ZeroCouponCallBondAmer : STDi_ZeroCouponPutBondAmer;
    set_dates(e, 1.0, 5.0, 0.0, 0.5, 0.0);
    set_dates(am, 1.0, 5.0, 0.0, 0.5, 0.0);
    strike(e) = strike(am) = 0.82;
    const double eu = price(HK1D_STDi_TR_ZBO, e, 0, 400);
    EXPECT_NEAR(price(HK1D_STDi_TR_ZBO, am, 0, 400, 1), eu, 1e-12);
    EXPECT_GE(price(HK1D_STDi_TR_ZBO, am, 0, 400, 5), eu - 1e-6) << call;
  }
  // Exercisable today: never below the immediate exercise value.
  set_dates(STDi_ZeroCouponPutBondAmer, 1.0, 5.0, 0.0, 0.5, 0.0);
  strike(STDi_ZeroCouponPutBondAmer) = 0.9;
  EXPECT_GE(price(HK1D_STDi_TR_ZBO, STDi_ZeroCouponPutBondAmer, 0, 400, 10),
            0.9 - std::exp(-0.05 * 5.0) - 1e-12);
}

TEST_F(Hk1dTest, RefusedInputs) {
  set_model(0.5, 0.05, 0.1, 0.01);
  for (PricingMethod **met = HK1D_STDi_methods; *met != nullptr; met++)
    for (Option **o = STDi_family; *o != nullptr; o++) {
      if ((*met)->ChkOpt(*o, &HK1D_model) != 0) continue;
      testing::internal::CaptureStdout();
      const MethodRun r = run_with(**met, **o);
      const std::string out = testing::internal::GetCapturedStdout();
      EXPECT_EQ(r.status, UNTREATED_CASE) << (*met)->Name;
      EXPECT_EQ(r.price, -777) << (*met)->Name;
      EXPECT_NE(out.find("Evaluation in t>0 is not implemented."), std::string::npos);
    }
  set_model(0.0, 0.05, 0.1, 0.01);
  Option &zbo = STDi_ZeroCouponCallBondEuro;
  set_dates(zbo, 1.0, 5.0, 0.0, 0.5, 0.0);
  EXPECT_EQ(run_with(HK1D_STDi_TR_ZBO, zbo, 0, 1).status, COMPUTATION_FAILED);
  HK1D_STDi_TR_ZBO.init = 0;
  HK1D_STDi_TR_ZBO.Init(&HK1D_STDi_TR_ZBO, &zbo);
  par_value<long>(HK1D_STDi_TR_ZBO, "TimeStepNumber") = 0;
  EXPECT_EQ(HK1D_STDi_TR_ZBO.Compute(zbo.OptionParams, params(), &HK1D_STDi_TR_ZBO),
            STEP_NUMBER_TOO_SMALL);
  // No whole period between option and contract maturity.
  set_dates(STDi_PayerSwaption, 1.0, 1.3, 0.0, 0.5, 0.05);
  EXPECT_EQ(run_with(HK1D_STDi_TR_SWAPTION, STDi_PayerSwaption).status, COMPUTATION_FAILED);
  // A curve file that ends before the last date.
  params()[HK1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = HK1D_FILE_CURVE;
  set_dates(zbo, 1.0, 60.0, 0.0, 0.5, 0.0);
  EXPECT_EQ(run_with(HK1D_STDi_TR_ZBO, zbo, 0, 200).status,
            TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME);
  // The file curve itself prices (dates inside the file).
  set_dates(zbo, 1.0, 5.0, 0.0, 0.5, 0.0);
  EXPECT_TRUE(std::isfinite(price(HK1D_STDi_TR_ZBO, zbo, 0, 200)));
}

// Volatilities whose driver spreads beyond the functional forms' range are
// refused with the volatility the dates allow ("Problem in SetNf !" at 5;
// at 2 the swaption was 6% below the Hull-White closed form); just inside
// the range the methods still meet the closed forms.
TEST_F(Hk1dTest, VolatilitiesBeyondTheFormsAreRefused) {
  Option &put = STDi_ZeroCouponPutBondEuro, &payer = STDi_PayerSwaption;
  set_dates(put, 1.0, 5.0, 0.0, 0.5, 0.0);
  strike(put) = 0.9;
  set_dates(payer, 2.0, 7.0, 0.0, 0.5, 0.0578, 1.0);
  struct Case {
    PricingMethod *met;
    Option *o;
  } cases[] = {{&HK1D_STDi_TR_ZBO, &put},
               {&HK1D_STDi_TR_SWAPTION, &payer},
               {&HK1D_STDi_TR_BERMUDANSWAPTION, &STDi_PayerBermudanSwaption}};
  set_dates(STDi_PayerBermudanSwaption, 2.0, 7.0, 0.0, 0.5, 0.0578, 1.0);
  for (double sigma : {2.0, 5.0}) {
    set_model(0.0, 0.05, 0.1, sigma);
    for (const Case &c : cases) {
      testing::internal::CaptureStdout();
      const MethodRun r = run_with(*c.met, *c.o, 48, 200);
      const std::string out = testing::internal::GetCapturedStdout();
      EXPECT_EQ(r.status, COMPUTATION_FAILED) << c.met->Name << " " << sigma;
      EXPECT_EQ(r.price, -777) << c.met->Name;
      EXPECT_NE(out.find("\"Volatility for HW\" at most"), std::string::npos) << out;
      EXPECT_EQ(out.find("Problem in SetNf"), std::string::npos) << out;
    }
  }
  // Volatility 0.5 (the driver 1.3 and 1.8 standard units at the last
  // forms' dates): the European options within 0.2% of the Hull-White
  // values (tools/references/hw1d_reference.py, the forward-measure
  // integrals).
  set_model(0.0, 0.05, 0.1, 0.5);
  const double put_ref = 0.5031143196, payer_ref = 0.6393248042;
  EXPECT_NEAR(price(HK1D_STDi_TR_ZBO, put), put_ref, 2e-3 * put_ref);
  EXPECT_NEAR(price(HK1D_STDi_TR_SWAPTION, payer), payer_ref, 2e-3 * payer_ref);
}

// More exercise dates or reset periods than a method evaluates in about a
// minute are refused at once with the count that fits (1000 exercise dates
// ran past a minute).
TEST_F(Hk1dTest, SizesBeyondAMinuteAreRefused) {
  Option &amer = STDi_ZeroCouponPutBondAmer;
  set_dates(amer, 1.0, 5.0, 0.0, 0.5, 0.0);
  testing::internal::CaptureStdout();
  MethodRun r = run_with(HK1D_STDi_TR_ZBO, amer, 0, 0, 1000);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.status, COMPUTATION_FAILED);
  EXPECT_NE(out.find("at most 400"), std::string::npos) << out;
  set_dates(STDi_PayerBermudanSwaption, 1.0, 11.0, 0.0, 0.01, 0.05, 1.0);
  testing::internal::CaptureStdout();
  r = run_with(HK1D_STDi_TR_BERMUDANSWAPTION, STDi_PayerBermudanSwaption);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.status, COMPUTATION_FAILED);
  EXPECT_NE(out.find("periods"), std::string::npos) << out;
}

TEST(Hk1dCurve, FileReader) {
  char path[1024];
  std::snprintf(path, sizeof path, "%s/hk1d_curve.dat", testing::TempDir().c_str());
  FILE *f = std::fopen(path, "w");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "0.98 t=0.5\n0.95 t=1\n0.80 t=5\n");
  std::fclose(f);
  EXPECT_DOUBLE_EQ(CurrentZCB(0, path, 2.0, 0.05), std::exp(-0.1));
  EXPECT_DOUBLE_EQ(CurrentZCB(1, path, 0.25, 0.0), 0.99);
  EXPECT_DOUBLE_EQ(CurrentZCB(1, path, 5.0, 0.0), 0.80);
  EXPECT_DOUBLE_EQ(CurrentZCB(1, path, 3.0, 0.0), 0.875);
  testing::internal::CaptureStdout();
  EXPECT_EQ(CurrentZCB(1, path, 6.0, 0.0), -1.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nError : P(0,T) can be deduced from datas on file only for T<=5.000000\n"
            "But here T=6.000000 !!\n");
  ZCMarketData zc;
  EXPECT_EQ(lecturehk(path, &zc), 3);
  EXPECT_DOUBLE_EQ(bond(&zc, 6.0, 0.0), 0.8 - 0.15 / 4);
  EXPECT_DOUBLE_EQ(bond(&zc, 6.0, 0.05), std::exp(-0.3));
  EXPECT_EQ(bond(&zc, -1.0, 0.0), 1.0);
  DeleteZCMarketData(&zc);
  std::remove(path);
}

}  // namespace
