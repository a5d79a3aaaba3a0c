// One-factor Hull-White model: the model record and its curve choice, the
// date check, the closed forms against the curve they reprice, against
// quadrature over the short rate at the expiry and against their parities,
// the trees against the closed forms, and the curve file's range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/paths.h"
#include "mod/HULLWHITE1D/HULLWHITE1D_STDi/hullwhite1d_stdi.h"
#include "mod/HULLWHITE1D/hullwhite1d.h"
#include "mod/SG1D/sg1d.h"
#include "opt/STDi/STDi.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/rate_stdi_harness.h"

namespace {

using rate_stdi::opt;
using rate_stdi::rate;
using rate_stdi::set_dates;

class Hw1dTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
    ASSERT_EQ(reset_model(HullWhite1D_model, {STDi_family}), 0);
  }
  void TearDown() override { free_quorvel_model(&HullWhite1D_model); }

  static VAR *params() { return HullWhite1D_model.ModelParams; }
  static double &strike(Option &o) {
    return o.OptionParams[STDI_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STDI_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &yield() {
    return lookup_quorvel_enum_par(&params()[HW1D_INITIAL_YIELD_CURVE], HW1D_FLAT_CURVE)
        ->Vvalue.V_DOUBLE;
  }
  static void set_model(double t, double y, double a, double sigma) {
    params()[HW1D_CURRENT_DATE].Vvalue.V_DOUBLE = t;
    params()[HW1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = HW1D_FLAT_CURVE;
    yield() = y;
    params()[HW1D_SPEED].Vvalue.V_DOUBLE = a;
    params()[HW1D_VOLATILITY].Vvalue.V_DOUBLE = sigma;
  }
  static void use_curve_file(const std::string &path) {
    params()[HW1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = HW1D_FILE_CURVE;
    snprintf(HullWhite1D_GetCurve(params()), QUORVEL_PATH_SIZE, "%s", path.c_str());
  }
  // A curve file of yield 4% with points every half year up to last.
  static std::string write_curve(const char *name, double last) {
    const std::string path = testing::TempDir() + name;
    FILE *f = fopen(path.c_str(), "w");
    for (double t = 0.5; t <= last + 1e-9; t += 0.5)
      fprintf(f, "%.10f t=%g\n", std::exp(-0.04 * t), t);
    fclose(f);
    return path;
  }
  struct Run {
    int status;
    double price;
  };
  // Runs a method; a tree method with the given step count (0: default).
  static Run run(PricingMethod &met, Option &o, long steps = 0) {
    met.init = 0;
    met.Init(&met, &o);
    VAR *step = steps > 0 ? rate_stdi::find_step_par(met) : nullptr;
    if (step != nullptr) set_named_value(*step, static_cast<double>(steps), met.Name);
    res_value<double>(met, "Price") = -777;
    const int status = met.Compute(o.OptionParams, params(), &met);
    return {status, res_value<double>(met, "Price")};
  }
  static double price(PricingMethod &met, Option &o, long steps = 0) {
    const Run r = run(met, o, steps);
    EXPECT_EQ(r.status, 0) << met.Name;
    return r.price;
  }
};

// Standard normal density.
double phi(double x) { return std::exp(-x * x / 2) / std::sqrt(2 * M_PI); }

// Call and put on the zero-coupon bond at S maturing at T, flat curve y,
// priced as P(S) E[(P(S, T | r) - X)+] under the S-forward measure, where
// r(S) is normal with mean f(0, S) = y and variance
// sigma^2 (1 - exp(-2 a S)) / (2 a), and P(S, T | r) is the Hull-White bond
// written from its own definition (trapezoid rule over +-12 deviations).
void quadrature_options(double y, double a, double sigma, double S, double T, double X,
                        double *call, double *put) {
  const double sd = sigma * std::sqrt((1 - std::exp(-2 * a * S)) / (2 * a));
  const double B = (1 - std::exp(-a * (T - S))) / a;
  const double lnA =
      -y * (T - S) + B * y - sigma * sigma / (4 * a) * (1 - std::exp(-2 * a * S)) * B * B;
  const int n = 20000;
  const double h = 24.0 / n;
  double c = 0, p = 0;
  for (int i = 0; i <= n; i++) {
    const double z = -12 + i * h, w = (i == 0 || i == n ? 0.5 : 1.0) * h * phi(z);
    const double bond = std::exp(lnA - B * (y + sd * z));
    c += w * std::fmax(bond - X, 0.0);
    p += w * std::fmax(X - bond, 0.0);
  }
  *call = std::exp(-y * S) * c;
  *put = std::exp(-y * S) * p;
}

TEST_F(Hw1dTest, ModelRecordCurveChoiceAndItsStorage) {
  EXPECT_STREQ(HullWhite1D_model.ID, "HullWhite1D");
  EXPECT_STREQ(HullWhite1D_model.Name, "HullWhite1d");
  EXPECT_EQ(HullWhite1D_model.HelpDocName, nullptr);
  ASSERT_EQ(HullWhite1D_model.nvar, 4);
  struct Row {
    const char *label;
    int type;
    double value;
  } rows[] = {{"Current Date", QUORVEL_DATETYPE, 0},
              {"Initial Yield Curve", QUORVEL_ENUMTYPE, 0},
              {"Speed of Mean Reversion", QUORVEL_REALTYPE, 0.1},
              {"Short Rate Volatility", QUORVEL_NONNEGTYPE, 0.01}};
  std::vector<std::string> expected;
  for (const auto &row : rows) {
    expected.push_back(row.label);
    const VAR &v = par_of(HullWhite1D_model, row.label);
    EXPECT_EQ(v.Vtype, row.type) << row.label;
    EXPECT_EQ(v.Viterable, QUORVEL_ITERABLE) << row.label;
    if (row.type != QUORVEL_ENUMTYPE) {
      EXPECT_EQ(par_value<double>(HullWhite1D_model, row.label), row.value) << row.label;
    }
  }
  EXPECT_EQ(labels(entries(params(), HullWhite1D_model.nvar)), expected);
  EXPECT_EQ(params()[HW1D_INITIAL_YIELD_CURVE].Vvalue.V_INT, HW1D_FLAT_CURVE);
  EXPECT_EQ(params()[HW1D_INITIAL_YIELD_CURVE].Venum, &QuorvelEnumFlat);
  const VAR *flat = lookup_quorvel_enum_par(&params()[HW1D_INITIAL_YIELD_CURVE], HW1D_FLAT_CURVE);
  const VAR *file = lookup_quorvel_enum_par(&params()[HW1D_INITIAL_YIELD_CURVE], HW1D_FILE_CURVE);
  EXPECT_STREQ(flat->Vname, "Yield Value");
  EXPECT_EQ(flat->Vtype, QUORVEL_NONNEGTYPE);
  EXPECT_EQ(flat->Viterable, QUORVEL_ITERABLE);
  EXPECT_EQ(HullWhite1D_GetYield(params()), 0.03);
  EXPECT_STREQ(file->Vname, "Yield Curve");
  EXPECT_EQ(file->Vtype, QUORVEL_FILETYPE);
  EXPECT_EQ(file->Viterable, QUORVEL_FIXED);
  const std::string def = std::string(QUORVEL_SOURCE_DIR) + "/data" + path_sep + "initialyield.dat";
  EXPECT_EQ(std::string(HullWhite1D_GetCurve(params())), def);

  // A path the user chose survives a second initialisation; once the record
  // is released the default comes back.
  snprintf(HullWhite1D_GetCurve(params()), QUORVEL_PATH_SIZE, "/tmp/mine.dat");
  ASSERT_EQ(HullWhite1D_Init(&HullWhite1D_model), 0);
  EXPECT_STREQ(HullWhite1D_GetCurve(params()), "/tmp/mine.dat");
  free_quorvel_model(&HullWhite1D_model);
  EXPECT_EQ(HullWhite1D_model.init, 0);
  ASSERT_EQ(HullWhite1D_Init(&HullWhite1D_model), 0);
  ASSERT_NE(HullWhite1D_GetCurve(params()), nullptr);
  EXPECT_EQ(std::string(HullWhite1D_GetCurve(params())), def);

  // The curve choice is one storage for the models offering it: a yield set
  // for this model is the one another model reads, until that model writes
  // its own defaults on its first initialisation.
  SG1D_model.init = 0;
  SG1D_Init(&SG1D_model);
  EXPECT_EQ(HullWhite1D_GetYield(params()), 0.05);
  HullWhite1D_model.init = 0;
  HullWhite1D_Init(&HullWhite1D_model);
  yield() = 0.021;
  EXPECT_EQ(SG1D_GetYield(SG1D_model.ModelParams), 0.021);
  SG1D_model.init = 0;
  SG1D_Init(&SG1D_model);
  EXPECT_EQ(HullWhite1D_GetYield(params()), 0.05);
  free_quorvel_model(&SG1D_model);
  HullWhite1D_model.init = 0;
  HullWhite1D_Init(&HullWhite1D_model);
  EXPECT_EQ(HullWhite1D_GetYield(params()), 0.03);
}

TEST_F(Hw1dTest, MethodTableWithTheOptionsEachAccepts) {
  EXPECT_STREQ(HullWhite1D_STDi_pricing.ID, "HullWhite1D_STDi");
  EXPECT_EQ(HullWhite1D_STDi_pricing.ChkMix, HullWhite1D_STDi_ChkMix);
  struct Row {
    const char *name;
    const char *param;  // step-count parameter, or none
    int type;
    long def;
    std::vector<Option *> accepts;
  } rows[] = {
      {"CF_HullWhite1d_ZCBond", nullptr, 0, 0, {&STDi_ZeroCouponBond}},
      {"CF_HullWhite1d_ZBCallEuro", nullptr, 0, 0, {&STDi_ZeroCouponCallBondEuro}},
      {"CF_HullWhite1d_ZBPutEuro", nullptr, 0, 0, {&STDi_ZeroCouponPutBondEuro}},
      {"CF_HullWhite1d_Cap", nullptr, 0, 0, {&STDi_Cap}},
      {"CF_HullWhite1d_Floor", nullptr, 0, 0, {&STDi_Floor}},
      {"CF_HullWhite1d_PayerSwaption", nullptr, 0, 0, {&STDi_PayerSwaption}},
      {"CF_HullWhite1d_ReceiverSwaption", nullptr, 0, 0, {&STDi_ReceiverSwaption}},
      {"TR_HullWhite1d_ZCBond", "TimeStepNumber", QUORVEL_COUNTTYPE, 50, {&STDi_ZeroCouponBond}},
      {"TR_HullWhite1d_ZBO",
       "TimeStepNumber",
       QUORVEL_COUNTTYPE,
       200,
       {&STDi_ZeroCouponCallBondEuro, &STDi_ZeroCouponCallBondAmer, &STDi_ZeroCouponPutBondEuro,
        &STDi_ZeroCouponPutBondAmer}},
      {"TR_HullWhite1d_Swaption",
       "TimeStepNumber",
       QUORVEL_COUNTTYPE,
       200,
       {&STDi_PayerSwaption, &STDi_ReceiverSwaption}},
      {"TR_HullWhite1d_CapFloor",
       "TimeStepNumber per Period",
       QUORVEL_INTEGERTYPE,
       50,
       {&STDi_Cap, &STDi_Floor}},
      {"TR_HullWhite1d_BermudianSwaption",
       "TimeStepNumber per Period",
       QUORVEL_INTEGERTYPE,
       50,
       {&STDi_PayerBermudanSwaption, &STDi_ReceiverBermudanSwaption}},
  };
  for (const Row &r : rows) {
    PricingMethod *met = find_method(HullWhite1D_STDi_methods, r.name);
    ASSERT_NE(met, nullptr) << r.name;
    PricingMethod &m = *met;
    m.init = 0;
    m.Init(&m, r.accepts[0]);
    EXPECT_TRUE(has_res(m, "Price")) << r.name;
    EXPECT_EQ(res_count(m), 1) << r.name;
    EXPECT_TRUE(m.Check == static_cast<int (*)(int, Planning *, PricingMethod *)>(CHK_ok));
    if (r.param == nullptr) {
      EXPECT_EQ(par_count(m), 0) << r.name;
    } else {
      ASSERT_EQ(par_count(m), 1) << r.name;
      const VAR &steps = par_of(m, r.param);
      EXPECT_EQ(steps.Vtype, r.type);
      EXPECT_EQ(r.type == QUORVEL_COUNTTYPE ? steps.Vvalue.V_LONG : steps.Vvalue.V_INT, r.def);
    }
    for (Option **o = STDi_family; *o != nullptr; o++) {
      bool listed = false;
      for (Option *a : r.accepts) listed = listed || a == *o;
      EXPECT_EQ(m.ChkOpt(*o, &HullWhite1D_model) == 0, listed) << r.name << " " << (*o)->Name;
    }
  }
}

TEST_F(Hw1dTest, DateCheckOfThePricing) {
  const std::string past = "Current date greater than maturity!\n";
  const std::string bond = "Option maturity greater than Bond maturity!\n";
  const std::string reset = "First reset date greater than contract maturity!\n";
  struct Case {
    Option *o;
    double now, maturity, contract, first_reset;
    int count;
    std::string messages;
  } cases[] = {
      {&STDi_ZeroCouponCallBondEuro, 1, 1, 5, 1, 1, past},
      {&STDi_ZeroCouponPutBondAmer, 0, 5, 5, 1, 1, bond},
      {&STDi_ZeroCouponCallBondAmer, 5, 5, 5, 1, 2, past + bond},
      {&STDi_ZeroCouponBond, 3, 1, 3, 1, 1, past},
      {&STDi_PayerBermudanSwaption, 0, 7, 7, 1, 1, bond},
      {&STDi_Cap, 0, 7, 7, 7, 1, reset},
      {&STDi_Floor, 0, 7, 7, 0.5, 0, ""},
      {&STDi_Caplet, 9, 9, 1, 9, 0, ""},
      {&STDi_CouponBearingCallEuro, 9, 9, 1, 9, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.o->Name);
    params()[HW1D_CURRENT_DATE].Vvalue.V_DOUBLE = c.now;
    opt(*c.o, "Option Maturity") = c.maturity;
    opt(*c.o, "Contract Maturity") = c.contract;
    opt(*c.o, "First Reset Date") = c.first_reset;
    testing::internal::CaptureStdout();
    EXPECT_EQ(HullWhite1D_STDi_ChkMix(c.o, &HullWhite1D_model), c.count);
    // Each fixed message is followed by a line naming the two dates at fault.
    std::istringstream said(testing::internal::GetCapturedStdout());
    std::string fixed, line;
    while (std::getline(said, line))
      if (!line.empty() && line.back() == '!')
        fixed += line + "\n";
      else
        EXPECT_NE(line.find(" must be before "), std::string::npos) << line;
    EXPECT_EQ(fixed, c.messages);
  }
}

// On a flat curve the bond is exp(-y T) whatever the speed and the
// volatility (a zero or negative speed included), in closed form and on the
// tree; on the curve file both give the file's price. The tree is fitted to
// the curve at every step count: what is left is the shift's fitting
// tolerance, not a discretisation error.
TEST_F(Hw1dTest, ZeroCouponBondRepricesTheCurve) {
  for (double a : {0.1, 1.5, 0.0, -0.05})
    for (double sigma : {0.0, 0.01, 0.2})
      for (double T : {0.25, 1.0, 7.5}) {
        SCOPED_TRACE(std::to_string(a) + " " + std::to_string(sigma) + " " + std::to_string(T));
        set_model(0, 0.03, a, sigma);
        opt(STDi_ZeroCouponBond, "Contract Maturity") = T;
        EXPECT_NEAR(price(HullWhite1D_STDi_CF_ZCBondHW1D, STDi_ZeroCouponBond), std::exp(-0.03 * T),
                    1e-10);
        if (sigma > 0) {
          for (long n : {50, 100, 200})
            EXPECT_NEAR(price(HullWhite1D_STDi_TR_ZCBondHW1D, STDi_ZeroCouponBond, n),
                        std::exp(-0.03 * T), 1e-6);
        }
      }
  // Dates count from the current date.
  set_model(2, 0.03, 0.1, 0.01);
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 5;
  EXPECT_NEAR(price(HullWhite1D_STDi_CF_ZCBondHW1D, STDi_ZeroCouponBond), std::exp(-0.09), 1e-10);
  // The shipped curve file, between and on its points.
  set_model(0, 0.03, 0.1, 0.01);
  params()[HW1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = HW1D_FILE_CURVE;
  for (double T : {1.0, 2.7, 10.0}) {
    Hw1dCurve c;
    ASSERT_EQ(hw1d_curve(params(), T, &c), 0);
    const double P = BondPrice(&c.zc, T);
    opt(STDi_ZeroCouponBond, "Contract Maturity") = T;
    EXPECT_NEAR(price(HullWhite1D_STDi_CF_ZCBondHW1D, STDi_ZeroCouponBond), P, 1e-9);
    for (long n : {50, 100, 200})
      EXPECT_NEAR(price(HullWhite1D_STDi_TR_ZCBondHW1D, STDi_ZeroCouponBond, n), P, 1e-8);
  }
}

// Bond options against quadrature over the short rate at the expiry, and
// call - put = P(T) - X P(S). Without volatility each is its intrinsic
// value.
TEST_F(Hw1dTest, BondOptionsAgainstQuadratureAndParity) {
  struct Case {
    double a, sigma, S, T, X;
  } cases[] = {{0.1, 0.01, 1, 5, 0.67},
               {0.1, 0.01, 1, 5, 0.86},
               {0.5, 0.03, 2, 3, 0.95},
               {0.05, 0.02, 0.5, 10, 0.75}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.X));
    set_model(0, 0.03, c.a, c.sigma);
    for (Option *o : {&STDi_ZeroCouponCallBondEuro, &STDi_ZeroCouponPutBondEuro}) {
      opt(*o, "Option Maturity") = c.S;
      opt(*o, "Contract Maturity") = c.T;
      strike(*o) = c.X;
    }
    const double call = price(HullWhite1D_STDi_CF_ZCCallBondEuroHW1D, STDi_ZeroCouponCallBondEuro);
    const double put = price(HullWhite1D_STDi_CF_ZCPutBondEuroHW1D, STDi_ZeroCouponPutBondEuro);
    double qcall, qput;
    quadrature_options(0.03, c.a, c.sigma, c.S, c.T, c.X, &qcall, &qput);
    EXPECT_NEAR(call, qcall, 1e-9);
    EXPECT_NEAR(put, qput, 1e-9);
    EXPECT_NEAR(call - put, std::exp(-0.03 * c.T) - c.X * std::exp(-0.03 * c.S), 1e-12);
  }
  set_model(0, 0.03, 0.0, 0.0);
  strike(STDi_ZeroCouponPutBondEuro) = 0.9;
  opt(STDi_ZeroCouponPutBondEuro, "Option Maturity") = 1;
  opt(STDi_ZeroCouponPutBondEuro, "Contract Maturity") = 5;
  EXPECT_NEAR(price(HullWhite1D_STDi_CF_ZCPutBondEuroHW1D, STDi_ZeroCouponPutBondEuro),
              0.9 * std::exp(-0.03) - std::exp(-0.15), 1e-12);
}

// The closed forms at the options' defaults (flat 3%, a = 0.1, sigma =
// 0.01) against tools/references/hw1d_reference.py: expectations under the expiry's
// forward measure in high precision, the swaptions integrated over the
// coupon bond itself.
TEST_F(Hw1dTest, ClosedFormsAgainstHighPrecisionReferences) {
  set_model(0, 0.03, 0.1, 0.01);
  struct Case {
    PricingMethod *met;
    Option *o;
    double rate, reference;
  } cases[] = {
      {&HullWhite1D_STDi_CF_ZCBondHW1D, &STDi_ZeroCouponBond, 0, 0.9704455335485081780},
      {&HullWhite1D_STDi_CF_ZCCallBondEuroHW1D, &STDi_ZeroCouponCallBondEuro, 0,
       0.2105094689475573327},
      {&HullWhite1D_STDi_CF_ZCPutBondEuroHW1D, &STDi_ZeroCouponPutBondEuro, 0,
       0.01836255820308897500},
      {&HullWhite1D_STDi_CF_CapHW1D, &STDi_Cap, 0, 0.0002454496435313775378},
      {&HullWhite1D_STDi_CF_FloorHW1D, &STDi_Floor, 0, 0.2299024420734199535},
      {&HullWhite1D_STDi_CF_PayerSwaptionHW1D, &STDi_PayerSwaption, 0, 0.00005840719629216897851},
      {&HullWhite1D_STDi_CF_ReceiverSwaptionHW1D, &STDi_ReceiverSwaption, 0, 0.1197279907660853995},
      {&HullWhite1D_STDi_CF_PayerSwaptionHW1D, &STDi_PayerSwaption, 0.03, 0.01835832883505881188},
      {&HullWhite1D_STDi_CF_ReceiverSwaptionHW1D, &STDi_ReceiverSwaption, 0.03,
       0.01737693629912255378},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.met->Name) + " " + std::to_string(c.rate));
    if (c.rate > 0) rate(*c.o) = c.rate;
    // The swaptions within what the critical rate's stopping rule leaves.
    const bool swaption = c.o == &STDi_PayerSwaption || c.o == &STDi_ReceiverSwaption;
    EXPECT_NEAR(price(*c.met, *c.o), c.reference, swaption ? 1e-9 : 1e-11);
  }
}

