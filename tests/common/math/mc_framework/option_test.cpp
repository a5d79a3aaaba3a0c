// Options of the importance-sampling framework: payoffs of hand-made paths
// against hand-computed values, the factory and construction errors.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/mc_framework/mc_option.h"
#include "common/payoff.h"

namespace {

typedef std::vector<double> vec;

// kova_mat_free takes the address of a pointer; the deleter gives it that of its local copy.
struct MatDeleter {
  void operator()(KovaMat *M) const { kova_mat_free(&M); }
};
typedef std::unique_ptr<KovaMat, MatDeleter> Path;

// Rows are dates, columns assets.
Path make_path(const std::vector<vec> &rows) {
  // The first row fixes the number of columns, so each row needs at least that many values. No
  // rows give a 0 x 0 matrix, one empty row a 1 x 0 matrix.
  const int m = static_cast<int>(rows.size()), n = m ? static_cast<int>(rows[0].size()) : 0;
  KovaMat *M = kova_mat_create(m, n);
  for (int k = 0; k < m; ++k)
    for (int j = 0; j < n; ++j) kova_mat_set(M, k, j, rows[k][j]);
  return Path(M);
}

// The default N = 2 matches paths of three dates. Some cases pass fewer rows than N + 1, because
// the payoffs concerned take their last date from the matrix itself.
Param store(const char *type, int d, int N = 2, double T = 1.0) {
  Param P;
  P.insert("option type", T_STRING, type);
  P.insert("option size", T_INT, d);
  P.insert("timestep number", T_INT, N);
  P.insert("maturity", T_DOUBLE, T);
  return P;
}

// Null when the option cannot be built; the error index stays in P.
std::unique_ptr<BaseOption> build(const Param &P) {
  return std::unique_ptr<BaseOption>(instantiate_option(P));
}

// The unequal weights make the result depend on the order of the assets.
double weighted_sum(VAR *, const KovaVect *x) { return x->array[0] + 2 * x->array[1]; }

TEST(OptionPayoffTest, HandComputedPayoffs) {
  struct Case {
    const char *name;
    Param P;
    std::vector<vec> path;
    double expected;
  };
  std::vector<Case> cases;
  // Takes the store by value, so one store can be given to several cases and changed afterwards.
  auto add = [&](const char *name, Param P, std::vector<vec> path, double expected) {
    cases.push_back({name, std::move(P), std::move(path), expected});
  };
  {
    Param P = store("geometriccall", 2);
    // The geometric mean of the last row is sqrt(4 * 9) = 6, so the call pays 6 - 5 = 1 and the
    // put below 7.5 - 6 = 1.5.
    P.insert("strike", T_DOUBLE, 5.0);
    add("geometric call of 4 and 9", P, {{1, 1}, {2, 2}, {4, 9}}, 1.0);
    Param Q = store("geometricput", 2);
    Q.insert("strike", T_DOUBLE, 7.5);
    add("geometric put of 4 and 9", Q, {{1, 1}, {2, 2}, {4, 9}}, 1.5);
  }
  {
    Param P = store("atlas", 3);
    // Performances are last row over first row, and the middle row plays no part. Without the best
    // and the worst, 1.0 is left, which pays 1.05.
    P.insert("number best", T_INT, 1);
    P.insert("number worst", T_INT, 1);
    add("atlas 0.8 1.2 1.0", P, {{100, 50, 10}, {1, 1, 1}, {80, 60, 10}}, 1.05);
    Param Q = store("atlas", 4);
    Q.insert("number best", T_INT, 1);
    // Only 2.0 is dropped; the mean of 0.5, 1.5 and 1.0 is again 1.0, hence the same payoff as
    // above.
    Q.insert("number worst", T_INT, 0);
    add("atlas drops the best only", Q, {{1, 1, 1, 1}, {0.5, 2.0, 1.5, 1.0}}, 1.05);
  }
  {
    Param P = store("everest", 2);
    // One plus the smallest performance: 7 / 10 = 0.7 gives 1.7.
    add("everest 0.7 1.3", P, {{10, 20}, {7, 26}}, 1.7);
  }
  {
    Param P = store("basket", 2);
    // The single coefficient applies to both assets: 0.5 * (120 + 110) - 100 = 15.
    P.insert("payoff coefficients", T_VECTOR, vec{0.5});
    P.insert("strike", T_DOUBLE, 100.0);
    add("basket, one coefficient for both", P, {{100, 100}, {120, 110}}, 15.0);
    Param Q = store("exchange", 2);
    Q.insert("payoff coefficients", T_VECTOR, vec{1, -1});
    Q.insert("strike", T_DOUBLE, 0.0);
    add("exchange", Q, {{100, 100}, {120, 110}}, 10.0);
  }
  {
    Param P = store("bestof", 3);
    // The weights are applied before the comparison: 90, 120 and 150. The best pays 150 - 100 =
    // 50; the worst, as a put, 100 - 90 = 10.
    P.insert("payoff coefficients", T_VECTOR, vec{1, 2, 0.5});
    P.insert("strike", T_DOUBLE, 100.0);
    add("best of", P, {{1, 1, 1}, {90, 60, 300}}, 50.0);
    Param Q = store("worstof", 3);
    Q.insert("payoff coefficients", T_VECTOR, vec{1, 2, 0.5});
    Q.insert("strike", T_DOUBLE, 100.0);
    add("worst of: a put on the smallest", Q, {{1, 1, 1}, {90, 60, 300}}, 10.0);
    // With no asset there is no smallest value, and the expected payoff is 0, not the strike.
    Param Z = store("worstof", 0);
    Z.insert("payoff coefficients", T_VECTOR, vec{});
    Z.insert("strike", T_DOUBLE, 100.0);
    add("worst of no asset", Z, {{}}, 0.0);
  }
  {
    Param P = store("performance", 2);
    P.insert("payoff coefficients", T_VECTOR, vec{1.0});
    // The basket is worth 100, 110, 99 and 118.8, so its returns are 0.1, -0.1 and 0.2; the
    // negative one counts as 0. With a single date, as in the next case, there is no return and 1
    // is left.
    add("performance: positive returns of the basket", P,
        {{50, 50}, {60, 50}, {55, 44}, {66, 52.8}}, 1 + 0.1 + 0.0 + 0.2);
    Param Q = store("performance", 1);
    Q.insert("payoff coefficients", T_VECTOR, vec{1.0});
    add("performance of one date", Q, {{100}}, 1.0);
  }
  {
    Param P = store("maximum", 2);
    P.insert("strike", T_DOUBLE, 0.9);
    // 130 is the largest value on the path and 70 the smaller final value: 0.9 * 130 - 70 = 47.
    add("maximum: strike on the running maximum", P, {{100, 90}, {130, 80}, {110, 70}},
        0.9 * 130 - 70);
  }
  {
    Param P = store("digital", 2);
    // A barrier of 0 means none: asset 1 reaches 200 against an upper barrier of 0 and the option
    // stays alive. Touching a barrier exactly knocks the option out, on the first date as well.
    P.insert("upper barrier", T_VECTOR, vec{120, 0});
    P.insert("lower barrier", T_VECTOR, vec{0, 80});
    add("digital alive", P, {{100, 100}, {119, 200}, {100, 81}}, 1.0);
    add("digital touches the upper barrier", P, {{100, 100}, {120, 100}, {100, 100}}, 0.0);
    add("digital starts on the lower barrier", P, {{100, 80}, {100, 100}, {100, 100}}, 0.0);
    Param F = store("digitalfinal", 2);
    // Only the last row is monitored, so the 150 on the second date does no harm.
    F.insert("upper barrier", T_VECTOR, vec{120, 0});
    add("digital final ignores earlier dates", F, {{100, 100}, {150, 100}, {100, 100}}, 1.0);
    add("digital final knocked at maturity", F, {{100, 100}, {100, 100}, {121, 100}}, 0.0);
  }
  {
    Param P = store("digitalbasket", 2);
    P.insert("payoff coefficients", T_VECTOR, vec{1.0});
    // The barrier applies to each asset, not to the basket, and only at maturity: 200 on the
    // second date and a final basket of 230 both leave the payoff 230 - 200 = 30.
    P.insert("upper barrier", T_VECTOR, vec{150});
    P.insert("strike", T_DOUBLE, 200.0);
    add("digital basket alive", P, {{100, 100}, {200, 100}, {120, 110}}, 30.0);
    add("digital basket knocked", P, {{100, 100}, {100, 100}, {150, 110}}, 0.0);
    Param B = store("barrier", 2);
    B.insert("payoff coefficients", T_VECTOR, vec{1.0});
    B.insert("strike", T_DOUBLE, 200.0);
    // Unlike the digital basket, this one is monitored on the way: asset 0 at exactly 90 on the
    // second date knocks it out.
    B.insert("lower barrier", T_VECTOR, vec{90});
    add("barrier alive", B, {{100, 100}, {95, 140}, {120, 110}}, 30.0);
    add("barrier knocked on the way", B, {{100, 100}, {90, 140}, {120, 110}}, 0.0);
  }
  {
    Param P = store("asian", 1, 3);
    P.insert("strike", T_DOUBLE, 100.0);
    // Four dates enter the mean, (100 + 110 + 120 + 130) / 4 = 115; without the first it would be
    // 120.
    add("asian averages every date, the first included", P, {{100}, {110}, {120}, {130}}, 15.0);
    Param Q = store("asian", 2, 1);
    Q.insert("strike", T_DOUBLE, 100.0);
    // The basket is 0.5 * 100 + 60 = 110, then 0.5 * 120 + 80 = 140, with mean 125.
    Q.insert("payoff coefficients", T_VECTOR, vec{0.5, 1.0});
    add("asian of a weighted basket", Q, {{100, 60}, {120, 80}}, 125.0 - 100.0);
  }
  {
    Param P = store("altiplano", 2, 4, 1.0);
    // With steps of 0.25 the window starts at 0.3 / 0.25 = 1.2, rounded down to row 1, and ends at
    // 2.4, rounded up to row 3.
    P.insert("start window", T_DOUBLE, 0.3);
    P.insert("end window", T_DOUBLE, 0.6);
    P.insert("nominal", T_DOUBLE, 1.2);
    // The barrier is compared with performances against row 0, so here it is a price of 8, and
    // equality counts as a touch. Untouched, the option pays the nominal. Touched, it pays 1 plus
    // the positive part of the mean final performance less 1: for 1.2 and 1.1 that is 1.15.
    P.insert("barrier", T_DOUBLE, 0.8);
    // Window [0.3, 0.6] on dates 0, 0.25, ..., 1 monitors rows 1 to 3.
    add("altiplano never touched", P, {{10, 10}, {9, 9}, {8.1, 9}, {9, 9}, {5, 20}}, 1.2);
    add("altiplano touched at the rounded-down start", P,
        {{10, 10}, {8, 9}, {9, 9}, {9, 9}, {12, 11}}, 1.0 + 0.15);
    add("altiplano touched at the rounded-up end, poor performance", P,
        {{10, 10}, {9, 9}, {9, 9}, {9, 7.9}, {9, 9}}, 1.0);
    add("altiplano touched outside the window", P, {{10, 10}, {9, 9}, {9, 9}, {9, 9}, {1, 1}}, 1.2);
    Param W = store("altiplano", 1, 4, 1.0);
    W.insert("start window", T_DOUBLE, 0.0);
    W.insert("end window", T_DOUBLE, 1.0);
    W.insert("nominal", T_DOUBLE, 2.0);
    // Every performance is 1 on the first date, so the barrier is touched there. The final
    // performance is 50 / 10 = 5, which pays 1 + 4.
    W.insert("barrier", T_DOUBLE, 1.0);
    add("altiplano: a barrier of 1 over [0, T] knocks at the start", W,
        {{10}, {20}, {30}, {40}, {50}}, 1.0 + 4.0);
  }
  for (Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<BaseOption> o = build(c.P);
    ASSERT_NE(o, nullptr);
    Path path = make_path(c.path);
    EXPECT_NEAR(o->payoff(path.get()), c.expected, 1e-12);
    EXPECT_EQ(c.P.error(), 0);
  }
}

TEST(OptionPayoffTest, QuorvelOptionEvaluatesThePayoffRecordOnTheLastRow) {
  NumFunc_nd f{};
  f.Compute = weighted_sum;
  Param P = store("QuorvelOption", 2);
  // The store holds only the address, so f must outlive the option; it is declared first and
  // therefore destroyed last.
  P.insert("payoff numfunc", T_PTR, &f);
  std::unique_ptr<BaseOption> o = build(P);
  ASSERT_NE(o, nullptr);
  Path path = make_path({{1, 1}, {3, 4}, {5, 6}});
  // 5 + 2 * 6 = 17 from the last row; the earlier rows would give 3 and 11.
  EXPECT_EQ(o->payoff(path.get()), 17.0);
  EXPECT_EQ(o->typeName, "QuorvelOption");
}

TEST(OptionFactoryTest, TypeNames) {
  // Several words share one class: exchange, the geometric options and performance all report
  // "basket", so typeName does not tell them apart.
  const std::pair<const char *, const char *> names[] = {
      {"exchange", "basket"},           {"basket", "basket"},
      {"geometriccall", "basket"},      {"geometricput", "basket"},
      {"performance", "basket"},        {"digital", "digital"},
      {"digitalfinal", "digitalfinal"}, {"digitalbasket", "digitalbasket"},
      {"barrier", "barrier"},           {"asian", "asian"},
      {"maximum", "maximum"},           {"bestof", "bestof"},
      {"worstof", "worstof"},           {"atlas", "atlas"},
      {"everest", "everest"},           {"altiplano", "altiplano"}};
  for (const auto &n : names) {
    SCOPED_TRACE(n.first);
    // One store carries the keys of all these types. The barrier vectors are left out, so the
    // digital and barrier types must also build without them.
    Param P = store(n.first, 3);
    P.insert("strike", T_DOUBLE, 1.0);
    P.insert("payoff coefficients", T_VECTOR, vec{1.0});
    // One best and one worst leave one of the three assets, the least that atlas accepts.
    P.insert("number best", T_INT, 1);
    P.insert("number worst", T_INT, 1);
    P.insert("start window", T_DOUBLE, 0.0);
    P.insert("end window", T_DOUBLE, 1.0);
    P.insert("nominal", T_DOUBLE, 1.0);
    P.insert("barrier", T_DOUBLE, 0.5);
    std::unique_ptr<BaseOption> o = build(P);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->typeName, n.second);
    EXPECT_EQ(o->size, 3);
    EXPECT_EQ(o->nTimeSteps, 2);
  }
}

