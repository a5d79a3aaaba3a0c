// Payoff functions, option and method checks, and parameter storage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/var.h"
#include "tests/common/test_util.h"

namespace {

VAR dbl(const char *name, int code, double x) {
  VAR v{};
  v.Vname = name;
  v.Vtype = code;
  v.Vvalue.V_DOUBLE = x;
  v.Viterable = QUORVEL_ITERABLE;
  return v;
}

TEST(Payoffs, OneAndTwoArgumentValues) {
  VAR p[] = {dbl("P0", 4, 95), dbl("P1", 4, 105), dbl("P2", 4, 0.5),
             dbl("P3", 4, 7),  dbl("P4", 4, 80),  VAR{}};
  struct Case {
    const char *name;
    double value, expected;
  } cases[] = {
      {"Call", Call(p, 100), 5},
      {"Call otm", Call(p, 90), 0},
      {"Put", Put(p, 90), 5},
      {"CallSpread", CallSpread(p, 110), 10},
      {"CallSpread mid", CallSpread(p, 100), 5},
      {"Butterfly peak", Butterfly(p, 100), 5},
      {"Butterfly wing", Butterfly(p, 110), 0},
      {"Digit at strike", Digit(p, 95), 105},
      {"Digit below", Digit(p, 94.999), 0},
      {"Const", Const(p, 1), 95},
      {"ConstLim", ConstLim(p, 1), 7},
      {"Zero", Zero(p, 5), 0},
      {"BestOf", BestOf(p, 100, 120), 15},
      {"BestOf none", BestOf(p, 90, 100), 0},
      {"CallMax", CallMax(p, 90, 100), 5},
      {"Geom", Geom(p, 100, 121), 15},
      {"Arim", Arim(p, 100, 110), 10},
      {"CallBasket_2d", CallBasket_2d(p, 100, 110), 10},
      {"PutBasket_2d", PutBasket_2d(p, 80, 90), 10},
      {"PutMin", PutMin(p, 90, 100), 5},
      {"Exchange", Exchange(p, 100, 1), 5},
      {"Zero2d", Zero2d(p, 1, 2), 0},
      {"Const2d", Const2d(p, 1, 2), 95},
      {"Call_2arg", Call_2arg(p, 100, 1e9), 5},
      {"Put_2arg", Put_2arg(p, 90, -1e9), 5},
      {"Call_OverSpot2", Call_OverSpot2(p, 0, 100), 5},
      {"Put_OverSpot2", Put_OverSpot2(p, 1e9, 90), 5},
      {"Call_StrikeSpot2", Call_StrikeSpot2(p, 100, 90), 10},
      {"Put_StrikeSpot2", Put_StrikeSpot2(p, 90, 100), 10},
      {"CallSpread2d", CallSpread2d(p, 200, 100), 5},
      {"PutSpread2d", PutSpread2d(p, 100, 5), 0},
      {"Minimum", Minimum(p, 70, 0), 70},
      {"Maximum", Maximum(p, 70, 0), 80},
  };
  for (const Case &c : cases) EXPECT_DOUBLE_EQ(c.value, c.expected) << c.name;

  // Inverted spread strikes still evaluate (to a negative value).
  VAR inv[] = {dbl("Strike 1", 4, 105), dbl("Strike 2", 4, 95), VAR{}};
  EXPECT_DOUBLE_EQ(CallSpread(inv, 110), -10);

  // Asian with P0 = 0: (x P2 + (y - P2) A) / y, the time-weighted running average.
  VAR a[] = {dbl("StartingDate", 4, 0),   dbl("FinalDate", 4, 1), dbl("Frequency", 4, 0.25),
             dbl("InitialValue", 4, 100), dbl("Average", 4, 100), VAR{}};
  EXPECT_DOUBLE_EQ(Asian(a, 110, 0.5), (110 * 0.25 + 0.25 * 100) / 0.5);
}

TEST(Payoffs, VectorArguments) {
  VAR k95[] = {dbl("Strike", 4, 95), VAR{}};
  VAR k100[] = {dbl("Strike", 4, 100), VAR{}};
  double xs[] = {90, 110};
  KovaVect *x = kova_vect_create_from_ptr(2, xs);
  EXPECT_DOUBLE_EQ(CallBasket_nd(k95, x), 5);
  EXPECT_DOUBLE_EQ(PutBasket_nd(k100, x), 0);
  EXPECT_DOUBLE_EQ(CallMax_nd(k95, x), 15);
  EXPECT_DOUBLE_EQ(PutMin_nd(k95, x), 5);
  EXPECT_NEAR(CallGeom_nd(k95, x), std::sqrt(9900.0) - 95, 1e-12);
  EXPECT_NEAR(PutGeom_nd(k100, x), 100 - std::sqrt(9900.0), 1e-12);
  double ys[] = {120, 10, 5};
  KovaVect *y = kova_vect_create_from_ptr(3, ys);
  EXPECT_DOUBLE_EQ(CallMultiSpread_nd(k100, y), 5);
  EXPECT_DOUBLE_EQ(PutMultiSpread_nd(k100, y), 0);
  KovaVect *e = kova_vect_create(0);
  EXPECT_TRUE(std::isnan(CallBasket_nd(k95, e)));
  kova_vect_free(&x);
  kova_vect_free(&y);
  kova_vect_free(&e);
}

TEST(Payoffs, DigitSpecialPayoffBranches) {
  // Below the switch point the value is x N(0.5 s + (ln(x/K) + m)/s); at x = K, T = 1:
  // s = 0.2, m = ln 1.1, d = 0.1 + ln(1.1)/0.2.
  VAR p[] = {dbl("K", 4, 100), dbl("T", 4, 1), VAR{}};
  const double d = 0.1 + std::log(1.1) / 0.2;
  EXPECT_NEAR(DigitSpecialPayoff(p, 100), 100 * 0.5 * std::erfc(-d / std::sqrt(2.0)), 1e-7);
  // Above it: d = sqrt(11.531017980432491 ln(x/K)).
  const double d2 = std::sqrt(11.531017980432491 * std::log(1.5));
  EXPECT_NEAR(DigitSpecialPayoff(p, 150), 150 * 0.5 * std::erfc(-d2 / std::sqrt(2.0)), 1e-7);
}

TEST(Checks, PayoffAndMethodChecks) {
  InitErrorMsg();
  FILE *saved = out_stream;
  out_stream = nullptr;
  NumFunc_1 spread{CallSpread, {dbl("Strike 1", 4, 110), dbl("Strike 2", 4, 100)}, CHK_callspread};
  qtest::capture();
  EXPECT_EQ(spread.Check(0, nullptr, &spread), 1);
  EXPECT_EQ(qtest::captured(), "Strike 2: lower than Strike 1\n");
  spread.Par[0].Vvalue.V_DOUBLE = -1;  // one bad strike, in order
  qtest::capture();
  EXPECT_EQ(CHK_callspread(0, nullptr, &spread), 1);
  qtest::captured();
  spread.Par[0].Vvalue.V_DOUBLE = 200;
  spread.Par[1].Vvalue.V_DOUBLE = -1;
  qtest::capture();
  EXPECT_EQ(CHK_callspread(0, nullptr, &spread), 2);
  qtest::captured();

  NumFunc_1 call{Call, {dbl("Strike", 4, -5)}, CHK_call};
  qtest::capture();
  EXPECT_EQ(CHK_call(0, nullptr, &call), 1);
  EXPECT_EQ(CHK_ok(0, nullptr, &call), 0);
  qtest::captured();

  PricingMethod met{};
  met.Name = "M";
  met.Par[0] = dbl("StepNumber", QUORVEL_POSINTTYPE, 0);
  met.Par[0].Vvalue.V_INT = 0;
  met.Par[1] = dbl("Tol", QUORVEL_POSITIVETYPE, -1);
  met.Check = CHK_tree;
  qtest::capture();
  EXPECT_EQ(met.Check(0, nullptr, &met), 2);
  EXPECT_EQ(CHK_mc(0, nullptr, &met), 2);
  EXPECT_EQ(CHK_fdiff(0, nullptr, &met) + CHK_split(0, nullptr, &met) + CHK_psor(0, nullptr, &met) +
                CHK_mcBaldi(0, nullptr, &met) + CHK_digit(0, nullptr, &met),
            10);
  EXPECT_EQ(CHK_ok(0, nullptr, &met), 0);
  qtest::captured();
  out_stream = saved;
}

// A small record with a file parameter, a vector, an enumeration whose member
// owns a file, a payoff and a matrix.
struct Storage : ::testing::Test {
  NumFunc_1 payoff{Call, {dbl("Strike", 4, 100)}, CHK_call};
  QuorvelEnumMember members[3] = {{"Flat", 0, 1, {}}, {"Curve", 1, 1, {}}, {nullptr, 0, 0, {}}};
  QuorvelEnum table{sizeof(QuorvelEnumMember), members, "TestEnum"};
  VAR params[6] = {};