// Cap - floor is the swap of the same dates; a cap shorter than one period
// has no caplet; a one-period payer swaption is the one caplet of its dates.
// A reset period that is not positive is refused.
TEST_F(Hw1dTest, CapsFloorsAndSwaptionsByParity) {
  set_model(0.5, 0.03, 0.1, 0.01);
  for (double K : {0.02, 0.03, 0.07}) {
    SCOPED_TRACE(K);
    for (Option *o : {&STDi_Cap, &STDi_Floor}) set_dates(*o, 7, 7.5, 1, 0.5, K, 2);
    const double cap = price(HullWhite1D_STDi_CF_CapHW1D, STDi_Cap);
    const double floor = price(HullWhite1D_STDi_CF_FloorHW1D, STDi_Floor);
    double swap = 0;
    for (int i = 0; i < 13; i++) {
      const double s = 0.5 + i * 0.5;
      swap += std::exp(-0.03 * s) - (1 + 0.5 * K) * std::exp(-0.03 * (s + 0.5));
    }
    EXPECT_NEAR(cap - floor, 2 * swap, 1e-12);

    for (Option *o : {&STDi_PayerSwaption, &STDi_ReceiverSwaption})
      set_dates(*o, 2, 7, 0, 0.5, K, 3);
    const double payer = price(HullWhite1D_STDi_CF_PayerSwaptionHW1D, STDi_PayerSwaption);
    const double receiver = price(HullWhite1D_STDi_CF_ReceiverSwaptionHW1D, STDi_ReceiverSwaption);
    // Dates from the current date 0.5: expiry 1.5, ten payments.
    double legs = std::exp(-0.03 * 1.5) - std::exp(-0.03 * 6.5);
    for (int j = 1; j <= 10; j++) legs -= K * 0.5 * std::exp(-0.03 * (1.5 + 0.5 * j));
    EXPECT_NEAR(payer - receiver, 3 * legs, 1e-7);

    set_dates(STDi_PayerSwaption, 2, 2.5, 0, 0.5, K);
    set_dates(STDi_Cap, 0, 2.5, 2, 0.5, K);
    EXPECT_NEAR(price(HullWhite1D_STDi_CF_PayerSwaptionHW1D, STDi_PayerSwaption),
                price(HullWhite1D_STDi_CF_CapHW1D, STDi_Cap), 1e-9);
  }
  set_dates(STDi_Cap, 0, 7, 6.6, 0.5, 0.03);
  EXPECT_EQ(price(HullWhite1D_STDi_CF_CapHW1D, STDi_Cap), 0.0);
  EXPECT_EQ(price(HullWhite1D_STDi_TR_CapFloorHW1D, STDi_Cap), 0.0);
  // A swap shorter than 0.8 period has no payment date: nothing to exercise
  // into, in closed form and on the tree.
  set_dates(STDi_PayerSwaption, 2, 2.3, 0, 0.5, 0.03);
  EXPECT_EQ(price(HullWhite1D_STDi_CF_PayerSwaptionHW1D, STDi_PayerSwaption), 0.0);
  EXPECT_EQ(price(HullWhite1D_STDi_TR_SwaptionHW1D, STDi_PayerSwaption), 0.0);
  set_dates(STDi_Cap, 0, 7, 1, 0, 0.03);
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(HullWhite1D_STDi_CF_CapHW1D, STDi_Cap).status, COMPUTATION_FAILED);
  EXPECT_EQ(run(HullWhite1D_STDi_TR_CapFloorHW1D, STDi_Cap).status, COMPUTATION_FAILED);
  testing::internal::GetCapturedStdout();
}

