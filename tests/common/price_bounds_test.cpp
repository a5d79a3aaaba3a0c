// The families' model-free price bounds on the catalogue's own models and
// options, and the check of a method's price against them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/error_msg.h"
#include "common/price_bounds.h"
#include "common/var.h"
#include "kova/kova_vector.h"
#include "tests/catalogue_lookup.h"
#include "tests/common/test_util.h"

namespace {

class PriceBoundsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitErrorMsg();
    InitVar();
  }
};

Option *option_of(const char *family, const char *name) {
  for (QuorvelAsset *a = quorvel_assets; a->name != nullptr; a++)
    if (Family f = find_family(a->families, family))
      if (Option *o = find_option(f, name)) return o;
  return nullptr;
}

// A real parameter by label, in the list or in one of its payoff records.
double *real_in(VAR *list, int n, const char *label) {
  for (VAR &v : entries(list, n)) {
    if (v.Vname != nullptr && std::string(v.Vname) == label &&
        quorvel_storage_kind(v.Vtype) == QUORVEL_STORE_DOUBLE)
      return &v.Vvalue.V_DOUBLE;
    for (VAR &s : sub_entries(v))
      if (s.Vname != nullptr && std::string(s.Vname) == label &&
          quorvel_storage_kind(s.Vtype) == QUORVEL_STORE_DOUBLE)
        return &s.Vvalue.V_DOUBLE;
  }
  return nullptr;
}

using Settings = std::vector<std::pair<const char *, double>>;

// The model and option at their defaults, then the given values.
bool prepare(Model *m, Option *o, const Settings &model_values, const Settings &option_values) {
  m->init = 0;
  m->Init(m);
  o->init = 0;
  o->Init(o, m);
  for (const auto &[label, value] : model_values) {
    double *p = real_in(m->ModelParams, m->nvar, label);
    if (p == nullptr) return false;
    *p = value;
  }
  for (const auto &[label, value] : option_values) {
    double *p = real_in(o->OptionParams, o->nvar, label);
    if (p == nullptr) return false;
    *p = value;
  }
  return true;
}

constexpr double kNone = NAN;  // no bound expected

struct BoundCase {
  const char *what;
  const char *model, *family, *option;
  Settings model_values, option_values;
  double lower, upper;
};

