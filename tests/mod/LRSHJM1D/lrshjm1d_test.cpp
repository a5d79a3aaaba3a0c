// Li-Ritchken-Sankarasubramanian model: the model record and its method
// table, the bond tree against the curve, the tree with gamma 0 against the
// Hull-White closed form of the same model, the price read inside the tree
// at the current date, parities of bond options, caps and swaptions, and
// the refused inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/math/rates/zc_market_data.h"
#include "mod/HULLWHITE1D/HULLWHITE1D_STDi/hullwhite1d_stdi.h"
#include "mod/LRSHJM1D/LRSHJM1D_STDi/lrshjm1d_stdi.h"
#include "mod/LRSHJM1D/lrshjm1d.h"
#include "tests/mod/rate_stdi_harness.h"

namespace {

using namespace rate_stdi;

class Lrs1dTest : public testing::Test {
 protected:
  void SetUp() override {
    LRSHJM1D_model.init = 0;
    ASSERT_EQ(LRSHJM1D_Init(&LRSHJM1D_model), 0);
    init_options(&LRSHJM1D_model);
  }
  void TearDown() override { free_quorvel_model(&LRSHJM1D_model); }

  static VAR *params() { return LRSHJM1D_model.ModelParams; }
  // The parameters of a curve choice, and one of them by its label.
  static VAR *member(int key) {
    return lookup_quorvel_enum_par(&params()[LRS1D_INITIAL_YIELDS_CURVE], key);
  }
  static double &member_value(int key, const char *label) {
    return list_value<double>(member(key), 2, label);
  }
  static void set_model(double t0, double y, double sigma, double kappa, double gamma) {
    params()[LRS1D_CURRENT_DATE].Vvalue.V_DOUBLE = t0;
    params()[LRS1D_INITIAL_YIELDS_CURVE].Vvalue.V_INT = LRS1D_FLAT_CURVE;
    member_value(LRS1D_FLAT_CURVE, "Yield Value") = y;
    params()[LRS1D_SIGMA].Vvalue.V_DOUBLE = sigma;
    params()[LRS1D_KAPPA].Vvalue.V_DOUBLE = kappa;
    params()[LRS1D_GAMMA].Vvalue.V_DOUBLE = gamma;
  }
  static double price(PricingMethod &met, Option &o, long steps = 0) {
    const MethodRun r = run(met, o, params(), steps);
    EXPECT_EQ(r.status, 0) << met.Name;
    return r.price;
  }
};

TEST_F(Lrs1dTest, ModelRecordAndMethodTable) {
  EXPECT_STREQ(LRSHJM1D_model.ID, "LRSHJM1D");
  EXPECT_STREQ(LRSHJM1D_model.Name, "LiRitchkenSankarasubramanian1d");
  EXPECT_STREQ(LRSHJM1D_model.HelpDocName, "LRSHJM1D");
  ASSERT_EQ(LRSHJM1D_model.nvar, LRS1D_NVAR);
  EXPECT_EQ(labels(par_entries(LRSHJM1D_model)),
            (std::vector<std::string>{"Current Date", "Initial Yields Curve", "Sigma Parameter",
                                      "Kappa Parameter", "Rho Parameter", "Lambda Parameter"}));
  for (const NamedValue &d : {NamedValue{"Current Date", 0}, NamedValue{"Sigma Parameter", 0.1},
                              NamedValue{"Kappa Parameter", 0.02}, NamedValue{"Rho Parameter", 1.0},
                              NamedValue{"Lambda Parameter", 1.224744871}}) {
    EXPECT_EQ(par_value<double>(LRSHJM1D_model, d.name), d.value) << d.name;
  }
  EXPECT_EQ(params()[LRS1D_INITIAL_YIELDS_CURVE].Venum, &QuorvelEnumFlat2);
  EXPECT_EQ(labels(entries(member(LRS1D_FLAT_CURVE), 2)), std::vector<std::string>{"Yield Value"});
  EXPECT_EQ(labels(entries(member(LRS1D_FILE_CURVE), 2)),
            (std::vector<std::string>{"Initial r0", "Yield Curve"}));
  EXPECT_NE(std::string(LRSHJM1D_GetCurve(params())).find("initialyield.dat"), std::string::npos);
  // The short rate at the current date: the flat yield, or "Initial r0".
  member_value(LRS1D_FLAT_CURVE, "Yield Value") = 0.04;
  member_value(LRS1D_FILE_CURVE, "Initial r0") = 0.03;
  EXPECT_EQ(LRSHJM1D_GetYield(params()), 0.04);
  params()[LRS1D_INITIAL_YIELDS_CURVE].Vvalue.V_INT = LRS1D_FILE_CURVE;
  EXPECT_EQ(LRSHJM1D_GetYield(params()), 0.03);

  EXPECT_STREQ(LRSHJM1D_STDi_pricing.ID, "LRSHJM1D_STDi");
  expect_method_table(
      LRSHJM1D_STDi_methods, &LRSHJM1D_model,
      {{"TR_LRS1D_ZCBond", "TimeStepNumber", QUORVEL_COUNTTYPE, 100, {&STDi_ZeroCouponBond}},
       {"TR_LRS1D_ZBO",
        "TimeStepNumber",
        QUORVEL_COUNTTYPE,
        200,
        {&STDi_ZeroCouponCallBondEuro, &STDi_ZeroCouponCallBondAmer, &STDi_ZeroCouponPutBondEuro,
         &STDi_ZeroCouponPutBondAmer}},
       {"TR_LRS1D_CapFloor",
        "TimeStepNumber for Period",
        QUORVEL_COUNTTYPE,
        10,
        {&STDi_Cap, &STDi_Floor}},
       {"TR_LRS1D_Swaption",
        "TimeStepNumber",
        QUORVEL_COUNTTYPE,
        200,
        {&STDi_PayerSwaption, &STDi_ReceiverSwaption}}});
}

TEST_F(Lrs1dTest, BondRepricesTheCurve) {
  for (double gamma : {1.0, 0.5, 0.0})
    for (double S : {1.0, 5.0}) {
      SCOPED_TRACE(std::to_string(gamma) + " " + std::to_string(S));
      set_model(0, 0.05, gamma == 0.0 ? 0.01 : 0.1, 0.02, gamma);
      opt(STDi_ZeroCouponBond, "Contract Maturity") = S;
      EXPECT_NEAR(price(LRSHJM1D_STDi_TR_ZCBondLRS1D, STDi_ZeroCouponBond), std::exp(-0.05 * S),
                  5e-5 * S);
    }
}

// Fine trees stay on the curve: the slope of the forward curve is taken
// where its rounding is small, and the values interpolated between paths
// stay averages (a 4-year bond was off by 1e-3 at 800 steps and came out
// near -1e67 with a three-point polynomial between close paths).
TEST_F(Lrs1dTest, FineTreesStayOnTheCurve) {
  set_model(0, 0.05, 0.3, 0.02, 1.0);
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 4;
  for (long n : {100, 800})
    EXPECT_NEAR(price(LRSHJM1D_STDi_TR_ZCBondLRS1D, STDi_ZeroCouponBond, n), std::exp(-0.2), 5e-5)
        << n;
}

// On the curve of the data file (linear between its points, so that its
// forward rate jumps at each of them) the fitted tree reprices every bond
// (the 25-year bond came out dearer than the 24-year one, 19% off), and
// with gamma 0 its bond options are those of the Hull-White model on the
// same curve.
TEST_F(Lrs1dTest, FileCurveRepricedAndHullWhiteAtGammaZero) {
  set_model(0, 0.05, 0.1, 0.02, 1.0);
  params()[LRS1D_INITIAL_YIELDS_CURVE].Vvalue.V_INT = LRS1D_FILE_CURVE;
  RateCurve c;
  ASSERT_EQ(rate_curve(1, 0.0, LRSHJM1D_GetCurve(params()), 50.0, true, &c), 0);
  for (double S : {0.6, 5.0, 13.3, 24.0, 25.0}) {
    opt(STDi_ZeroCouponBond, "Contract Maturity") = S;
    EXPECT_NEAR(price(LRSHJM1D_STDi_TR_ZCBondLRS1D, STDi_ZeroCouponBond, 100), BondPrice(&c.zc, S),
                1e-6 * BondPrice(&c.zc, S))
        << S;
  }
  params()[LRS1D_SIGMA].Vvalue.V_DOUBLE = 0.01;
  params()[LRS1D_KAPPA].Vvalue.V_DOUBLE = 0.1;
  params()[LRS1D_GAMMA].Vvalue.V_DOUBLE = 0.0;
  set_dates(STDi_ZeroCouponCallBondEuro, 5.5, 10.5, 0, 0, 0);
  strike(STDi_ZeroCouponCallBondEuro) = 0.8;
  const double hw = cf_hw1d_zbcall(&c.zc, 0.1, 0.01, 10.5, 5.5, 0.8);
  EXPECT_NEAR(price(LRSHJM1D_STDi_TR_ZBOLRS1D, STDi_ZeroCouponCallBondEuro, 400), hw, 0.01 * hw);
}

// With gamma 0 the forward-rate volatility is sigma exp(-kappa (T - t)):
// the Hull-White model of speed kappa and volatility sigma, whose bond
// options have a closed form.
TEST_F(Lrs1dTest, GammaZeroIsHullWhite) {
  const double y = 0.05, sigma = 0.01, kappa = 0.1;
  RateCurve c;
  ASSERT_EQ(rate_curve(0, y, nullptr, 0.0, false, &c), 0);
  struct Case {
    double T, S, X;
  } cases[] = {{1.0, 3.0, 0.905}, {2.0, 5.0, 0.86}, {0.5, 1.5, 0.951}};
  for (const Case &k : cases) {
    SCOPED_TRACE(std::to_string(k.T) + " " + std::to_string(k.S));
    set_model(0, y, sigma, kappa, 0.0);
    for (Option *o : {&STDi_ZeroCouponCallBondEuro, &STDi_ZeroCouponPutBondEuro}) {
      set_dates(*o, k.T, k.S, 0, 0, 0);
      strike(*o) = k.X;
    }
    EXPECT_NEAR(price(LRSHJM1D_STDi_TR_ZBOLRS1D, STDi_ZeroCouponCallBondEuro),
                cf_hw1d_zbcall(&c.zc, kappa, sigma, k.S, k.T, k.X), 1e-3);
    EXPECT_NEAR(price(LRSHJM1D_STDi_TR_ZBOLRS1D, STDi_ZeroCouponPutBondEuro),
                cf_hw1d_zbput(&c.zc, kappa, sigma, k.S, k.T, k.X), 1e-3);
  }
}

// At the origin the price is read at the root: r0 plays no part. Inside the
// tree it is read at r0, and an r0 outside the tree's rates is refused.
TEST_F(Lrs1dTest, PriceReadAtTheCurrentDate) {
  set_model(0, 0.05, 0.1, 0.02, 1.0);
  params()[LRS1D_INITIAL_YIELDS_CURVE].Vvalue.V_INT = LRS1D_FILE_CURVE;
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 3;
  member_value(LRS1D_FILE_CURVE, "Initial r0") = 0.05;
  const double at_root = price(LRSHJM1D_STDi_TR_ZCBondLRS1D, STDi_ZeroCouponBond, 50);
  member_value(LRS1D_FILE_CURVE, "Initial r0") = 0.5;
  EXPECT_EQ(price(LRSHJM1D_STDi_TR_ZCBondLRS1D, STDi_ZeroCouponBond, 50), at_root);

  // Current date 1 on a flat 5% curve, r0 the forward rate: the bond to 3
  // is near exp(-0.1) (less the small convexity of phi), and falls as r0
  // rises.
  set_model(1.0, 0.05, 0.1, 0.02, 1.0);
  const double mid = price(LRSHJM1D_STDi_TR_ZCBondLRS1D, STDi_ZeroCouponBond);
  EXPECT_NEAR(mid, std::exp(-0.1), 0.005);
  member_value(LRS1D_FLAT_CURVE, "Yield Value") = 0.055;
  // The curve moves with the flat yield.
  const double moved = price(LRSHJM1D_STDi_TR_ZCBondLRS1D, STDi_ZeroCouponBond);
  EXPECT_NEAR(moved, std::exp(-0.11), 0.005);
  // An r0 far above the tree's rates at the current date.
  params()[LRS1D_INITIAL_YIELDS_CURVE].Vvalue.V_INT = LRS1D_FILE_CURVE;
  member_value(LRS1D_FILE_CURVE, "Initial r0") = 50.0;
  testing::internal::CaptureStdout();
  const MethodRun r = run(LRSHJM1D_STDi_TR_ZCBondLRS1D, STDi_ZeroCouponBond, params());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.status, COMPUTATION_FAILED);
  EXPECT_NE(out.find("WARNING : Instantaneous futur spot rate is out of tree"), std::string::npos);
}