// The swaption's critical rate: found within 11 updates on ordinary dates;
// where 11 updates do not bring the step under 1e-4 the search stops there
// and the swaption is refused with a message.
TEST_F(Hw1dTest, CriticalRateSearchIsBounded) {
  Hw1dCurve c;
  set_model(0, 0.03, 0.1, 0.01);
  ASSERT_EQ(hw1d_curve(params(), 0, &c), 0);
  std::vector<double> times, coupons;
  for (int j = 1; j <= 10; j++) {
    times.push_back(2 + 0.5 * j);
    coupons.push_back(0.5 * 0.0578 + (j == 10 ? 1 : 0));
  }
  double r = 0;
  int updates = 0;
  EXPECT_EQ(hw1d_swaption_rate(&c.zc, 0.1, 0.01, 2, {times.data(), coupons.data(), 10}, 0.03, &r,
                               &updates),
            0);
  EXPECT_LE(updates, 11);
  double sum = 0;
  for (int j = 0; j < 10; j++) sum += coupons[j] * cf_hw1d_zcb(&c.zc, 0.1, 0.01, 2, r, times[j]);
  EXPECT_NEAR(sum, 1.0, 1e-8);

  // A strike of 10^6 a year puts the critical rate far from today's.
  for (double &x : coupons) x += 0.5 * 1e6;
  testing::internal::CaptureStdout();
  EXPECT_EQ(hw1d_swaption_rate(&c.zc, 0.1, 0.01, 2, {times.data(), coupons.data(), 10}, 0.03, &r,
                               &updates),
            COMPUTATION_FAILED);
  EXPECT_EQ(updates, 11);
  set_dates(STDi_ReceiverSwaption, 2, 7, 0, 0.5, 1e6);
  EXPECT_EQ(run(HullWhite1D_STDi_CF_ReceiverSwaptionHW1D, STDi_ReceiverSwaption).status,
            COMPUTATION_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("critical rate"), std::string::npos);
}