// Closed values of the bounds: rates in per cent a year, r = ln(1 + R/100).
const std::vector<BoundCase> &bound_cases() {
  static const std::vector<BoundCase> cases = {
      // Calls: the spot, discounted by the dividend yield; an American one
      // by a negative yield only.
      {"European call", "BS1D", "STD", "CallEuro", {}, {}, 0, 100},
      {"European call, dividends",
       "BS1D",
       "STD",
       "CallEuro",
       {{"Annual Dividend Rate", 5}},
       {},
       0,
       100 / 1.05},
      {"American call, negative yield",
       "BS1D",
       "STD",
       "CallAmer",
       {{"Annual Dividend Rate", -5}},
       {},
       0,
       100 / 0.95},
      {"American call, positive yield",
       "BS1D",
       "STD",
       "CallAmer",
       {{"Annual Dividend Rate", 5}},
       {},
       0,
       100},
      {"American call in the money: its exercise value",
       "BS1D",
       "STD",
       "CallAmer",
       {{"Spot", 130}},
       {},
       30,
       130},
      // Puts: the strike at the flat rate; an American one undiscounted
      // unless rates are negative.
      {"European put", "BS1D", "STD", "PutEuro", {}, {}, 0, 100 / 1.1},
      {"European put, negative rate",
       "BS1D",
       "STD",
       "PutEuro",
       {{"Annual Interest Rate", -2}},
       {{"Maturity", 2}},
       0,
       100 / (0.98 * 0.98)},
      {"American put", "BS1D", "STD", "PutAmer", {}, {}, 0, 100},
      {"American put, negative rate",
       "BS1D",
       "STD",
       "PutAmer",
       {{"Annual Interest Rate", -5}},
       {},
       0,
       100 / 0.95},
      {"American put in the money", "BS1D", "STD", "PutAmer", {{"Spot", 80}}, {}, 20, 100},
      {"maturity from the current date",
       "BS1D",
       "STD",
       "PutEuro",
       {{"Current Date", 0.5}},
       {},
       0,
       100 / std::sqrt(1.1)},
      {"call spread: its width", "BS1D", "STD", "CallSpreadEuro", {}, {}, 0, 10 / 1.1},
      {"digital: its payment", "BS1D", "STD", "DigitEuro", {}, {{"Rebate", 4}}, 0, 4 / 1.1},
      {"American digital at the strike pays now", "BS1D", "STD", "DigitAmer", {}, {}, 10, 10},
      {"butterfly: its height",
       "BS1D",
       "STD",
       "ButterflyEuro",
       {},
       {},
       0,
       10 / std::pow(1.1, 0.25)},
      // A model without any rate prices at a zero rate; one with a
      // stochastic rate allows no sure discount.
      {"no rate: the strike", "SABR1D", "STD", "PutEuro", {}, {}, 0, 100},
      {"no dividend: the spot", "SABR1D", "STD", "CallEuro", {}, {}, 0, 100},
      {"stochastic rate: no put bound", "HESCIR1D", "STD", "PutEuro", {}, {}, 0, kNone},
      // An energy spot reverts to its seasonal level: it bounds no call,
      // but exercising now still pays the payoff at the spot.
      {"energy spot: no call bound", "OU1D", "STD", "CallEuro", {}, {}, 0, kNone},
      {"energy spot: American exercise value",
       "OU1D",
       "STD",
       "PutAmer",
       {{"Spot", 70}},
       {},
       30,
       100},
      // Barriers: the vanilla's bound plus the rebate.
      {"knock-out call", "BS1D", "LIM", "CallDownOutEuro", {}, {}, 0, 110},
      {"knock-in put", "BS1D", "LIM", "PutUpInEuro", {}, {{"Rebate", 5}}, 0, 100 / 1.1 + 5},
      {"double knock-out, negative rebate: no floor",
       "BS1D",
       "DOUBLIM",
       "DoubleCallOutEuro",
       {},
       {{"Const Rebate", -1}},
       kNone,
       100},
      {"discrete knock-out", "BS1D", "LIMDISC", "CallDownOutDiscEuro", {}, {}, 0, 110},
      // Path-dependent payoffs.
      {"Asian call: the spot or the past average",
       "BS1D",
       "PAD",
       "AsianCallFixedEuro",
       {},
       {{"Average", 120}},
       0,
       120},
      {"American Asian call: the holder may stop at a high average",
       "BS1D",
       "PAD",
       "AsianCallFixedAmer",
       {},
       {},
       0,
       kNone},
      {"Asian put: the strike", "BS1D", "PAD", "AsianPutFixedEuro", {}, {}, 0, 100 / 1.1},
      {"floating lookback call: the spot",
       "BS1D",
       "PAD",
       "LookBackCallFloatingEuro",
       {{"Annual Dividend Rate", 5}},
       {},
       0,
       100 / 1.05},
      {"fixed lookback call: no upper bound",
       "BS1D",
       "PAD",
       "LookBackCallFixedEuro",
       {},
       {},
       0,
       kNone},
      {"cliquet: no bound", "BS1D", "PAD", "Cliquet", {}, {}, kNone, kNone},
      // Two assets: a put on the minimum, an American's exercise value.
      {"put on the minimum", "BS2D", "STD2D", "PutMinimumEuro", {}, {}, 0, 100 / 1.05},
      {"American put on the minimum",
       "BS2D",
       "STD2D",
       "PutMinimumAmer",
       {{"Spot 2", 60}},
       {},
       40,
       100},
      // Rates: a zero-coupon bond at most its notional where rates stay
      // non-negative only.
      {"bond under square-root rates", "Cir1D", "STDi", "ZeroCouponBond", {}, {}, 0, 1},
      {"bond under Gaussian rates", "Vasicek1D", "STDi", "ZeroCouponBond", {}, {}, 0, kNone},
      {"cap", "Vasicek1D", "STDi", "Cap", {}, {}, 0, kNone},
      // Families of either sign claim nothing.
      {"credit default swap", "CirPP1D", "STDc", "CreditDefaultSwap", {}, {}, kNone, kNone},
      {"variance swap", "HES1D", "VOL", "VarianceSwap", {}, {}, kNone, kNone},
      {"call on realised variance", "HES1D", "VOL", "CallRealVarEuro", {}, {}, 0, kNone},
  };
  return cases;
}

TEST_F(PriceBoundsTest, FamiliesStateTheBoundsTheirPayoffsMakeSure) {
  for (const BoundCase &c : bound_cases()) {
    SCOPED_TRACE(c.what);
    Model *m = find_model(c.model);
    Option *o = option_of(c.family, c.option);
    ASSERT_NE(m, nullptr) << c.model;
    ASSERT_NE(o, nullptr) << c.option;
    ASSERT_TRUE(prepare(m, o, c.model_values, c.option_values));
    PriceBounds b;
    const bool any = quorvel_price_bounds_of(m, o, &b);
    EXPECT_EQ(any, !std::isnan(c.lower) || !std::isnan(c.upper));
    EXPECT_EQ(b.has_lower, !std::isnan(c.lower));
    if (b.has_lower && !std::isnan(c.lower)) EXPECT_NEAR(b.lower, c.lower, 1e-9);
    EXPECT_EQ(b.has_upper, !std::isnan(c.upper));
    if (b.has_upper && !std::isnan(c.upper)) EXPECT_NEAR(b.upper, c.upper, 1e-9);
  }
}

// ---- The check: a method with a price and, for Monte Carlo, its error
// (or the two ends of its confidence interval).
enum StandInResult { STAND_IN_PRICE = 0, STAND_IN_ERROR = 1, STAND_IN_SUP = 2 };

