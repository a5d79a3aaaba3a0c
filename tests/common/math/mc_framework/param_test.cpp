// The parameter store: key order and case, typed access, vector filling,
// copies, printing, and errors reported through the store's error flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/mc_framework/param.h"

namespace {

// Returns the keys in the iteration order of the map, so one comparison checks both the sort order
// and the spelling under which each entry was stored.
std::vector<std::string> keys(const Param &P) {
  std::vector<std::string> out;
  for (const auto &e : P.M) out.push_back(e.first);
  return out;
}

TEST(ParamTest, KeysSortWithoutCaseAndKeepTheirFirstSpelling) {
  Param P;
  // The entries go in out of order on purpose. This key goes in before its own prefix "sample
  // number", yet the shorter one must come first in the listing below.
  P.insert("sample number SAA", T_LONG, 10ul);
  P.insert("GAMMA", T_INT, 3);
  P.insert("sample number", T_LONG, 20ul);
  P.insert("beta", T_INT, 2);
  P.insert("Alpha", T_INT, 1);
  P.insert("\xc3\xa9t\xc3\xa9", T_INT, 4);  // bytes of 128 and above sort first
  EXPECT_EQ(keys(P), (std::vector<std::string>{"\xc3\xa9t\xc3\xa9", "Alpha", "beta", "GAMMA",
                                               "sample number", "sample number SAA"}));
  // Another spelling addresses the same entry, which keeps its key.
  P.insert("ALPHA", T_INT, 7);
  // The lookup ignores case, so set finds the entry stored as "GAMMA" and overwrites its 3 with 9;
  // the value has to be an int like the stored one, or set would refuse it.
  EXPECT_TRUE(P.set("gamma", 9));
  int a = 0, g = 0;
  EXPECT_TRUE(P.extract("alpha", a));
  EXPECT_TRUE(P.extract("Gamma", g));
  EXPECT_EQ(a, 7);
  EXPECT_EQ(g, 9);
  // Index 1, because the key with the high bytes holds index 0. Inserting under "ALPHA" changed
  // the value to 7 but not the stored spelling.
  EXPECT_EQ(keys(P)[1], "Alpha");
  EXPECT_EQ(P.M.size(), 6u);
  EXPECT_EQ(P.error(), 0);
}

// Every failure prints its message on the standard output, leaves the
// output argument and the stored value as they were and raises the flag.
struct FailureCase {
  const char *name;
  // Runs one failing operation on a store prepared by the test loop and leaves false in result.
  // The argument must stay a reference, since the loop reads it after the call.
  void (*run)(Param &P, bool &result);
  const char *message;
};

const FailureCase kFailures[] = {
    {"insert as another type",
     [](Param &P, bool &res) {
       // The store holds this key as a double, so inserting an int is refused rather than
       // replacing the entry. No result is taken from insert here, so the case writes the expected
       // false itself.
       P.insert("maturity", T_INT, 1);
       res = false;
     },
     "bad get for maturity\n"},
    {"set as another type", [](Param &P, bool &res) { res = P.set("MATURITY", std::string("x")); },
     "bad get for MATURITY\n"},
    {"int read as double",
     [](Param &P, bool &res) {
       // A start value that differs from the stored 4, so that a read which converts the int would
       // be noticed.
       double x = -1;
       res = P.extract("steps", x);
       EXPECT_EQ(x, -1);
     },
     "bad get for steps\n"},
    {"double read as int, optional",
     [](Param &P, bool &res) {
       int x = -1;
       // The last argument marks the read as optional. That excuses only an absent key: the key
       // exists here with another type, so the message and the flag are still expected.
       res = P.extract("Maturity", x, true);
       EXPECT_EQ(x, -1);
     },
     "bad get for Maturity\n"},
    {"scalar read as vector",
     [](Param &P, bool &res) {
       KovaVect *v = nullptr;
       res = P.extract("maturity", v, 3);
       EXPECT_EQ(v, nullptr);
     },
     "bad get for maturity\n"},
    {"required key missing",
     [](Param &P, bool &res) {
       double x = 5;
       res = P.extract("strike", x);
       EXPECT_EQ(x, 5);
     },
     "Key strike not found.\n"},
    {"required vector missing",
     [](Param &P, bool &res) {
       KovaVect *v = nullptr;
       res = P.extract("payoff coefficients", v, 2);
       EXPECT_EQ(v, nullptr);
     },
     "Key payoff coefficients not found.\n"},
    {"vector of a wrong length",
     [](Param &P, bool &res) {
       KovaVect *v = nullptr;
       // The stored vector has two elements and three are asked for. Only a vector of one element
       // is stretched to the requested size, so this read must fail without handing out a vector.
       res = P.extract("spot", v, 3);
       EXPECT_EQ(v, nullptr);
     },
     "spot size mismatch for vector spot\n"},
};

TEST(ParamTest, FailuresPrintTheirMessageAndRaiseTheErrorFlag) {
  for (const FailureCase &c : kFailures) {
    SCOPED_TRACE(c.name);
    // Each case gets its own store, because the error flag keeps the first error and would
    // otherwise carry over into the next case.
    Param P;
    P.insert("Maturity", T_DOUBLE, 2.0);
    P.insert("steps", T_INT, 4);
    P.insert("spot", T_VECTOR, std::vector<double>{100, 90});
    // The capture starts after the inserts, so the exact comparison below sees only what the
    // failing call prints.
    testing::internal::CaptureStdout();
    // Starts as true so that a case which never writes its result fails the check below.
    bool result = true;
    c.run(P, result);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
    EXPECT_FALSE(result);
    EXPECT_EQ(P.error(), COMPUTATION_FAILED);
    double T = 0;
    // The raised flag does not block this read. It also proves that the refused insert and set
    // left the value at 2.0.
    EXPECT_TRUE(P.extract("maturity", T));
    EXPECT_EQ(T, 2.0);
    EXPECT_EQ(P.M.size(), 3u);
  }
}

TEST(ParamTest, AbsentKeysAndOptionalReads) {
  Param P;
  // set changes existing entries only: on an absent key it returns false, creates nothing and, as
  // the check further down shows, raises no error.
  EXPECT_FALSE(P.set("spot", 1.0));
  EXPECT_TRUE(P.M.empty());
  double x = 0.25;
  EXPECT_FALSE(P.extract("strike", x, true));
  EXPECT_EQ(x, 0.25);
  // Any non-null address will do here; it is never dereferenced. It makes visible that an optional
  // read of an absent vector resets the pointer to null, whereas an absent scalar keeps its old
  // value.
  KovaVect *v = reinterpret_cast<KovaVect *>(&x);
  EXPECT_FALSE(P.extract("dividend rate", v, 3, true));
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(P.error(), 0);
  // The first error stays; clear_error resets the flag.
  P.fail(NON_DEFINITE_MATRIX);
  P.fail(COMPUTATION_FAILED);
  EXPECT_EQ(P.error(), NON_DEFINITE_MATRIX);
  P.clear_error();
  EXPECT_EQ(P.error(), 0);
}

TEST(ParamTest, VectorReadsFillOrCopy) {
  Param P;
  P.insert("volatility", T_VECTOR, std::vector<double>{0.2});
  P.insert("spot", T_VECTOR, std::vector<double>{100, 90, 80});
  KovaVect *v = nullptr;
  // One stored value and a requested size of 3 give {0.2, 0.2, 0.2}.
  ASSERT_TRUE(P.extract("Volatility", v, 3));
  ASSERT_EQ(v->size, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(v->array[i], 0.2);
  // The vector handed out by extract belongs to the caller, so it is released before the pointer
  // is reused for the next read.
  kova_vect_free(&v);
  ASSERT_TRUE(P.extract("spot", v, 3));
  EXPECT_EQ(v->array[0], 100);
  EXPECT_EQ(v->array[2], 80);
  kova_vect_free(&v);
  // A single stored element fills any size, one included.
  ASSERT_TRUE(P.extract("volatility", v, 1));
  EXPECT_EQ(v->size, 1);
  kova_vect_free(&v);
}

TEST(ParamTest, ScalarTypesStringsAndPointers) {
  Param P;
  int target = 3;
  P.insert("option type", T_STRING, "basket");
  P.insert("sample number", T_LONG, 50000ul);
  P.insert("payoff numfunc", T_PTR, &target);
  std::string s;
  unsigned long n = 0;
  void *p = nullptr;
  EXPECT_TRUE(P.extract("Option Type", s));
  EXPECT_TRUE(P.extract("sample number", n));
  EXPECT_TRUE(P.extract("payoff numfunc", p));
  EXPECT_EQ(s, "basket");
  EXPECT_EQ(n, 50000ul);
  EXPECT_EQ(p, &target);
  EXPECT_EQ(P.M.at("option type").type, T_STRING);
  EXPECT_EQ(P.M.at("payoff numfunc").type, T_PTR);
  // An unsigned long is not an int.
  int i = 0;
  testing::internal::CaptureStdout();
  // The value 50000 would fit in an int, but the stored type decides and no conversion is tried.
  EXPECT_FALSE(P.extract("sample number", i));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "bad get for sample number\n");
}

TEST(ParamTest, CopiesAreIndependent) {
  Param P;
  P.insert("spot", T_VECTOR, std::vector<double>{100, 90});
  P.insert("Maturity", T_DOUBLE, 1.0);
  Param Q(P);
  // Changing the copy and then reading the original shows that the two stores do not share the
  // vector's elements: P must still give 100.
  EXPECT_TRUE(Q.set("spot", std::vector<double>{1, 2}));
  KovaVect *v = nullptr;
  ASSERT_TRUE(P.extract("spot", v, 2));
  EXPECT_EQ(v->array[0], 100);
  kova_vect_free(&v);
  Param R;
  R.insert("other", T_INT, 1);
  // Assignment replaces the whole content, so the key "other" has to disappear instead of being
  // merged with the copied entries.
  R = Q;
  EXPECT_EQ(keys(R), (std::vector<std::string>{"Maturity", "spot"}));
  // Self-assignment has to keep the entries; clearing the target before copying from the source
  // would empty the store.
  R = R;
  EXPECT_EQ(keys(R), (std::vector<std::string>{"Maturity", "spot"}));
  ASSERT_TRUE(R.extract("spot", v, 2));
  EXPECT_EQ(v->array[1], 2);
  kova_vect_free(&v);
}

TEST(ParamTest, TypeValPrintAndUnknownTag) {
  struct Case {
    TypeVal value;
    const char *out;
  };
  // The alternatives 0, 1 and 2 are int, unsigned long and double. A vector prints ", " after each
  // element and then two backspace characters, which stay in the captured text. An empty vector
  // prints no brackets, and a default value prints no newline.
  const Case cases[] = {
      {TypeVal(T_INT, TypeVal::value_type(std::in_place_index<0>, -3)), "x: -3\n"},
      {TypeVal(T_LONG, TypeVal::value_type(std::in_place_index<1>, 7ul)), "x: 7\n"},
      {TypeVal(T_DOUBLE, TypeVal::value_type(std::in_place_index<2>, 1.0 / 3)), "x: 0.333333\n"},
      {TypeVal(T_VECTOR, TypeVal::value_type(std::vector<double>{1, 2.5})), "x: [1, 2.5, \b\b]\n"},
      {TypeVal(T_VECTOR, TypeVal::value_type(std::vector<double>{})), "x: \n"},
      {TypeVal(T_STRING, TypeVal::value_type(std::string("bs"))), "x: bs\n"},
      {TypeVal(), "x: "},
  };
  for (const Case &c : cases) {
    testing::internal::CaptureStdout();
    c.value.print("x");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
  }
  // Assigning a default value (tag 0) keeps the target's value.
  TypeVal t(T_STRING, TypeVal::value_type(std::string("kept")));
  testing::internal::CaptureStdout();
  t = TypeVal();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknown type 0\n");
  EXPECT_EQ(std::get<std::string>(t.value), "kept");
}

}  // namespace