// Trees against the closed forms at the options' defaults (flat 3%,
// a = 0.1, sigma = 0.01), at the default step count and at four times it.
// The trees' shift is fitted to 1e-5 in rate (Newton's stopping rule of the
// tree kit), which leaves an error of a few 1e-5 that more steps do not
// remove.
TEST_F(Hw1dTest, TreesAgreeWithTheClosedForms) {
  set_model(0, 0.03, 0.1, 0.01);
  struct Pair {
    PricingMethod *cf, *tree;
    Option *o;
    long fine;  // four times the default step count
  } pairs[] = {
      {&HullWhite1D_STDi_CF_ZCCallBondEuroHW1D, &HullWhite1D_STDi_TR_ZBOHW1D,
       &STDi_ZeroCouponCallBondEuro, 800},
      {&HullWhite1D_STDi_CF_ZCPutBondEuroHW1D, &HullWhite1D_STDi_TR_ZBOHW1D,
       &STDi_ZeroCouponPutBondEuro, 800},
      {&HullWhite1D_STDi_CF_CapHW1D, &HullWhite1D_STDi_TR_CapFloorHW1D, &STDi_Cap, 200},
      {&HullWhite1D_STDi_CF_FloorHW1D, &HullWhite1D_STDi_TR_CapFloorHW1D, &STDi_Floor, 200},
      {&HullWhite1D_STDi_CF_PayerSwaptionHW1D, &HullWhite1D_STDi_TR_SwaptionHW1D,
       &STDi_PayerSwaption, 800},
      {&HullWhite1D_STDi_CF_ReceiverSwaptionHW1D, &HullWhite1D_STDi_TR_SwaptionHW1D,
       &STDi_ReceiverSwaption, 800},
  };
  // Relative to the price: the default cap (0.000245, far out of the money)
  // was 1.7% low at 10 steps a period.
  for (const Pair &p : pairs) {
    SCOPED_TRACE(p.o->Name);
    const double cf = price(*p.cf, *p.o);
    EXPECT_NEAR(price(*p.tree, *p.o), cf, std::fmin(1e-4, 0.01 * cf));
    EXPECT_NEAR(price(*p.tree, *p.o, p.fine), cf, std::fmin(1e-4, 0.01 * cf));
  }
  // An at-the-money put, where the payoff's kink matters: a coarse tree is
  // further off than the default one.
  opt(STDi_ZeroCouponPutBondEuro, "Option Maturity") = 1;
  opt(STDi_ZeroCouponPutBondEuro, "Contract Maturity") = 5;
  strike(STDi_ZeroCouponPutBondEuro) = std::exp(-0.12);
  const double cf = price(HullWhite1D_STDi_CF_ZCPutBondEuroHW1D, STDi_ZeroCouponPutBondEuro);
  const double coarse = price(HullWhite1D_STDi_TR_ZBOHW1D, STDi_ZeroCouponPutBondEuro, 5);
  const double tree = price(HullWhite1D_STDi_TR_ZBOHW1D, STDi_ZeroCouponPutBondEuro);
  EXPECT_NEAR(tree, cf, 1e-4);
  EXPECT_LT(std::fabs(tree - cf), std::fabs(coarse - cf));
}

