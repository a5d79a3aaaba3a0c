// Black-Karasinski model: the model record and its method table, the bond
// tree against the curve it is fitted to, bond options by put-call parity,
// early exercise and convergence, caps, floors and swaptions by parity with
// the swap, and the inputs the methods refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/math/rates/zc_market_data.h"
#include "mod/BLACKKARASINSKI1D/BLACKKARASINSKI1D_STDi/blackkarasinski1d_stdi.h"
#include "mod/BLACKKARASINSKI1D/blackkarasinski1d.h"
#include "tests/mod/rate_stdi_harness.h"

namespace {

using namespace rate_stdi;

class Bk1dTest : public testing::Test {
 protected:
  void SetUp() override {
    BlackKarasinski1D_model.init = 0;
    ASSERT_EQ(BlackKarasinski1D_Init(&BlackKarasinski1D_model), 0);
    init_options(&BlackKarasinski1D_model);
  }
  void TearDown() override { free_quorvel_model(&BlackKarasinski1D_model); }

  static VAR *params() { return BlackKarasinski1D_model.ModelParams; }
  static void set_model(double t, double y, double a, double sigma) {
    params()[BK1D_CURRENT_DATE].Vvalue.V_DOUBLE = t;
    params()[BK1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = BK1D_FLAT_CURVE;
    lookup_quorvel_enum_par(&params()[BK1D_INITIAL_YIELD_CURVE], BK1D_FLAT_CURVE)->Vvalue.V_DOUBLE =
        y;
    params()[BK1D_SPEED].Vvalue.V_DOUBLE = a;
    params()[BK1D_VOLATILITY].Vvalue.V_DOUBLE = sigma;
  }
  static double price(PricingMethod &met, Option &o, long steps = 0) {
    const MethodRun r = run(met, o, params(), steps);
    EXPECT_EQ(r.status, 0) << met.Name;
    return r.price;
  }
};

TEST_F(Bk1dTest, ModelRecordAndMethodTable) {
  EXPECT_STREQ(BlackKarasinski1D_model.ID, "BlackKarasinski1D");
  EXPECT_STREQ(BlackKarasinski1D_model.Name, "BlackKarasinski1d");
  ASSERT_EQ(BlackKarasinski1D_model.nvar, BK1D_NVAR);
  EXPECT_EQ(labels(entries(params(), BlackKarasinski1D_model.nvar)),
            (std::vector<std::string>{"Current Date", "Initial Yields Curve", "Current Rate",
                                      "Speed of Mean Reversion", "Volatility"}));
  for (const NamedValue &d :
       {NamedValue{"Current Date", 0}, NamedValue{"Current Rate", 0.05},
        NamedValue{"Speed of Mean Reversion", 0.15}, NamedValue{"Volatility", 0.1}}) {
    EXPECT_EQ(par_value<double>(BlackKarasinski1D_model, d.name), d.value) << d.name;
  }
  EXPECT_EQ(params()[BK1D_INITIAL_YIELD_CURVE].Viterable, QUORVEL_FIXED);
  EXPECT_EQ(BlackKarasinski1D_GetYield(params()), 0.05);
  EXPECT_NE(std::string(BlackKarasinski1D_GetCurve(params())).find("initialyield.dat"),
            std::string::npos);
  EXPECT_STREQ(BlackKarasinski1D_STDi_pricing.ID, "BlackKarasinski1D_STDi");
  expect_method_table(BlackKarasinski1D_STDi_methods, &BlackKarasinski1D_model,
                      {{"TR_BlackKarasinski1d_ZCBond",
                        "TimeStepNumber",
                        QUORVEL_COUNTTYPE,
                        50,
                        {&STDi_ZeroCouponBond}},
                       {"TR_BlackKarasinski1d_ZBO",
                        "TimeStepNumber",
                        QUORVEL_COUNTTYPE,
                        200,
                        {&STDi_ZeroCouponCallBondEuro, &STDi_ZeroCouponCallBondAmer,
                         &STDi_ZeroCouponPutBondEuro, &STDi_ZeroCouponPutBondAmer}},
                       {"TR_BlackKarasinski1d_CapFloor",
                        "TimeStepNumber per Period",
                        QUORVEL_COUNTTYPE,
                        80,
                        {&STDi_Cap, &STDi_Floor}},
                       {"TR_BlackKarasinski1d_Swaption",
                        "TimeStepNumber per Period",
                        QUORVEL_INTEGERTYPE,
                        80,
                        {&STDi_PayerSwaption, &STDi_ReceiverSwaption}}});
}

// The tree is fitted to the curve: a zero-coupon bond is the curve's price
// whatever the speed and volatility, counted from the current date.
TEST_F(Bk1dTest, BondRepricesTheCurve) {
  for (double a : {0.15, 1.0, 0.0})
    for (double sigma : {0.05, 0.3})
      for (double S : {0.5, 3.0, 12.0}) {
        SCOPED_TRACE(std::to_string(a) + " " + std::to_string(sigma) + " " + std::to_string(S));
        set_model(0, 0.05, a, sigma);
        opt(STDi_ZeroCouponBond, "Contract Maturity") = S;
        EXPECT_NEAR(price(BlackKarasinski1D_STDi_TR_ZCBondBK1D, STDi_ZeroCouponBond),
                    std::exp(-0.05 * S), 1e-9);
      }
  set_model(1.5, 0.04, 0.15, 0.1);
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 4.5;
  EXPECT_NEAR(price(BlackKarasinski1D_STDi_TR_ZCBondBK1D, STDi_ZeroCouponBond), std::exp(-0.12),
              1e-9);
  // The shipped curve file.
  params()[BK1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = BK1D_FILE_CURVE;
  params()[BK1D_CURRENT_DATE].Vvalue.V_DOUBLE = 0;
  RateCurve c;
  ASSERT_EQ(bk1d_curve(params(), 7.3, &c), 0);
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 7.3;
  EXPECT_NEAR(price(BlackKarasinski1D_STDi_TR_ZCBondBK1D, STDi_ZeroCouponBond),
              BondPrice(&c.zc, 7.3), 1e-9);
}

TEST_F(Bk1dTest, CurrentRateChangesNoPrice) {
  set_model(0, 0.05, 0.15, 0.1);
  for (PricingMethod **met = BlackKarasinski1D_STDi_methods; *met != nullptr; met++)
    for (Option **o = STDi_family; *o != nullptr; o++) {
      if ((*met)->ChkOpt(*o, &BlackKarasinski1D_model) != 0) continue;
      params()[BK1D_CURRENT_RATE].Vvalue.V_DOUBLE = 0.05;
      const double p = price(**met, **o, 20);
      params()[BK1D_CURRENT_RATE].Vvalue.V_DOUBLE = 0.2;
      EXPECT_EQ(price(**met, **o, 20), p) << (*met)->Name << " " << (*o)->Name;
    }
}

// European call - put = P(S) - X P(T) on the fitted tree (the option
// maturity on the grid); the American put is worth at least the European
// one and its exercise value; the price settles as the steps grow.
TEST_F(Bk1dTest, BondOptionsParityExerciseAndConvergence) {
  struct Case {
    double a, sigma, T, S, X;
  } cases[] = {{0.15, 0.1, 1.0, 5.0, 0.82}, {0.5, 0.25, 2.0, 4.0, 0.9}, {0.05, 0.2, 3.0, 6.0, 0.8}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.sigma));
    set_model(0, 0.05, c.a, c.sigma);
    for (Option *o : {&STDi_ZeroCouponCallBondEuro, &STDi_ZeroCouponPutBondEuro,
                      &STDi_ZeroCouponPutBondAmer, &STDi_ZeroCouponCallBondAmer}) {
      set_dates(*o, c.T, c.S, 0, 0, 0);
      strike(*o) = c.X;
    }
    const double call = price(BlackKarasinski1D_STDi_TR_ZBOBK1D, STDi_ZeroCouponCallBondEuro);
    const double put = price(BlackKarasinski1D_STDi_TR_ZBOBK1D, STDi_ZeroCouponPutBondEuro);
    EXPECT_NEAR(call - put, std::exp(-0.05 * c.S) - c.X * std::exp(-0.05 * c.T), 1e-9);
    EXPECT_GT(call, 0.0);
    EXPECT_GT(put, 0.0);
    const double amput = price(BlackKarasinski1D_STDi_TR_ZBOBK1D, STDi_ZeroCouponPutBondAmer);
    EXPECT_GE(amput, put);
    EXPECT_GE(amput, c.X - std::exp(-0.05 * c.S) - 1e-12);
    // The American call on a bond that pays nothing before its maturity is
    // the European call when rates stay positive.
    EXPECT_NEAR(price(BlackKarasinski1D_STDi_TR_ZBOBK1D, STDi_ZeroCouponCallBondAmer), call, 1e-9);
    const double fine = price(BlackKarasinski1D_STDi_TR_ZBOBK1D, STDi_ZeroCouponPutBondEuro, 1600);
    EXPECT_NEAR(put, fine, std::fmax(0.01 * fine, 1e-4));
  }
}

// Cap - floor = the swap of the same periods; payer - receiver swaption =
// the forward swap; the defaults agree with refined trees.
TEST_F(Bk1dTest, CapsFloorsAndSwaptionsByParity) {
  set_model(0, 0.05, 0.15, 0.1);
  const double y = 0.05, T1 = 1.0, delta = 0.5, K = 0.052, N = 100;
  const int n = 8;
  const double S = T1 + n * delta;
  for (Option *o : {&STDi_Cap, &STDi_Floor}) set_dates(*o, 0, S, T1, delta, K, N);
  const double cap = price(BlackKarasinski1D_STDi_TR_CapFloorBK1D, STDi_Cap);
  const double floor = price(BlackKarasinski1D_STDi_TR_CapFloorBK1D, STDi_Floor);
  double swap = 0.0;
  for (int i = 0; i < n; i++)
    swap +=
        std::exp(-y * (T1 + i * delta)) - (1 + K * delta) * std::exp(-y * (T1 + (i + 1) * delta));
  EXPECT_NEAR(cap - floor, N * swap, 1e-7);
  EXPECT_GT(cap, 0.0);
  const double fine_cap = price(BlackKarasinski1D_STDi_TR_CapFloorBK1D, STDi_Cap, 80);
  EXPECT_NEAR(cap, fine_cap, 0.01 * fine_cap);

  const double T0 = 2.0, Ts = 7.0;
  for (Option *o : {&STDi_PayerSwaption, &STDi_ReceiverSwaption})
    set_dates(*o, T0, Ts, 0, delta, K, N);
  const double payer = price(BlackKarasinski1D_STDi_TR_SwaptionBK1D, STDi_PayerSwaption);
  const double receiver = price(BlackKarasinski1D_STDi_TR_SwaptionBK1D, STDi_ReceiverSwaption);
  double fwd = std::exp(-y * T0) - std::exp(-y * Ts);
  for (int j = 1; j <= 10; j++) fwd -= K * delta * std::exp(-y * (T0 + j * delta));
  EXPECT_NEAR(payer - receiver, N * fwd, 1e-7);
  const double fine = price(BlackKarasinski1D_STDi_TR_SwaptionBK1D, STDi_PayerSwaption, 80);
  EXPECT_NEAR(payer, fine, 0.01 * fine);
}

// The cap and the payer swaption of the options' defaults, far out of the
// money, converge slowly (first order, the payoff's kink between nodes):
// at their default steps they are within 1% of the tree at 640 steps a
// period (0.00019403 and 0.00057387), where 10 steps a period gave +3.0%
// and +1.9%.
TEST_F(Bk1dTest, DefaultCapAndSwaptionWithinOnePercent) {
  EXPECT_NEAR(price(BlackKarasinski1D_STDi_TR_CapFloorBK1D, STDi_Cap), 0.00019403,
              0.01 * 0.00019403);
  EXPECT_NEAR(price(BlackKarasinski1D_STDi_TR_SwaptionBK1D, STDi_PayerSwaption), 0.00057387,
              0.01 * 0.00057387);
}

// A cap shorter than 0.9 reset periods has no caplet; one of 0.95 periods
// has one, priced as the whole period.
TEST_F(Bk1dTest, CapShorterThanAPeriod) {
  set_model(0, 0.05, 0.15, 0.1);
  set_dates(STDi_Cap, 0, 1.5, 1.0, 0.5, 0.05, 1);
  const double whole = price(BlackKarasinski1D_STDi_TR_CapFloorBK1D, STDi_Cap);
  EXPECT_GT(whole, 0.0);
  opt(STDi_Cap, "Contract Maturity") = 1.0 + 0.95 * 0.5;
  EXPECT_DOUBLE_EQ(price(BlackKarasinski1D_STDi_TR_CapFloorBK1D, STDi_Cap), whole);
  opt(STDi_Cap, "Contract Maturity") = 1.0 + 0.85 * 0.5;
  EXPECT_EQ(price(BlackKarasinski1D_STDi_TR_CapFloorBK1D, STDi_Cap), 0.0);
}

TEST_F(Bk1dTest, TreesKeepTheOptionsStrike) {
  set_model(0, 0.05, 0.15, 0.1);
  expect_trees_keep_strike(BlackKarasinski1D_STDi_methods, &BlackKarasinski1D_model, params(), 20);
}

TEST_F(Bk1dTest, RefusedInputsAndTheCurveRange) {
  set_model(0, 0.05, 0.15, 0.1);
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 3;
  EXPECT_EQ(run(BlackKarasinski1D_STDi_TR_ZCBondBK1D, STDi_ZeroCouponBond, params(), 0).status, 0);
  par_value<long>(BlackKarasinski1D_STDi_TR_ZCBondBK1D, "TimeStepNumber") = 0;
  EXPECT_EQ(BlackKarasinski1D_STDi_TR_ZCBondBK1D.Compute(STDi_ZeroCouponBond.OptionParams, params(),
                                                         &BlackKarasinski1D_STDi_TR_ZCBondBK1D),
            STEP_NUMBER_TOO_SMALL);
  set_model(0, 0.05, 0.15, 0.0);
  EXPECT_NE(run(BlackKarasinski1D_STDi_TR_ZCBondBK1D, STDi_ZeroCouponBond, params()).status, 0);
  // The curve file ends at 50 years: the bond beyond is refused, the option
  // on it (tested up to its own maturity) is priced.
  set_model(0, 0.05, 0.15, 0.1);
  params()[BK1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = BK1D_FILE_CURVE;
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 55;
  EXPECT_EQ(run(BlackKarasinski1D_STDi_TR_ZCBondBK1D, STDi_ZeroCouponBond, params()).status,
            TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME);
  set_dates(STDi_ZeroCouponPutBondEuro, 10, 55, 0, 0, 0);
  strike(STDi_ZeroCouponPutBondEuro) = 0.3;
  const MethodRun r =
      run(BlackKarasinski1D_STDi_TR_ZBOBK1D, STDi_ZeroCouponPutBondEuro, params(), 100);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(std::isfinite(r.price));
}

}  // namespace
