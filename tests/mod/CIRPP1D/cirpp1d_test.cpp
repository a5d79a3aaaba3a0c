// One-factor CIR++ model: the model record, the closed forms against the
// curve they reprice and their parities, the finite differences and the
// trees against the closed forms, the fitted tree against the curve, and
// the refusals of inputs the methods cannot price.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/paths.h"
#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_stdi.h"
#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_tree.h"
#include "mod/CIRPP1D/cirpp1d.h"
#include "opt/STDi/STDi.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/rate_stdi_harness.h"

namespace {

using rate_stdi::opt;
using rate_stdi::set_dates;

class CirPP1dTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
    ASSERT_EQ(reset_model(CirPP1D_model, {STDi_family}), 0);
  }
  void TearDown() override { free_quorvel_model(&CirPP1D_model); }

  static VAR *params() { return CirPP1D_model.ModelParams; }
  static double &strike(Option &o) {
    return o.OptionParams[STDI_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STDI_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &yield() {
    return lookup_quorvel_enum_par(&params()[CIRPP1D_INITIAL_YIELD_CURVE], CIRPP1D_FLAT_CURVE)
        ->Vvalue.V_DOUBLE;
  }
  static void set_model(double t, double y, double k, double theta, double sigma) {
    params()[CIRPP1D_CURRENT_DATE].Vvalue.V_DOUBLE = t;
    params()[CIRPP1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = CIRPP1D_FLAT_CURVE;
    yield() = y;
    params()[CIRPP1D_SPEED].Vvalue.V_DOUBLE = k;
    params()[CIRPP1D_LONG_TERM_MEAN].Vvalue.V_DOUBLE = theta;
    params()[CIRPP1D_VOLATILITY].Vvalue.V_DOUBLE = sigma;
  }
  static void use_curve_file(const std::string &path) {
    params()[CIRPP1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = CIRPP1D_FILE_CURVE;
    snprintf(CirPP1D_GetCurve(params()), QUORVEL_PATH_SIZE, "%s", path.c_str());
  }
  // A rising curve (yield 3% to 5%) with points every half year up to last.
  static std::string write_curve(const char *name, double last) {
    const std::string path = testing::TempDir() + name;
    FILE *f = fopen(path.c_str(), "w");
    for (double t = 0.5; t <= last + 1e-9; t += 0.5)
      fprintf(f, "%.10f t=%g\n", std::exp(-(0.03 + 0.002 * t) * t), t);
    fclose(f);
    return path;
  }
  struct Run {
    int status;
    double price;
  };
  // Runs a method at its defaults but for the parameters given.
  static Run run(PricingMethod &met, Option &o, std::initializer_list<NamedValue> pars = {}) {
    met.init = 0;
    met.Init(&met, &o);
    set_pars(met, pars);
    res_value<double>(met, "Price") = -777;
    const int status = met.Compute(o.OptionParams, params(), &met);
    return {status, res_value<double>(met, "Price")};
  }
  static double price(PricingMethod &met, Option &o, std::initializer_list<NamedValue> pars = {}) {
    const Run r = run(met, o, pars);
    EXPECT_EQ(r.status, 0) << met.Name;
    return r.price;
  }
  static CirPP1dInputs inputs() { return cirpp1d_model_inputs(params()); }
};

TEST_F(CirPP1dTest, ModelRecordAndMethodTable) {
  EXPECT_STREQ(CirPP1D_model.ID, "CirPP1D");
  EXPECT_STREQ(CirPP1D_model.Name, "CirPlus1d");
  EXPECT_STREQ(CirPP1D_model.HelpDocName, "CIRPP1D");
  ASSERT_EQ(CirPP1D_model.nvar, 5);
  EXPECT_EQ(labels(entries(params(), CirPP1D_model.nvar)),
            (std::vector<std::string>{"Current Date", "Initial Yields Curve",
                                      "Speed of Mean Reversion", "Long Term Mean", "Volatility"}));
  EXPECT_DOUBLE_EQ(yield(), 0.05);
  const char *methods[] = {"CF_Cirpp1d_ZCBond",
                           "CF_Cirpp1d_ZBCallEuro",
                           "CF_Cirpp1d_ZBPutEuro",
                           "CF_Cirpp1d_Cap",
                           "CF_Cirpp1d_Floor",
                           "CF_Cirpp1d_PayerSwaption",
                           "CF_Cirpp1d_ReceiverSwaption",
                           "TR_Cirpp1d_CAPFLOOR",
                           "TR_CIRpp1d_Swaption",
                           "FD_Cirpp1d_ZBO",
                           "FD_Cirpp1d_ZCBond"};
  int i = 0;
  for (PricingMethod **m = CirPP1D_STDi_methods; *m != nullptr; m++, i++)
    EXPECT_STREQ((*m)->Name, methods[i]);
  EXPECT_EQ(i, 11);
}

// On a flat curve at time 0 the bond is the curve's price, whatever the
// factor's parameters; the finite differences reach it within 1e-4.
TEST_F(CirPP1dTest, FlatCurveBondAtTimeZero) {
  struct Case {
    double y, k, theta, sigma, S;
  } cases[] = {
      {0.05, 0.15, 0.05, 0.1, 1.0}, {0.05, 0.5, 0.02, 0.3, 7.0}, {0.03, 1.0, 0.08, 0.05, 20.0}};
  for (const Case &c : cases) {
    set_model(0.0, c.y, c.k, c.theta, c.sigma);
    opt(STDi_ZeroCouponBond, "Contract Maturity") = c.S;
    EXPECT_EQ(price(CirPP1D_STDi_CF_ZCBond, STDi_ZeroCouponBond), std::exp(-c.y * c.S));
    EXPECT_NEAR(price(CirPP1D_STDi_FD_GaussCIRppZCBond, STDi_ZeroCouponBond), std::exp(-c.y * c.S),
                1e-4)
        << c.S;
  }
}

// After the current date the closed-form bond and the finite differences
// are two routes to the same price, on a flat and on a rising curve.
TEST_F(CirPP1dTest, BondAfterTheCurrentDateAgreesWithFiniteDifferences) {
  set_model(0.5, 0.05, 0.15, 0.05, 0.1);
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 3.0;
  const double flat = price(CirPP1D_STDi_CF_ZCBond, STDi_ZeroCouponBond);
  EXPECT_NEAR(price(CirPP1D_STDi_FD_GaussCIRppZCBond, STDi_ZeroCouponBond), flat, 2e-4);
  use_curve_file(write_curve("cirpp_rising.dat", 10.0));
  yield() = 0.035;
  const double file = price(CirPP1D_STDi_CF_ZCBond, STDi_ZeroCouponBond);
  EXPECT_NEAR(price(CirPP1D_STDi_FD_GaussCIRppZCBond, STDi_ZeroCouponBond), file, 2e-4);
}

// Bond options: the finite differences (in the factor, an independent
// route) against the closed forms, at the default option and at the money;
// the weight of the implicit level does not change the limit; an American
// option is worth at least the European one.
TEST_F(CirPP1dTest, BondOptionsClosedFormsAgainstFiniteDifferences) {
  set_model(0.0, 0.05, 0.15, 0.05, 0.1);
  struct Case {
    double X, tol;
  } cases[] = {{0.67, 1e-3}, {0.80, 1e-4}, {0.82, 1e-4}};
  for (const Case &c : cases) {
    for (Option *o : {&STDi_ZeroCouponCallBondEuro, &STDi_ZeroCouponPutBondEuro}) {
      set_dates(*o, 1.0, 5.0, 1.0, 1.0, 1.0);
      strike(*o) = c.X;
    }
    const double call = price(CirPP1D_STDi_CF_ZCCallBondEuro, STDi_ZeroCouponCallBondEuro);
    const double put = price(CirPP1D_STDi_CF_ZCPutBondEuro, STDi_ZeroCouponPutBondEuro);
    for (double Theta : {0.5, 1.0}) {
      EXPECT_NEAR(price(CirPP1D_STDi_FD_GaussZBO, STDi_ZeroCouponCallBondEuro, {{"Theta", Theta}}),
                  call, c.tol)
          << c.X << " " << Theta;
      EXPECT_NEAR(price(CirPP1D_STDi_FD_GaussZBO, STDi_ZeroCouponPutBondEuro, {{"Theta", Theta}}),
                  put, c.tol)
          << c.X << " " << Theta;
    }
    // Parity on the flat curve at time 0, where both bond formulas are the
    // curve's prices.
    EXPECT_NEAR(call - put, std::exp(-0.25) - c.X * std::exp(-0.05), 1e-10);
  }
  // After the current date: the factor starts away from 0.
  set_model(0.5, 0.05, 0.15, 0.05, 0.1);
  for (auto [o, cf] : {std::pair{&STDi_ZeroCouponCallBondEuro, &CirPP1D_STDi_CF_ZCCallBondEuro},
                       std::pair{&STDi_ZeroCouponPutBondEuro, &CirPP1D_STDi_CF_ZCPutBondEuro}}) {
    strike(*o) = 0.82;
    EXPECT_NEAR(price(CirPP1D_STDi_FD_GaussZBO, *o), price(*cf, *o), 1e-4) << o->Name;
  }
  set_model(0.0, 0.05, 0.15, 0.05, 0.1);
  for (auto [euro, amer] : {std::pair{&STDi_ZeroCouponCallBondEuro, &STDi_ZeroCouponCallBondAmer},
                            std::pair{&STDi_ZeroCouponPutBondEuro, &STDi_ZeroCouponPutBondAmer}}) {
    set_dates(*amer, 1.0, 5.0, 1.0, 1.0, 1.0);
    strike(*euro) = strike(*amer) = 0.8;
    const double e =
        price(CirPP1D_STDi_FD_GaussZBO, *euro, {{"SpaceStepNumber", 600}, {"TimeStepNumber", 100}});
    const double a =
        price(CirPP1D_STDi_FD_GaussZBO, *amer, {{"SpaceStepNumber", 600}, {"TimeStepNumber", 100}});
    EXPECT_GE(a, e - 1e-12) << amer->Name;
  }
  // The put is exercised at once: the bond is below the strike today.
  EXPECT_NEAR(price(CirPP1D_STDi_FD_GaussZBO, STDi_ZeroCouponPutBondAmer,
                    {{"SpaceStepNumber", 600}, {"TimeStepNumber", 100}}),
              0.8 - std::exp(-0.25), 1e-4);
}

// Caps and floors: the caplet count with its 0.1 allowance, cap - floor
// as the payer swap, and the nominal.
TEST_F(CirPP1dTest, CapsAndFloors) {
  set_model(0.3, 0.05, 0.15, 0.05, 0.1);
  const double T1 = 0.5, delta = 0.5, K = 0.05, N = 2.0;
  auto cap = [&](double periods) {
    set_dates(STDi_Cap, 1.0, T1 + periods * delta, T1, delta, K, N);
    return price(CirPP1D_STDi_CF_Cap, STDi_Cap);
  };
  EXPECT_DOUBLE_EQ(cap(12.95), cap(13.0));
  EXPECT_LT(cap(12.85), cap(12.95));
  EXPECT_DOUBLE_EQ(cap(12.85), cap(12.0));
  EXPECT_EQ(cap(0.85), 0.0);

  set_dates(STDi_Cap, 1.0, T1 + 13 * delta, T1, delta, K, N);
  set_dates(STDi_Floor, 1.0, T1 + 13 * delta, T1, delta, K, N);
  const double c = price(CirPP1D_STDi_CF_Cap, STDi_Cap);
  const double f = price(CirPP1D_STDi_CF_Floor, STDi_Floor);
  CirPP1dCurve curve;
  ASSERT_EQ(cirpp1d_curve(params(), -1.0, &curve), 0);
  const CirPP1dInputs m = inputs();
  const double X = 1.0 / (1.0 + K * delta);
  double swap = 0.0;
  for (int i = 0; i < 13; i++) {
    const double Ti = T1 + i * delta;
    swap += (1.0 + K * delta) *
            (X * zcbond(&curve.zc, m, m.r, m.t, Ti) - zcbond(&curve.zc, m, m.r, m.t, Ti + delta));
  }
  EXPECT_NEAR(c - f, N * swap, 1e-12);
  EXPECT_GT(c, 0.0);
  EXPECT_GT(f, 0.0);
}

// Swaptions: Jamshidian's critical rate, found in a few Newton steps and
// refused when the step cap is reached; payer - receiver is the forward
// swap; an option expiring at the current date is refused, not looped on.
TEST_F(CirPP1dTest, SwaptionsNewtonAndParity) {
  for (double t : {0.0, 0.4}) {
    set_model(t, 0.05, 0.15, 0.05, 0.1);
    const double T0 = 2.0, S = 7.0, delta = 0.5, K = 0.06, N = 3.0;
    set_dates(STDi_PayerSwaption, T0, S, T0, delta, K, N);
    set_dates(STDi_ReceiverSwaption, T0, S, T0, delta, K, N);
    const double payer = price(CirPP1D_STDi_CF_PayerSwaption, STDi_PayerSwaption);
    const double receiver = price(CirPP1D_STDi_CF_ReceiverSwaption, STDi_ReceiverSwaption);
    CirPP1dCurve curve;
    ASSERT_EQ(cirpp1d_curve(params(), -1.0, &curve), 0);
    const CirPP1dInputs m = inputs();
    double flows = 0.0;
    std::vector<double> times, coupons;
    for (int i = 0; i <= 9; i++) {
      times.push_back(T0 + (i + 1) * delta);
      coupons.push_back(K * delta + (i == 9 ? 1.0 : 0.0));
      flows += coupons.back() * zcbond(&curve.zc, m, m.r, m.t, times.back());
    }
    EXPECT_NEAR(payer - receiver, N * (zcbond(&curve.zc, m, m.r, m.t, T0) - flows), 1e-7) << t;
    double rstar = 0.0;
    int steps = 0;
    EXPECT_EQ(cirpp1d_swaption_rate(&curve.zc, m, T0, {times.data(), coupons.data(), 10}, m.r,
                                    &rstar, &steps),
              0);
    EXPECT_LE(steps, 8);
    double sum = 0.0;
    for (int i = 0; i < 10; i++) sum += coupons[i] * zcbond(&curve.zc, m, rstar, T0, times[i]);
    EXPECT_NEAR(sum, 1.0, 1e-9);
    EXPECT_EQ(cirpp1d_swaption_rate(&curve.zc, m, T0, {times.data(), coupons.data(), 10}, 0.5,
                                    &rstar, &steps, 1),
              COMPUTATION_FAILED);
  }
  set_model(0.0, 0.05, 0.15, 0.05, 0.1);
  opt(STDi_PayerSwaption, "Option Maturity") = 0.0;
  EXPECT_EQ(run(CirPP1D_STDi_CF_PayerSwaption, STDi_PayerSwaption).status, COMPUTATION_FAILED);
}

// The fitted tree reprices the curve at every grid time, flat or read
// from a file.
TEST_F(CirPP1dTest, FittedTreeRepricesTheCurve) {
  set_model(0.0, 0.05, 0.15, 0.05, 0.1);
  for (bool file : {false, true}) {
    if (file) use_curve_file(write_curve("cirpp_tree.dat", 10.0));
    CirPP1dCurve curve;
    ASSERT_EQ(cirpp1d_curve(params(), -1.0, &curve), 0);
    CirPP1dTree tree;
    ASSERT_EQ(tree.build(inputs(), 7.0, 130, &curve.zc), 0);
    for (int i = 0; i <= tree.N; i++) {
      std::vector<double> v(tree.count[i], 1.0);
      tree.rollback(v, i, 0);
      EXPECT_NEAR(v[1], BondPrice(&curve.zc, tree.time(i)), 1e-10) << i;
    }
  }
}

// Tree caps, floors and swaptions converge to the closed forms as the steps
// per period grow; the nominal multiplies them and the option's strike is
// left as it was.
TEST_F(CirPP1dTest, TreesConvergeToClosedForms) {
  set_model(0.0, 0.05, 0.15, 0.05, 0.1);
  struct Case {
    Option *o;
    PricingMethod *cf, *tr;
  } cases[] = {
      {&STDi_Cap, &CirPP1D_STDi_CF_Cap, &CirPP1D_STDi_TR_CAPFLOOR},
      {&STDi_Floor, &CirPP1D_STDi_CF_Floor, &CirPP1D_STDi_TR_CAPFLOOR},
      {&STDi_PayerSwaption, &CirPP1D_STDi_CF_PayerSwaption, &CirPP1D_STDi_TR_SwaptionCIRpp1D},
      {&STDi_ReceiverSwaption, &CirPP1D_STDi_CF_ReceiverSwaption,
       &CirPP1D_STDi_TR_SwaptionCIRpp1D}};
  for (const Case &c : cases) {
    const double before = strike(*c.o);
    const double cf = price(*c.cf, *c.o);
    const double coarse = price(*c.tr, *c.o, {{"TimeStepNumber for Period", 12}});
    const double fine = price(*c.tr, *c.o, {{"TimeStepNumber for Period", 40}});
    EXPECT_NEAR(coarse, cf, 0.1 * cf + 2e-4) << c.o->Name;
    EXPECT_LT(std::fabs(fine - cf), std::fabs(coarse - cf)) << c.o->Name;
    EXPECT_NEAR(fine, cf, 0.01 * cf) << c.o->Name;
    EXPECT_EQ(strike(*c.o), before) << c.o->Name;
    opt(*c.o, "Nominal Value") = 3.0;
    EXPECT_NEAR(price(*c.tr, *c.o, {{"TimeStepNumber for Period", 12}}), 3.0 * coarse, 1e-12)
        << c.o->Name;
    opt(*c.o, "Nominal Value") = 1.0;
  }
}

// The trees lay every reset, payment and expiry date (and the current date)
// on their grid, whatever the step: the cap's reset dates fell between the
// 130 equal steps of its 13 periods (+10% at the default 10 steps a
// period). The tree's conditional mean of x is the CIR factor's own, so
// that from x(0) = 0 its variance is not overstated (caps and swaptions
// 4-10% high). At their defaults the cap and the payer swaption are within
// 1% of their closed forms (the floor and the receiver follow by parity).
TEST_F(CirPP1dTest, TreeDatesOnTheGridAndDefaultsRight) {
  std::vector<double> times;
  ASSERT_EQ(cirpp1d_tree_grid({0.0, 0.7, 1.7, 2.7, 3.7, 4.0}, 0.5 / 3, &times), 0);
  for (double d : {0.7, 1.7, 2.7, 3.7, 4.0}) {
    bool on = false;
    for (double g : times) on = on || std::fabs(g - d) < 1e-12;
    EXPECT_TRUE(on) << d;
  }
  EXPECT_EQ(times.front(), 0.0);
  EXPECT_EQ(times.back(), 4.0);
  for (size_t i = 1; i < times.size(); i++) {
    EXPECT_GT(times[i] - times[i - 1], 0.5 / 3 * 0.6) << i;
    EXPECT_LT(times[i] - times[i - 1], 0.5 / 3 * 1.5) << i;
  }

  set_model(0.0, 0.05, 0.15, 0.05, 0.1);
  struct Case {
    Option *o;
    PricingMethod *cf, *tr;
  } cases[] = {
      {&STDi_Cap, &CirPP1D_STDi_CF_Cap, &CirPP1D_STDi_TR_CAPFLOOR},
      {&STDi_PayerSwaption, &CirPP1D_STDi_CF_PayerSwaption, &CirPP1D_STDi_TR_SwaptionCIRpp1D}};
  for (const Case &c : cases) {
    const double cf = price(*c.cf, *c.o);
    EXPECT_NEAR(price(*c.tr, *c.o), cf, 0.01 * cf) << c.o->Name;
  }
  // Reset dates a third of a step off the old equal steps.
  opt(STDi_Cap, "First Reset Date") = 2.7;
  opt(STDi_Cap, "Contract Maturity") = 4.2;
  const double cf = price(CirPP1D_STDi_CF_Cap, STDi_Cap);
  EXPECT_NEAR(price(CirPP1D_STDi_TR_CAPFLOOR, STDi_Cap), cf, 0.01 * cf);
}

// The finite differences put the option's maturity on their time grid: an
// expiry of 3 years on a bond of 3.5 fell between the 300 equal steps and
// the put came out 2% high.
TEST_F(CirPP1dTest, FiniteDifferenceExpiryOnTheGrid) {
  set_model(0.0, 0.05, 0.15, 0.05, 0.1);
  for (Option *o : {&STDi_ZeroCouponPutBondEuro, &STDi_ZeroCouponCallBondEuro}) {
    set_dates(*o, 3.0, 3.5, 0.0, 0.0, 0.0);
    strike(*o) = 1.0 / (1.0 + 0.07 * 0.5);
  }
  const double put = price(CirPP1D_STDi_CF_ZCPutBondEuro, STDi_ZeroCouponPutBondEuro);
  const double call = price(CirPP1D_STDi_CF_ZCCallBondEuro, STDi_ZeroCouponCallBondEuro);
  EXPECT_NEAR(price(CirPP1D_STDi_FD_GaussZBO, STDi_ZeroCouponPutBondEuro), put, 0.003 * put);
  EXPECT_NEAR(price(CirPP1D_STDi_FD_GaussZBO, STDi_ZeroCouponCallBondEuro), call, 0.003 * call);
}

// Inputs the methods cannot price are refused with an error index: a tree
// whose lowest level of sqrt(x) is not defined, a horizon beyond the curve
// file (the finite differences read the model's own curve file), a factor
// outside the grid at the current date.
TEST_F(CirPP1dTest, Refusals) {
  set_model(0.0, 0.05, 0.15, 0.05, 0.2);  // 4 k theta = 0.03 < sigma^2
  EXPECT_EQ(run(CirPP1D_STDi_TR_CAPFLOOR, STDi_Cap).status, COMPUTATION_FAILED);
  EXPECT_EQ(run(CirPP1D_STDi_TR_SwaptionCIRpp1D, STDi_PayerSwaption).status, COMPUTATION_FAILED);
  set_model(0.0, 0.05, 0.15, 0.05, 0.0);
  EXPECT_EQ(run(CirPP1D_STDi_CF_ZCCallBondEuro, STDi_ZeroCouponCallBondEuro).status,
            COMPUTATION_FAILED);

  set_model(0.0, 0.05, 0.15, 0.05, 0.1);
  use_curve_file(write_curve("cirpp_short.dat", 3.0));
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 4.0;
  EXPECT_EQ(run(CirPP1D_STDi_CF_ZCBond, STDi_ZeroCouponBond).status,
            TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME);
  EXPECT_EQ(run(CirPP1D_STDi_FD_GaussCIRppZCBond, STDi_ZeroCouponBond).status,
            TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME);
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 3.0;
  const double bond = price(CirPP1D_STDi_FD_GaussCIRppZCBond, STDi_ZeroCouponBond);
  EXPECT_NEAR(bond, std::exp(-0.036 * 3.0), 1e-4);

  // A bond that matured before the current date; one maturing at it is 1.
  use_curve_file(write_curve("cirpp_dates.dat", 10.0));
  params()[CIRPP1D_CURRENT_DATE].Vvalue.V_DOUBLE = 3.5;
  for (PricingMethod *met : {&CirPP1D_STDi_CF_ZCBond, &CirPP1D_STDi_FD_GaussCIRppZCBond}) {
    EXPECT_EQ(run(*met, STDi_ZeroCouponBond).status, COMPUTATION_FAILED) << met->Name;
    params()[CIRPP1D_CURRENT_DATE].Vvalue.V_DOUBLE = 3.0;
    EXPECT_NEAR(price(*met, STDi_ZeroCouponBond), 1.0, 1e-12) << met->Name;
    params()[CIRPP1D_CURRENT_DATE].Vvalue.V_DOUBLE = 3.5;
  }

  // The short rate y = 0 lies below the shift of a 5% curve after time 0.
  set_model(1.0, 0.0, 0.15, 0.05, 0.1);
  params()[CIRPP1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = CIRPP1D_FILE_CURVE;
  use_curve_file(write_curve("cirpp_long.dat", 10.0));
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 3.0;
  EXPECT_EQ(run(CirPP1D_STDi_FD_GaussCIRppZCBond, STDi_ZeroCouponBond).status, COMPUTATION_FAILED);
}

}  // namespace