// Early exercise is worth something, never less than nothing; a Bermudan
// swaption with one exercise date is the European one on the same grid;
// with more dates it is worth more; the trees leave the option's strike as
// it was.
TEST_F(Hw1dTest, EarlyExerciseAndBermudanSwaptions) {
  set_model(0, 0.03, 0.1, 0.01);
  for (const char *side : {"put", "call"}) {
    const bool put = side[0] == 'p';
    Option &euro = put ? STDi_ZeroCouponPutBondEuro : STDi_ZeroCouponCallBondEuro;
    Option &amer = put ? STDi_ZeroCouponPutBondAmer : STDi_ZeroCouponCallBondAmer;
    for (Option *o : {&euro, &amer}) {
      opt(*o, "Option Maturity") = 2;
      opt(*o, "Contract Maturity") = 5;
      strike(*o) = 0.92;
    }
    const double e = price(HullWhite1D_STDi_TR_ZBOHW1D, euro);
    const double a = price(HullWhite1D_STDi_TR_ZBOHW1D, amer);
    EXPECT_GE(a, e) << side;
    if (put) {
      EXPECT_GT(a, e + 1e-4);
    }
  }

  for (int payer = 0; payer < 2; payer++) {
    Option &euro = payer ? STDi_PayerSwaption : STDi_ReceiverSwaption;
    Option &berm = payer ? STDi_PayerBermudanSwaption : STDi_ReceiverBermudanSwaption;
    set_dates(euro, 2, 2.5, 0, 0.5, 0.03);
    set_dates(berm, 2, 2.5, 0, 0.5, 0.03);
    // 50 steps a period of 0.5 from 2: the European tree of 200 steps to 2.
    const double one = price(HullWhite1D_STDi_TR_BermudianSwaptionHW1D, berm, 50);
    EXPECT_NEAR(one, price(HullWhite1D_STDi_TR_SwaptionHW1D, euro, 200), 1e-12);
    EXPECT_NEAR(one,
                price(payer ? HullWhite1D_STDi_CF_PayerSwaptionHW1D
                            : HullWhite1D_STDi_CF_ReceiverSwaptionHW1D,
                      euro),
                1e-5);
    set_dates(euro, 2, 7, 0, 0.5, 0.03);
    set_dates(berm, 2, 7, 0, 0.5, 0.03);
    EXPECT_GT(price(HullWhite1D_STDi_TR_BermudianSwaptionHW1D, berm),
              price(HullWhite1D_STDi_TR_SwaptionHW1D, euro) + 1e-4);
  }
  for (Option *o : {&STDi_Cap, &STDi_PayerSwaption, &STDi_ReceiverBermudanSwaption}) {
    const double K = strike(*o);
    price(o == &STDi_Cap             ? HullWhite1D_STDi_TR_CapFloorHW1D
          : o == &STDi_PayerSwaption ? HullWhite1D_STDi_TR_SwaptionHW1D
                                     : HullWhite1D_STDi_TR_BermudianSwaptionHW1D,
          *o);
    EXPECT_EQ(strike(*o), K) << o->Name;
  }
}