// Inside the tree the price is the phi-average of the node at r0, or the
// linear blend in y of the two nodes around it.
TEST_F(Lrs1dTest, ReadingInsideTheTree) {
  RateCurve c;
  ASSERT_EQ(rate_curve(0, 0.05, nullptr, 0, false, &c), 0);
  const double p[4] = {0.1, 1.0, 0.02, 1.224744871};
  Lrs1dTree t(p, &c.zc);
  ASSERT_EQ(SetTimegridLRS1D(&t.tree, 10, 0.35, 1.0), 3);
  ASSERT_EQ(lrs1d_tree_build(&t), 0);
  ASSERT_EQ(lrs1d_fill(&t, t.V, 3, [](double r, double phi) { return r + 1000 * phi; }), 0);
  double price = 0;
  for (int j : {1, 2, 4}) {
    const double r0 = y_to_r(p, lrs1d_node_y(&t, 3, j));
    ASSERT_EQ(lrs1d_price_at_t0(&t, 3, 0.35, r0, nullptr, 0, 0.0, &price), 0);
    EXPECT_NEAR(price, MeanPrice(&t.tree, 3, j, t.V), 1e-12) << j;
  }
  const double y2 = lrs1d_node_y(&t, 3, 2), y3 = lrs1d_node_y(&t, 3, 3);
  ASSERT_EQ(
      lrs1d_price_at_t0(&t, 3, 0.35, y_to_r(p, 0.25 * y2 + 0.75 * y3), nullptr, 0, 0.0, &price), 0);
  EXPECT_NEAR(price, 0.25 * MeanPrice(&t.tree, 3, 2, t.V) + 0.75 * MeanPrice(&t.tree, 3, 3, t.V),
              1e-9);
}