VAR real_result(const char *name, double value) {
  VAR v{name, QUORVEL_REALTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr};
  v.Vvalue.V_DOUBLE = value;
  return v;
}

struct CheckCase {
  const char *what;
  const char *method;
  const char *label;
  double price;
  const char *error_label;  // null: none
  double error;
  bool refused;
};

TEST_F(PriceBoundsTest, CheckRefusesPricesBeyondRoundingAndNoise) {
  Model *m = find_model("BS1D");
  Option *o = option_of("STD", "PutEuro");
  ASSERT_TRUE(prepare(m, o, {}, {}));
  const double top = 100 / 1.1;
  const CheckCase cases[] = {
      {"inside", "CF_Test", "Price", 5, nullptr, 0, false},
      {"at 0 within rounding", "CF_Test", "Price", -5e-5, nullptr, 0, false},
      {"below 0", "CF_Test", "Price", -0.01, nullptr, 0, true},
      {"above the discounted strike", "CF_Test", "Price", top + 0.01, nullptr, 0, true},
      {"at the discounted strike within rounding", "CF_Test", "Price", top + 5e-5, nullptr, 0,
       false},
      // Monte Carlo: four standard errors of noise are allowed.
      {"noise near 0", "MC_Test", "Price", -0.03, "Error Price", 0.01, false},
      {"far below 0 for its noise", "MC_Test", "Price", -0.05, "Error Price", 0.01, true},
      {"whole interval above the bound", "MC_Test", "Price", top + 1, "Price Error", 0.1, true},
      // A declared price is checked; a fee or a value in other units is not.
      {"declared price", "TR_PatryTest", "OptimalPrice", -1, nullptr, 0, true},
      {"fee", "FD_GLWB_BS", "Fair fee", -1, nullptr, 0, false},
      {"no price among the results", "CF_Test", "Delta", -1, nullptr, 0, false},
  };
  for (const CheckCase &c : cases) {
    SCOPED_TRACE(c.what);
    PricingMethod met{};
    met.Name = c.method;
    met.Res[STAND_IN_PRICE] = real_result(c.label, c.price);
    if (c.error_label != nullptr) met.Res[STAND_IN_ERROR] = real_result(c.error_label, c.error);
    qtest::capture();
    const int code = quorvel_check_price_bounds(m, o, &met);
    const std::string said = qtest::captured();
    EXPECT_EQ(code != 0, c.refused);
    if (c.refused) {
      EXPECT_EQ(code, COMPUTATION_FAILED);
      // One line: the method, the price, the bound and the inputs.
      EXPECT_EQ(said.rfind(std::string(c.method) + ": the price ", 0), 0u) << said;
      EXPECT_NE(said.find("(Spot 100, Annual Interest Rate 10"), std::string::npos) << said;
      EXPECT_NE(said.find("Strike 100"), std::string::npos) << said;
      EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    } else {
      EXPECT_EQ(said, "");
    }
  }
}

TEST_F(PriceBoundsTest, ConfidenceIntervalGivesTheStandardError) {
  Model *m = find_model("BS1D");
  Option *o = option_of("STD", "CallEuro");
  ASSERT_TRUE(prepare(m, o, {}, {}));
  PricingMethod met{};
  met.Name = "MC_Test";
  // A 95% interval of half-width 1.96: a standard error of 1, so 103 lies
  // within four of them above the spot, 105 does not.
  for (double price : {103.0, 105.0}) {
    met.Res[STAND_IN_PRICE] = real_result("Price", price);
    met.Res[STAND_IN_ERROR] = real_result("Inf Price", price - 1.96);
    met.Res[STAND_IN_SUP] = real_result("Sup Price", price + 1.96);
    qtest::capture();
    const int code = quorvel_check_price_bounds(m, o, &met);
    const std::string said = qtest::captured();
    EXPECT_EQ(code != 0, price > 104) << price << " " << said;
  }
}

TEST_F(PriceBoundsTest, TrancheSpreadsAreCheckedEachOne) {
  Model *m = find_model("COPULA");
  Option *o = option_of("STDNDc", "CDO");
  ASSERT_NE(m, nullptr);
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(prepare(m, o, {}, {}));
  PricingMethod met{};
  met.Name = "Saddlepoint";
  KovaVect *spreads = kova_vect_create(3);
  spreads->array[0] = 500;
  spreads->array[1] = 80;
  spreads->array[2] = 3;
  met.Res[STAND_IN_PRICE] =
      VAR{"Price(bp)", QUORVEL_VECTORTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr};
  met.Res[STAND_IN_PRICE].Vvalue.V_VECT = spreads;
  qtest::capture();
  EXPECT_EQ(quorvel_check_price_bounds(m, o, &met), 0);
  spreads->array[2] = -3;
  EXPECT_EQ(quorvel_check_price_bounds(m, o, &met), COMPUTATION_FAILED);
  const std::string said = qtest::captured();
  EXPECT_NE(said.find("Saddlepoint: the price -3 is below 0"), std::string::npos) << said;
  kova_vect_free(&spreads);
}

}  // namespace