// Bad method inputs are refused with an error index; trees need volatility.
TEST_F(Hw1dTest, RefusedTreeInputs) {
  set_model(0, 0.03, 0.1, 0.01);
  HullWhite1D_STDi_TR_ZCBondHW1D.init = 1;
  par_value<long>(HullWhite1D_STDi_TR_ZCBondHW1D, "TimeStepNumber") = 0;
  EXPECT_EQ(HullWhite1D_STDi_TR_ZCBondHW1D.Compute(STDi_ZeroCouponBond.OptionParams, params(),
                                                   &HullWhite1D_STDi_TR_ZCBondHW1D),
            STEP_NUMBER_TOO_SMALL);
  testing::internal::CaptureStdout();
  par_value<long>(HullWhite1D_STDi_TR_ZCBondHW1D, "TimeStepNumber") = 1L << 40;
  EXPECT_EQ(HullWhite1D_STDi_TR_ZCBondHW1D.Compute(STDi_ZeroCouponBond.OptionParams, params(),
                                                   &HullWhite1D_STDi_TR_ZCBondHW1D),
            COMPUTATION_FAILED);
  set_model(0, 0.03, 0.1, 0.0);
  EXPECT_NE(run(HullWhite1D_STDi_TR_ZBOHW1D, STDi_ZeroCouponCallBondEuro).status, 0);
  set_model(0, 0.03, 0.1, 0.01);
  set_dates(STDi_PayerSwaption, 2, 7, 0, 0, 0.03);
  EXPECT_EQ(run(HullWhite1D_STDi_TR_SwaptionHW1D, STDi_PayerSwaption).status, COMPUTATION_FAILED);
  testing::internal::GetCapturedStdout();
}

