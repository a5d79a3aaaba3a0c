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
#include "tests/catalogue_lookup.h"
#include "tests/common/test_util.h"

namespace {

// Compares payoff functions with values worked out by hand, counts and reads the refusals of
// option and method checks, and follows parameter storage through cloning and release. The records
// are built in memory: dbl makes one real parameter, and a zeroed VAR ends a list that is passed
// without a length. The check tests set out_stream to null, capture the messages and put the
// stream back at the end. The storage tests share a fixture whose parameters own heap memory,
// which its TearDown releases again after each test.
VAR dbl(const char *name, int code, double x) {
  VAR v{};
  v.Vname = name;
  v.Vtype = code;
  v.Vvalue.V_DOUBLE = x;
  v.Viterable = QUORVEL_ITERABLE;
  return v;
}

TEST(Payoffs, OneAndTwoArgumentValues) {
  // The strikes 95 and 105 give most of the expected values. CallSpread at 110 is (110 - 95) -
  // (110 - 105) = 10, the Butterfly peaks halfway between them, at 100, with 5, and Digit pays P1
  // = 105 from P0 = 95 on, the strike itself included.
  VAR p[] = {dbl("P0", 4, 95), dbl("P1", 4, 105), dbl("P2", 4, 0.5),
             dbl("P3", 4, 7),  dbl("P4", 4, 80),  VAR{}};
  // In the two-argument cases an extreme value such as 1e9 or -1e9 stands in the argument the
  // payoff must ignore, so reading the wrong one would show at once. Geom takes the root of 100 *
  // 121, which is 110, less 95, and CallSpread2d takes 200 - 100 - 95 = 5.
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
  // With the strikes the wrong way round this is (110 - 105) - (110 - 95) = 5 - 15 = -10. The
  // payoff does no ordering of its own; CHK_callspread is what refuses such strikes.
  EXPECT_DOUBLE_EQ(CallSpread(inv, 110), -10);

  // Asian with P0 = 0: (x P2 + (y - P2) A) / y, the time-weighted running average.
  VAR a[] = {dbl("StartingDate", 4, 0),   dbl("FinalDate", 4, 1), dbl("Frequency", 4, 0.25),
             dbl("InitialValue", 4, 100), dbl("Average", 4, 100), VAR{}};
  // At time 0.5 with P2 = 0.25, the spot 110 and the average 100 weigh 0.25 each: (27.5 + 25) /
  // 0.5 = 105.
  EXPECT_DOUBLE_EQ(Asian(a, 110, 0.5), (110 * 0.25 + 0.25 * 100) / 0.5);
}

TEST(Payoffs, VectorArguments) {
  VAR k95[] = {dbl("Strike", 4, 95), VAR{}};
  VAR k100[] = {dbl("Strike", 4, 100), VAR{}};
  double xs[] = {90, 110};
  // The mean of 90 and 110 is 100, which puts the basket call at 5 and the basket put at 0. The
  // maximum 110 and the minimum 90 give 15 and 5 against the strike 95.
  KovaVect *x = kova_vect_create_from_ptr(2, xs);
  EXPECT_DOUBLE_EQ(CallBasket_nd(k95, x), 5);
  EXPECT_DOUBLE_EQ(PutBasket_nd(k100, x), 0);
  EXPECT_DOUBLE_EQ(CallMax_nd(k95, x), 15);
  EXPECT_DOUBLE_EQ(PutMin_nd(k95, x), 5);
  // The geometric mean of 90 and 110 is the root of 9900, about 99.499, just below the arithmetic
  // mean. The put at 100 is therefore worth about 0.501 here, where the basket put is worth
  // nothing.
  EXPECT_NEAR(CallGeom_nd(k95, x), std::sqrt(9900.0) - 95, 1e-12);
  EXPECT_NEAR(PutGeom_nd(k100, x), 100 - std::sqrt(9900.0), 1e-12);
  double ys[] = {120, 10, 5};
  KovaVect *y = kova_vect_create_from_ptr(3, ys);
  // The first entry less all the others is 120 - 10 - 5 = 105, so the call at 100 pays 5 and the
  // put nothing.
  EXPECT_DOUBLE_EQ(CallMultiSpread_nd(k100, y), 5);
  EXPECT_DOUBLE_EQ(PutMultiSpread_nd(k100, y), 0);
  KovaVect *e = kova_vect_create(0);
  // An empty basket has no mean, and the payoff must pass that on as NaN, not turn it into a
  // plausible zero.
  EXPECT_TRUE(std::isnan(CallBasket_nd(k95, e)));
  kova_vect_free(&x);
  kova_vect_free(&y);
  kova_vect_free(&e);
}

TEST(Payoffs, DigitSpecialPayoffBranches) {
  // Below the switch point the value is x N(0.5 s + (ln(x/K) + m)/s); at x = K, T = 1:
  // s = 0.2, m = ln 1.1, d = 0.1 + ln(1.1)/0.2.
  VAR p[] = {dbl("K", 4, 100), dbl("T", 4, 1), VAR{}};
  // Here d is about 0.577. The expected value writes N(d) as 0.5 erfc(-d / sqrt(2)) with the
  // standard library, so it does not depend on the normal distribution function the payoff uses;
  // the result is about 71.8.
  const double d = 0.1 + std::log(1.1) / 0.2;
  EXPECT_NEAR(DigitSpecialPayoff(p, 100), 100 * 0.5 * std::erfc(-d / std::sqrt(2.0)), 1e-7);
  // Above it: d = sqrt(11.531017980432491 ln(x/K)).
  const double d2 = std::sqrt(11.531017980432491 * std::log(1.5));
  // For x/K = 1.5, d2 is about 2.162 and N(d2) about 0.985, which gives roughly 147.7.
  EXPECT_NEAR(DigitSpecialPayoff(p, 150), 150 * 0.5 * std::erfc(-d2 / std::sqrt(2.0)), 1e-7);
}

TEST(Checks, PayoffAndMethodChecks) {
  InitErrorMsg();
  // out_stream is global, so it is saved here and restored on the last line. The test uses EXPECT
  // throughout because a failed ASSERT would return early and leave the stream null for later
  // tests.
  FILE *saved = out_stream;
  out_stream = nullptr;
  NumFunc_1 spread{CallSpread, {dbl("Strike 1", 4, 110), dbl("Strike 2", 4, 100)}, CHK_callspread};
  qtest::capture();
  // Both strikes are valid alone; the single refusal is for their order, 100 after 110.
  EXPECT_EQ(spread.Check(0, nullptr, &spread), 1);
  EXPECT_EQ(qtest::captured(), "Strike 2: lower than Strike 1\n");
  par_value<double>(spread, "Strike 1") = -1;  // one bad strike, in order
  qtest::capture();
  EXPECT_EQ(CHK_callspread(0, nullptr, &spread), 1);
  qtest::captured();
  par_value<double>(spread, "Strike 1") = 200;
  par_value<double>(spread, "Strike 2") = -1;
  qtest::capture();
  // Two faults are counted separately: Strike 2 is negative, and it is also below Strike 1 = 200.
  EXPECT_EQ(CHK_callspread(0, nullptr, &spread), 2);
  qtest::captured();

  NumFunc_1 call{Call, {dbl("Strike", 4, -5)}, CHK_call};
  qtest::capture();
  EXPECT_EQ(CHK_call(0, nullptr, &call), 1);
  EXPECT_EQ(CHK_ok(0, nullptr, &call), 0);
  qtest::captured();

  // A method whose step number and tolerance are both out of range.
  enum { M_STEPS, M_TOL };
  PricingMethod met{};
  met.Name = "M";
  met.Par[M_STEPS] = dbl("StepNumber", QUORVEL_POSINTTYPE, 0);
  // dbl stores its value in V_DOUBLE, but a step number is read from V_INT, so that field is set
  // explicitly.
  met.Par[M_STEPS].Vvalue.V_INT = 0;
  met.Par[M_TOL] = dbl("Tol", QUORVEL_POSITIVETYPE, -1);
  met.Check = CHK_tree;
  qtest::capture();
  EXPECT_EQ(met.Check(0, nullptr, &met), 2);
  EXPECT_EQ(CHK_mc(0, nullptr, &met), 2);
  // Each of these five checks must count the same two bad parameters, hence 10. The sum alone
  // would not tell which check is off if it fails.
  EXPECT_EQ(CHK_fdiff(0, nullptr, &met) + CHK_split(0, nullptr, &met) + CHK_psor(0, nullptr, &met) +
                CHK_mcBaldi(0, nullptr, &met) + CHK_digit(0, nullptr, &met),
            10);
  // CHK_ok passes the same record: a zero POSINT step number and a negative tolerance are left to
  // the other checks, although CHK_ok does apply the limits on counts tested below.
  EXPECT_EQ(CHK_ok(0, nullptr, &met), 0);
  qtest::captured();
  out_stream = saved;
}

// Every method's counts take 1 to 1e9 whatever its check, a Monte Carlo
// check's sample count 2 to 1e9; each refusal is one line naming the count
// and the whole numbers it takes.
// The one parameter of the small method records below.
enum CountRecordParam { COUNT_PARAM };

TEST(Checks, MethodCountsTakeTheirWholeNumbers) {
  InitErrorMsg();
  FILE *saved = out_stream;
  out_stream = nullptr;
  // A count is stored as a long, so this helper fills V_LONG; dbl would fill the wrong field.
  auto count = [](const char *name, long n) {
    VAR v{};
    v.Vname = name;
    v.Vtype = QUORVEL_COUNTTYPE;
    v.Vvalue.V_LONG = n;
    v.Viterable = QUORVEL_ITERABLE;
    return v;
  };
  const struct {
    int (*check)(int, Planning *, PricingMethod *);
    const char *name;
    long value;
    // The message also decides the expected return value: empty means 0, and any text means
    // exactly one refusal. A case thus cannot expect a refusal that says nothing.
    const char *said;  // "" when taken
  } cases[] = {
      {CHK_ok, "TimeStepNumber", 0,
       "M: \"TimeStepNumber\" is 0; it takes from 1 to 1000000000 (0 computes nothing, and more "
       "would take over a minute)\n"},
      {CHK_tree, "TimeStepNumber", 1, ""},
      {CHK_ok, "TimeStepNumber", 1000000000, ""},
      {CHK_fdiff, "TimeStepNumber", 1000000001,
       "M: \"TimeStepNumber\" is 1000000001; it takes from 1 to 1000000000 (0 computes nothing, "
       "and more would take over a minute)\n"},
      // A sample count of a method that is no simulation is a count like
      // another.
      {CHK_ok, "N iterations", 1, ""},
      {CHK_mc, "N iterations", 1,
       "Bad value 1 for N iterations: it must be from 2 to 1000000000 (an error needs two "
       "samples, and more would take over a minute)\n"},
      {CHK_mc, "N iterations", 1000000000, ""},
      {CHK_mc, "N iterations", 1000000001,
       "Bad value 1000000001 for N iterations: it must be from 2 to 1000000000 (an error needs "
       "two samples, and more would take over a minute)\n"},
  };
  for (const auto &c : cases) {
    // A fresh zeroed record for each case leaves the count as the only parameter a check can
    // refuse.
    PricingMethod met{};
    met.Name = "M";
    met.Par[COUNT_PARAM] = count(c.name, c.value);
    qtest::capture();
    const int bad = c.check(0, nullptr, &met);
    const std::string said = qtest::captured();
    EXPECT_EQ(bad, c.said[0] == '\0' ? 0 : 1) << c.name << " " << c.value;
    EXPECT_EQ(said, c.said) << c.name << " " << c.value;
  }
  // The other whole numbers of a method (steps, dates, points stored as
  // int) take at most 1e9.
  enum { PATHS = COUNT_PARAM, STEPS = COUNT_PARAM + 1 };
  // The steps value 2147483647 is the largest 32-bit int, so it fits its field and is refused only
  // by the 1e9 limit. The path counts are valid in each case, which leaves the steps as the only
  // possible refusal.
  const struct {
    const char *name;
    long paths;
    int steps, type;
    const char *said;
  } int_cases[] = {
      {"M", 1, 2147483647, QUORVEL_ATLEASTTWOTYPE,
       "M: \"TimeStepNumber\" is 2147483647; it takes at most 1000000000 (more would take over a "
       "minute)\n"},
      {"M", 1, 1000000000, QUORVEL_POSINTTYPE, ""},
      // A flag or an enumeration is no count.
      {"MC_M", 100000, 2147483647, QUORVEL_BOOLTYPE, ""},
  };
  for (const auto &c : int_cases) {
    PricingMethod met{};
    met.Name = c.name;
    met.Par[PATHS] = count("N iterations", c.paths);
    VAR steps{};
    steps.Vname = "TimeStepNumber";
    steps.Vtype = c.type;
    // All the types used in these cases keep their value in V_INT, the flag included, so the type
    // alone decides whether the limit applies.
    steps.Vvalue.V_INT = c.steps;
    met.Par[STEPS] = steps;
    qtest::capture();
    const int bad = CHK_ok(0, nullptr, &met);
    const std::string said = qtest::captured();
    EXPECT_EQ(bad, c.said[0] == '\0' ? 0 : 1) << c.name << " " << c.steps;
    EXPECT_EQ(said, c.said) << c.name << " " << c.steps;
  }
  // A simulation's sample count has the Monte Carlo rule whatever its check.
  for (long n : {1L, 2L}) {
    PricingMethod met{};
    // Under the name M, CHK_ok took a count of 1 for "N iterations"; this record, named MC_M, must
    // have 1 refused by the same check.
    met.Name = "MC_M";
    met.Par[COUNT_PARAM] = count("N Simulations", n);
    qtest::capture();
    EXPECT_EQ(CHK_ok(0, nullptr, &met), n < 2 ? 1 : 0);
    EXPECT_EQ(qtest::captured(),
              n < 2 ? "Bad value 1 for N Simulations: it must be from 2 to 1000000000 (an error "
                      "needs two samples, and more would take over a minute)\n"
                    : "");
  }
  out_stream = saved;
}

// A small record with a file parameter, a vector, an enumeration whose member
// owns a file, a payoff and a matrix, at the positions S_SPOT ... S_CORR.
enum StorageParam { S_SPOT, S_RATES, S_YIELD, S_DATA, S_PAYOFF, S_CORR, S_NVAR };
// The enumeration's members and the position of each member's parameter.
enum StorageMember { S_FLAT, S_CURVE, S_MEMBERS };
enum StorageMemberParam { S_MEMBER_PARAM = 0 };
// The vector, the matrix and the two paths live on the heap and belong to the parameters. The
// payoff and the enumeration table are members of the fixture and are only pointed to, so a
// release must not free those records themselves. GoogleTest builds a new fixture for each test,
// so a test may change or release the parameters freely.
struct Storage : ::testing::Test {
  NumFunc_1 payoff{Call, {dbl("Strike", 4, 100)}, CHK_call};
  // The extra entry with a null label ends the list, since the table holds no member count.
  QuorvelEnumMember members[S_MEMBERS + 1] = {
      {"Flat", 0, 1, {}}, {"Curve", 1, 1, {}}, {nullptr, 0, 0, {}}};
  QuorvelEnum table{sizeof(QuorvelEnumMember), members, "TestEnum"};
  VAR params[S_NVAR] = {};