  static char *path(const char *text) {
    char *p = static_cast<char *>(malloc(QUORVEL_PATH_SIZE));
    snprintf(p, QUORVEL_PATH_SIZE, "%s", text);
    return p;
  }
  void SetUp() override {
    params[0] = dbl("Spot", 4, 100);
    params[1].Vname = "Rates";
    params[1].Vtype = QUORVEL_VECTORTYPE;
    double r[] = {1, 2, 3};
    params[1].Vvalue.V_VECT = kova_vect_create_from_ptr(3, r);
    params[2].Vname = "Yield";
    params[2].Vtype = QUORVEL_ENUMTYPE;
    params[2].Venum = &table;
    params[2].Vvalue.V_INT = 1;
    members[0].Par[0] = dbl("Yield Value", 2, 0.05);
    members[1].Par[0].Vname = "Yield Curve";
    members[1].Par[0].Vtype = QUORVEL_FILETYPE;
    members[1].Par[0].Vvalue.V_FILENAME = path("/data/curve.dat");
    params[3].Vname = "Data";
    params[3].Vtype = QUORVEL_FILETYPE;
    params[3].Vvalue.V_FILENAME = path("/data/file.dat");
    params[4].Vname = "Payoff";
    params[4].Vtype = QUORVEL_PAYOFF1TYPE;
    params[4].Vvalue.V_NUMFUNC_1 = &payoff;
    params[5].Vname = "Corr";
    params[5].Vtype = QUORVEL_MATRIXTYPE;
    params[5].Vvalue.V_MAT = kova_mat_create(2, 2);
  }
  void TearDown() override {
    for (VAR &v : params) free_quorvel_var(&v);
  }
};

TEST_F(Storage, CloneGivesIndependentDeepCopies) {
  VAR *copy = nullptr;
  ASSERT_EQ(quorvel_clone_vars(&copy, 1, params, 6), 0);
  ASSERT_NE(copy, nullptr);
  // Vector: a new vector with equal entries.
  ASSERT_NE(copy[1].Vvalue.V_VECT, params[1].Vvalue.V_VECT);
  EXPECT_EQ(copy[1].Vvalue.V_VECT->size, 3);
  EXPECT_EQ(copy[1].Vvalue.V_VECT->array[2], 3.0);
  // Enumeration: a new table and member array with the same labels and keys.
  ASSERT_NE(copy[2].Venum, &table);
  ASSERT_NE(copy[2].Venum->members, members);
  EXPECT_STREQ(copy[2].Venum->members[1].label, "Curve");
  EXPECT_EQ(copy[2].Venum->members[1].key, 1);
  EXPECT_EQ(copy[2].Venum->members[2].label, nullptr);
  EXPECT_NE(copy[2].Venum->members[1].Par[0].Vvalue.V_FILENAME,
            members[1].Par[0].Vvalue.V_FILENAME);
  EXPECT_STREQ(copy[2].Venum->members[1].Par[0].Vvalue.V_FILENAME, "/data/curve.dat");
  // Path, payoff and matrix.
  EXPECT_NE(copy[3].Vvalue.V_FILENAME, params[3].Vvalue.V_FILENAME);
  EXPECT_STREQ(copy[3].Vvalue.V_FILENAME, "/data/file.dat");
  ASSERT_NE(copy[4].Vvalue.V_NUMFUNC_1, &payoff);
  EXPECT_EQ(copy[4].Vvalue.V_NUMFUNC_1->Compute, &Call);
  EXPECT_NE(copy[5].Vvalue.V_MAT, params[5].Vvalue.V_MAT);

  // Changes to the copy leave the source unchanged.
  copy[0].Vvalue.V_DOUBLE = 1;
  copy[1].Vvalue.V_VECT->array[0] = -7;
  copy[4].Vvalue.V_NUMFUNC_1->Par[0].Vvalue.V_DOUBLE = 5;
  copy[2].Venum->members[0].Par[0].Vvalue.V_DOUBLE = 9;
  EXPECT_EQ(params[0].Vvalue.V_DOUBLE, 100);
  EXPECT_EQ(params[1].Vvalue.V_VECT->array[0], 1);
  EXPECT_EQ(payoff.Par[0].Vvalue.V_DOUBLE, 100);
  EXPECT_EQ(members[0].Par[0].Vvalue.V_DOUBLE, 0.05);

  quorvel_free_cloned_vars(&copy, 6);
  EXPECT_EQ(copy, nullptr);
  quorvel_free_cloned_vars(&copy, 6);  // harmless

  // Cloning into an existing array, and n <= 0.
  VAR into[1];
  VAR *intop = into;
  EXPECT_EQ(quorvel_clone_vars(&intop, 0, params, 1), 0);
  EXPECT_EQ(into[0].Vvalue.V_DOUBLE, 100);
  VAR *empty = nullptr;
  EXPECT_EQ(quorvel_clone_vars(&empty, 1, params, 0), 0);
  free(empty);
}

TEST_F(Storage, ReleasingTwiceIsHarmless) {
  Model m{};
  m.ModelParams = params;
  m.nvar = 6;
  m.init = 1;
  free_quorvel_model(&m);
  EXPECT_EQ(m.init, 0);
  EXPECT_EQ(params[1].Vvalue.V_VECT, nullptr);
  EXPECT_EQ(params[3].Vvalue.V_FILENAME, nullptr);
  EXPECT_EQ(params[5].Vvalue.V_MAT, nullptr);
  // The enumeration member's path is freed; the table and its labels stay.
  EXPECT_EQ(members[1].Par[0].Vvalue.V_FILENAME, nullptr);
  EXPECT_STREQ(members[1].label, "Curve");
  free_quorvel_model(&m);

  Option o{};
  o.OptionParams = params;
  o.nvar = 6;
  o.init = 1;
  free_quorvel_option(&o);
  EXPECT_EQ(o.init, 0);

  PricingMethod met{};
  met.Res[0].Vname = "Series";
  met.Res[0].Vtype = QUORVEL_VECTORTYPE;
  met.Res[0].Vvalue.V_VECT = kova_vect_create(4);
  met.init = 1;
  free_quorvel_method(&met);
  EXPECT_EQ(met.Res[0].Vvalue.V_VECT, nullptr);
  EXPECT_EQ(met.init, 0);
  free_quorvel_method(&met);
  VAR list[] = {params[3], VAR{}};
  free_quorvel_par_var(list);
}

}  // namespace