// call - put = P(S) - X P(T) up to the tree's fit of the curve; the American
// put is worth at least the European one; cap - floor and payer - receiver
// are the swaps; the defaults agree with refined trees.
TEST_F(Lrs1dTest, ParitiesExerciseAndConvergence) {
  const double y = 0.05;
  set_model(0, y, 0.1, 0.02, 1.0);
  for (Option *o :
       {&STDi_ZeroCouponCallBondEuro, &STDi_ZeroCouponPutBondEuro, &STDi_ZeroCouponPutBondAmer}) {
    set_dates(*o, 1.0, 4.0, 0, 0, 0);
    strike(*o) = 0.86;
  }
  const double call = price(LRSHJM1D_STDi_TR_ZBOLRS1D, STDi_ZeroCouponCallBondEuro);
  const double put = price(LRSHJM1D_STDi_TR_ZBOLRS1D, STDi_ZeroCouponPutBondEuro);
  EXPECT_NEAR(call - put, std::exp(-4 * y) - 0.86 * std::exp(-y), 2e-4);
  EXPECT_GE(price(LRSHJM1D_STDi_TR_ZBOLRS1D, STDi_ZeroCouponPutBondAmer), put);
  const double fine = price(LRSHJM1D_STDi_TR_ZBOLRS1D, STDi_ZeroCouponPutBondEuro, 400);
  EXPECT_NEAR(put, fine, std::fmax(0.01 * fine, 1e-4));

  const double T1 = 1.0, delta = 0.5, K = 0.05, N = 100;
  const int n = 6;
  for (Option *o : {&STDi_Cap, &STDi_Floor}) set_dates(*o, 0, T1 + n * delta, T1, delta, K, N);
  const double cap = price(LRSHJM1D_STDi_TR_CapFloorLRS1D, STDi_Cap);
  const double floor = price(LRSHJM1D_STDi_TR_CapFloorLRS1D, STDi_Floor);
  double swap = 0.0;
  for (int i = 0; i < n; i++)
    swap +=
        std::exp(-y * (T1 + i * delta)) - (1 + K * delta) * std::exp(-y * (T1 + (i + 1) * delta));
  EXPECT_NEAR(cap - floor, N * swap, 0.01);
  EXPECT_GT(cap, 0.0);
  const double fine_cap = price(LRSHJM1D_STDi_TR_CapFloorLRS1D, STDi_Cap, 30);
  EXPECT_NEAR(cap, fine_cap, 0.01 * fine_cap);

  const double T0 = 1.0, Ts = 4.0;
  for (Option *o : {&STDi_PayerSwaption, &STDi_ReceiverSwaption})
    set_dates(*o, T0, Ts, 0, delta, K, N);
  const double payer = price(LRSHJM1D_STDi_TR_SwaptionLRS1D, STDi_PayerSwaption);
  const double receiver = price(LRSHJM1D_STDi_TR_SwaptionLRS1D, STDi_ReceiverSwaption);
  double fwd = std::exp(-y * T0) - std::exp(-y * Ts);
  for (int j = 1; j <= 6; j++) fwd -= K * delta * std::exp(-y * (T0 + j * delta));
  EXPECT_NEAR(payer - receiver, N * fwd, 0.01);
  const double fine_sw = price(LRSHJM1D_STDi_TR_SwaptionLRS1D, STDi_PayerSwaption, 400);
  EXPECT_NEAR(payer, fine_sw, 0.01 * fine_sw);
}