// A curve file ending at 5 years: a horizon beyond it is refused with the
// message and error 4; the same dates on a flat curve price; the bond-option
// tree's horizon is the option maturity; a horizon on the last point passes.
TEST_F(Hw1dTest, CurveFileRange) {
  set_model(0, 0.03, 0.1, 0.01);
  use_curve_file(write_curve("hw1d_curve5.dat", 5));
  struct Case {
    PricingMethod *met;
    Option *o;
  } beyond[] = {{&HullWhite1D_STDi_CF_ZCBondHW1D, &STDi_ZeroCouponBond},
                {&HullWhite1D_STDi_CF_ZCCallBondEuroHW1D, &STDi_ZeroCouponCallBondEuro},
                {&HullWhite1D_STDi_CF_CapHW1D, &STDi_Cap},
                {&HullWhite1D_STDi_CF_PayerSwaptionHW1D, &STDi_PayerSwaption},
                {&HullWhite1D_STDi_TR_ZCBondHW1D, &STDi_ZeroCouponBond},
                {&HullWhite1D_STDi_TR_CapFloorHW1D, &STDi_Floor}};
  for (const Case &c : beyond) {
    SCOPED_TRACE(c.met->Name);
    opt(*c.o, "Contract Maturity") = 7;
    opt(*c.o, "Option Maturity") = 2;
    params()[HW1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = HW1D_FILE_CURVE;
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(*c.met, *c.o).status, TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nError : time bigger than the last time value entered in initialyield.dat\n");
    params()[HW1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = HW1D_FLAT_CURVE;
    const Run flat = run(*c.met, *c.o);
    EXPECT_EQ(flat.status, 0);
    EXPECT_GT(flat.price, 0);
  }
  params()[HW1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = HW1D_FILE_CURVE;
  opt(STDi_ZeroCouponPutBondEuro, "Option Maturity") = 2;
  opt(STDi_ZeroCouponPutBondEuro, "Contract Maturity") = 7;
  EXPECT_EQ(run(HullWhite1D_STDi_TR_ZBOHW1D, STDi_ZeroCouponPutBondEuro).status, 0);
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 5;
  EXPECT_NEAR(price(HullWhite1D_STDi_CF_ZCBondHW1D, STDi_ZeroCouponBond), std::exp(-0.2), 1e-9);
  use_curve_file(testing::TempDir() + "hw1d_missing.dat");
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(HullWhite1D_STDi_CF_ZCBondHW1D, STDi_ZeroCouponBond).status, UNABLE_TO_OPEN_FILE);
  testing::internal::GetCapturedStdout();
}

}  // namespace

namespace {

// The trees' step rules at inputs away from the defaults: the swaption's
// 48 steps before the expiry and the cap's 6 steps a period price within 5%
// of the closed forms at volatilities 0.02 and 0.03, the counts below them
// refused.
TEST_F(Hw1dTest, TreeStepRulesHoldAwayFromTheDefaults) {
  const struct {
    PricingMethod *tr;
    Option *option;
    double sigma, first;  // the option maturity, or the cap's first reset date
    long lo;
    PricingMethod *cf;
  } rows[] = {
      {&HullWhite1D_STDi_TR_SwaptionHW1D, &STDi_PayerSwaption, 0.02, 0.5, 48,
       &HullWhite1D_STDi_CF_PayerSwaptionHW1D},
      {&HullWhite1D_STDi_TR_SwaptionHW1D, &STDi_PayerSwaption, 0.03, 3, 48,
       &HullWhite1D_STDi_CF_PayerSwaptionHW1D},
      {&HullWhite1D_STDi_TR_CapFloorHW1D, &STDi_Cap, 0.03, 1, 6, &HullWhite1D_STDi_CF_CapHW1D},
  };
  for (const auto &row : rows) {
    set_model(0.0, 0.03, 0.1, row.sigma);
    opt(*row.option, row.option == &STDi_Cap ? "First Reset Date" : "Option Maturity") = row.first;
    const Run cf = run(*row.cf, *row.option);
    ASSERT_EQ(cf.status, 0);
    testing::internal::CaptureStdout();
    const Run below = run(*row.tr, *row.option, row.lo - 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(below.status, 0) << row.tr->Name;
    EXPECT_NE(out.find("takes from " + std::to_string(row.lo)), std::string::npos) << out;
    const Run at = run(*row.tr, *row.option, row.lo);
    ASSERT_EQ(at.status, 0) << row.tr->Name;
    EXPECT_NEAR(at.price, cf.price, 0.05 * cf.price) << row.tr->Name << " " << row.sigma;
  }
}

}  // namespace