struct OptionError {
  const char *name;
  Param P;
  const char *out;
  const char *err;
};

TEST(OptionFactoryTest, ErrorsPrintTheirMessageAndReturnNull) {
  std::vector<OptionError> cases;
  {
    Param P = store("Basket", 2);
    P.insert("payoff coefficients", T_VECTOR, vec{1.0});
    P.insert("strike", T_DOUBLE, 1.0);
    cases.push_back({"type word with a capital", P, "BaseOption Basket unknow. Abort.\n", ""});
  }
  {
    Param P = store("basket", 3);
    // One coefficient or one per asset is accepted; two for three assets is neither.
    P.insert("payoff coefficients", T_VECTOR, vec{1.0, 2.0});
    P.insert("strike", T_DOUBLE, 1.0);
    cases.push_back({"coefficients of a wrong length", P,
                     "payoff coefficients size mismatch for vector payoff coefficients\n", ""});
  }
  {
    // The coefficients are optional for a single asset, as in the asian payoff case above, but not
    // for two.
    Param P = store("asian", 2);
    P.insert("strike", T_DOUBLE, 1.0);
    cases.push_back({"asian of two assets without coefficients", P,
                     "Key payoff coefficients not found.\n", ""});
  }
  {
    Param P = store("altiplano", 2);
    P.insert("start window", T_DOUBLE, 0.0);
    P.insert("end window", T_DOUBLE, 1.0);
    P.insert("nominal", T_DOUBLE, 1.0);
    cases.push_back({"altiplano without barrier", P, "Key barrier not found.\n", ""});
    Param Q = store("altiplano", 2);
    Q.insert("start window", T_DOUBLE, 0.0);
    // The end of the window lies beyond the maturity of 1.0. This message goes to the standard
    // error, where only its beginning is compared.
    Q.insert("end window", T_DOUBLE, 1.5);
    Q.insert("nominal", T_DOUBLE, 1.0);
    Q.insert("barrier", T_DOUBLE, 0.5);
    cases.push_back(
        {"altiplano window beyond maturity", Q, "", "inconsistency between window and maturity"});
  }
  {
    Param P = store("atlas", 3);
    // 2 + 1 = 3 would leave no asset to average.
    P.insert("number best", T_INT, 2);
    P.insert("number worst", T_INT, 1);
    cases.push_back({"atlas dropping every performance", P,
                     "number worst and number best must be non-negative and leave at least one "
                     "of 3 assets\n",
                     ""});
  }
  {
    Param P = store("QuorvelOption", 2);
    // The cast gives insert a void pointer; a bare nullptr has a type of its own.
    P.insert("payoff numfunc", T_PTR, static_cast<void *>(nullptr));
    cases.push_back({"null payoff record", P, "payoff numfunc is null\n", ""});
  }
  {
    Param P = store("maximum", 2);
    P.M.erase("maturity");
    P.insert("strike", T_DOUBLE, 1.0);
    cases.push_back({"maturity missing", P, "Key maturity not found.\n", ""});
  }
  {
    Param P = store("maximum", 2);
    // An int is not converted to the double that the option asks for.
    P.insert("strike", T_INT, 1);
    cases.push_back({"strike as an int", P, "bad get for strike\n", ""});
  }
  for (OptionError &c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::unique_ptr<BaseOption> o = build(c.P);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(o, nullptr);
    EXPECT_EQ(out, c.out);
    // An empty expected text is a prefix of anything, so only the window case constrains this
    // stream.
    EXPECT_EQ(err.rfind(c.err, 0), 0u) << err;
    EXPECT_EQ(c.P.error(), COMPUTATION_FAILED);
  }
}

TEST(OptionPrintTest, AtlasPrintsItsCountsBeforeTheCommonBlock) {
  Param P = store("atlas", 3, 2, 1.5);
  P.insert("number best", T_INT, 1);
  P.insert("number worst", T_INT, 0);
  std::unique_ptr<BaseOption> o = build(P);
  testing::internal::CaptureStdout();
  o->print();
  // The worst count is printed before the best, the reverse of the order in which the keys were
  // inserted.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "**** Atlas Option Characteristics *****\n"
            " nb worst to remove : 0\n"
            " nb best to remove : 1\n"
            " option size : 3\n"
            " maturity time : 1.5\n");
}

}  // namespace