TEST_F(Lrs1dTest, TreesKeepTheOptionsStrike) {
  set_model(0, 0.05, 0.1, 0.02, 1.0);
  expect_trees_keep_strike(LRSHJM1D_STDi_methods, &LRSHJM1D_model, params(), 48);
}

TEST_F(Lrs1dTest, RefusedInputs) {
  set_model(0, 0.05, 0.1, 0.02, 1.0);
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 2;
  params()[LRS1D_LAMBDA].Vvalue.V_DOUBLE = 0.9;
  EXPECT_NE(run(LRSHJM1D_STDi_TR_ZCBondLRS1D, STDi_ZeroCouponBond, params()).status, 0);
  set_model(0, 0.05, 0.0, 0.02, 1.0);
  params()[LRS1D_LAMBDA].Vvalue.V_DOUBLE = 1.224744871;
  EXPECT_NE(run(LRSHJM1D_STDi_TR_ZCBondLRS1D, STDi_ZeroCouponBond, params()).status, 0);
  set_model(0, 0.05, 0.1, 0.02, 1.0);
  params()[LRS1D_INITIAL_YIELDS_CURVE].Vvalue.V_INT = LRS1D_FILE_CURVE;
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 55;
  EXPECT_EQ(run(LRSHJM1D_STDi_TR_ZCBondLRS1D, STDi_ZeroCouponBond, params()).status,
            TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME);
}

}  // namespace