  // Returns a heap buffer that the parameter will own and a release will free, which a string
  // literal would not allow. The buffer has the full QUORVEL_PATH_SIZE, and snprintf cuts a longer
  // text and still ends it with a null.
  static char *path(const char *text) {
    char *p = static_cast<char *>(malloc(QUORVEL_PATH_SIZE));
    snprintf(p, QUORVEL_PATH_SIZE, "%s", text);
    return p;
  }
  void SetUp() override {
    params[S_SPOT] = dbl("Spot", 4, 100);
    params[S_RATES].Vname = "Rates";
    params[S_RATES].Vtype = QUORVEL_VECTORTYPE;
    double r[] = {1, 2, 3};
    params[S_RATES].Vvalue.V_VECT = kova_vect_create_from_ptr(3, r);
    params[S_YIELD].Vname = "Yield";
    params[S_YIELD].Vtype = QUORVEL_ENUMTYPE;
    params[S_YIELD].Venum = &table;
    // Key 1 selects Curve, the member whose parameter owns a file path.
    params[S_YIELD].Vvalue.V_INT = 1;
    members[S_FLAT].Par[S_MEMBER_PARAM] = dbl("Yield Value", 2, 0.05);
    VAR &curve = members[S_CURVE].Par[S_MEMBER_PARAM];
    curve.Vname = "Yield Curve";
    curve.Vtype = QUORVEL_FILETYPE;
    curve.Vvalue.V_FILENAME = path("/data/curve.dat");
    params[S_DATA].Vname = "Data";
    params[S_DATA].Vtype = QUORVEL_FILETYPE;
    params[S_DATA].Vvalue.V_FILENAME = path("/data/file.dat");
    params[S_PAYOFF].Vname = "Payoff";
    params[S_PAYOFF].Vtype = QUORVEL_PAYOFF1TYPE;
    params[S_PAYOFF].Vvalue.V_NUMFUNC_1 = &payoff;
    params[S_CORR].Vname = "Corr";
    params[S_CORR].Vtype = QUORVEL_MATRIXTYPE;
    params[S_CORR].Vvalue.V_MAT = kova_mat_create(2, 2);
  }
  void TearDown() override {
    // The loop goes by reference so that the release clears the pointers in params itself. After
    // ReleasingTwiceIsHarmless everything is already released, so this relies on a repeated
    // release doing nothing.
    for (VAR &v : params) free_quorvel_var(&v);
  }
};

TEST_F(Storage, CloneGivesIndependentDeepCopies) {
  VAR *copy = nullptr;
  // A second argument of 1 with a null pointer asks for a new array; the later call with 0 fills
  // one the caller supplies.
  ASSERT_EQ(quorvel_clone_vars(&copy, 1, params, S_NVAR), 0);
  ASSERT_NE(copy, nullptr);
  // Vector: a new vector with equal entries.
  ASSERT_NE(copy[S_RATES].Vvalue.V_VECT, params[S_RATES].Vvalue.V_VECT);
  EXPECT_EQ(copy[S_RATES].Vvalue.V_VECT->size, 3);
  EXPECT_EQ(copy[S_RATES].Vvalue.V_VECT->array[2], 3.0);
  // Enumeration: a new table and member array with the same labels and keys.
  QuorvelEnum *copied = copy[S_YIELD].Venum;
  ASSERT_NE(copied, &table);
  ASSERT_NE(copied->members, members);
  EXPECT_STREQ(copied->members[S_CURVE].label, "Curve");
  EXPECT_EQ(copied->members[S_CURVE].key, 1);
  EXPECT_EQ(copied->members[S_MEMBERS].label, nullptr);
  char *curve = copied->members[S_CURVE].Par[S_MEMBER_PARAM].Vvalue.V_FILENAME;
  EXPECT_NE(curve, members[S_CURVE].Par[S_MEMBER_PARAM].Vvalue.V_FILENAME);
  EXPECT_STREQ(curve, "/data/curve.dat");
  // Path, payoff and matrix.
  EXPECT_NE(copy[S_DATA].Vvalue.V_FILENAME, params[S_DATA].Vvalue.V_FILENAME);
  EXPECT_STREQ(copy[S_DATA].Vvalue.V_FILENAME, "/data/file.dat");
  ASSERT_NE(copy[S_PAYOFF].Vvalue.V_NUMFUNC_1, &payoff);
  // The payoff record is copied, but its function pointer still names the same function.
  EXPECT_EQ(copy[S_PAYOFF].Vvalue.V_NUMFUNC_1->Compute, &Call);
  EXPECT_NE(copy[S_CORR].Vvalue.V_MAT, params[S_CORR].Vvalue.V_MAT);

  // Changes to the copy leave the source unchanged.
  copy[S_SPOT].Vvalue.V_DOUBLE = 1;
  copy[S_RATES].Vvalue.V_VECT->array[0] = -7;
  par_value<double>(*copy[S_PAYOFF].Vvalue.V_NUMFUNC_1, "Strike") = 5;
  // Flat is not the selected member, so this also shows that the parameters of unselected members
  // are copied.
  copied->members[S_FLAT].Par[S_MEMBER_PARAM].Vvalue.V_DOUBLE = 9;
  EXPECT_EQ(params[S_SPOT].Vvalue.V_DOUBLE, 100);
  EXPECT_EQ(params[S_RATES].Vvalue.V_VECT->array[0], 1);
  EXPECT_EQ(par_value<double>(payoff, "Strike"), 100);
  EXPECT_EQ(members[S_FLAT].Par[S_MEMBER_PARAM].Vvalue.V_DOUBLE, 0.05);

  // Taking the address lets the call reset the pointer to null, which is what makes the second
  // call harmless.
  quorvel_free_cloned_vars(&copy, S_NVAR);
  EXPECT_EQ(copy, nullptr);
  quorvel_free_cloned_vars(&copy, S_NVAR);  // harmless

  // Cloning into an existing array, and n <= 0.
  VAR into[1];
  VAR *intop = into;
  // Only the first parameter is copied, a plain real that owns no memory, so nothing in the local
  // array needs releasing.
  EXPECT_EQ(quorvel_clone_vars(&intop, 0, params, 1), 0);
  EXPECT_EQ(into[S_SPOT].Vvalue.V_DOUBLE, 100);
  VAR *empty = nullptr;
  EXPECT_EQ(quorvel_clone_vars(&empty, 1, params, 0), 0);
  // free takes a null pointer as well as an allocated block, so this holds whichever the clone of
  // zero entries leaves.
  free(empty);
}

TEST_F(Storage, ReleasingTwiceIsHarmless) {
  Model m{};
  m.ModelParams = params;
  m.nvar = S_NVAR;
  m.init = 1;
  // The model points at the fixture's own array, so the release may free what the entries own but
  // not the array. It also has to null each pointer, or the second call below would free the same
  // memory twice.
  free_quorvel_model(&m);
  EXPECT_EQ(m.init, 0);
  EXPECT_EQ(params[S_RATES].Vvalue.V_VECT, nullptr);
  EXPECT_EQ(params[S_DATA].Vvalue.V_FILENAME, nullptr);
  EXPECT_EQ(params[S_CORR].Vvalue.V_MAT, nullptr);
  // The enumeration member's path is freed; the table and its labels stay.
  EXPECT_EQ(members[S_CURVE].Par[S_MEMBER_PARAM].Vvalue.V_FILENAME, nullptr);
  EXPECT_STREQ(members[S_CURVE].label, "Curve");
  free_quorvel_model(&m);

  Option o{};
  o.OptionParams = params;
  o.nvar = S_NVAR;
  o.init = 1;
  // The option shares the parameters just released through the model, so this release too meets
  // only null pointers.
  free_quorvel_option(&o);
  EXPECT_EQ(o.init, 0);

  // A method whose one result is a vector.
  enum { M_SERIES };
  PricingMethod met{};
  VAR &series = met.Res[M_SERIES];
  series.Vname = "Series";
  series.Vtype = QUORVEL_VECTORTYPE;
  series.Vvalue.V_VECT = kova_vect_create(4);
  met.init = 1;
  free_quorvel_method(&met);
  EXPECT_EQ(series.Vvalue.V_VECT, nullptr);
  EXPECT_EQ(met.init, 0);
  free_quorvel_method(&met);
  // Copying a VAR copies its pointer and not the path behind it. That is harmless here because the
  // path was already released and is null; before the release, the list and the fixture would both
  // free it.
  VAR list[] = {params[S_DATA], VAR{}};
  free_quorvel_par_var(list);
}

}  // namespace
