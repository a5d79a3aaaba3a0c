// The table module's logic on small synthetic inputs: printed numbers and
// unit floors, the references and reasons files, bands, the reading of a
// run's results, the property checks and the state of a pricing's sources.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/var.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "tools/catalogue/accuracy.h"

namespace {

Quantity q(const std::string &text) {
  Quantity out;
  EXPECT_TRUE(read_quantity(text, &out)) << text;
  return out;
}

AccuracyRow row(const std::string &model, const std::string &option, const std::string &method,
                const std::string &price, double std_error = -1) {
  AccuracyRow r;
  r.model = model;
  r.option = option;
  r.method = method;
  r.priced = !price.empty();
  if (r.priced) r.price = q(price);
  r.has_std_error = std_error >= 0;
  r.std_error = r.has_std_error ? std_error : 0;
  return r;
}

GroupReference reference(const std::string &model, const std::string &option,
                         const std::string &value, bool stored = false) {
  GroupReference g;
  g.model = model;
  g.option = option;
  g.available = !value.empty();
  if (g.available) g.value = q(value);
  g.stored = stored;
  return g;
}

std::string joined(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &l : lines) text += "  " + l + "\n";
  return text;
}

}  // namespace

// Each printed number carries half a unit of its last decimal; an integer
// is exact. The program prints six decimals only where they lie within a
// thousandth of the value, so a small value in that form carries at most a
// thousandth of itself, and 0.000000 is exact.
TEST(AccuracyNumbers, ReadPrintedNumbersWithTheirRounding) {
  struct Case {
    const char *text;
    double rounding;
  };
  for (const Case &c :
       {Case{"3.078875", 5e-7}, Case{"0.000745", 5e-7}, Case{"2972.810000", 5e-7},
        Case{"7.25e-05", 5e-8}, Case{"0.000245", 2.45e-7 / 0.999}, Case{"0.000025", 2.5e-8 / 0.999},
        Case{"-0.000002", 2e-9 / 0.999}, Case{"0.000000", 0}, Case{"10", 0}, Case{"0.5", 0.05}}) {
    const Quantity v = q(c.text);
    ASSERT_EQ(v.value.size(), 1u);
    EXPECT_NEAR(v.rounding(0), c.rounding, c.rounding * 1e-9) << c.text;
  }
  const Quantity vec = q("2972.806354 306.304246, 4.508890 0.000073");
  ASSERT_EQ(vec.value.size(), 4u);
  EXPECT_TRUE(vec.is_vector());
  EXPECT_EQ(vec.joined(), "2972.806354 306.304246 4.508890 0.000073");
  Quantity bad;
  for (const char *text : {"", "nan", "1x", "1 inf", "one"})
    EXPECT_FALSE(read_quantity(text, &bad)) << text;
}

// The floor is one hundredth of the unit's tick; a method with a standard
// error gets half of it, and the printed roundings are added.
TEST(AccuracyNumbers, TolerancesFollowTheUnit) {
  struct Case {
    const char *unit;
    double reference, reference_error;
    bool has_error;
    double error, rounding, expected;
  };
  const Case cases[] = {
      {"spot", 10, 0, false, 0, 0, 0.1},        // 1%
      {"spot", 0.5, 0, false, 0, 0, 0.01},      // the floor
      {"spot", 10, 0, true, 0.02, 0, 0.11},     // 3 errors + 0.5%
      {"spot", 0.2, 0, true, 0.001, 0, 0.008},  // 3 errors + half the floor
      {"spot", 10, 0.01, false, 0, 0, 0.13},    // a Monte Carlo reference
      {"notional", 0.000245, 0, false, 0, 1e-6, 3.45e-6},
      {"notional", 0.2, 0, false, 0, 0, 0.002},
      {"bp", 4.5, 0, false, 0, 0, 0.5},
      {"bp", 2972.8, 0, false, 0, 0, 29.728},
      {"fee", 0.000278, 0, false, 0, 0, 2.78e-6},
      // Units ticked finer: 1% of a small quantity stays above the floor.
      {"spot/100", 0.014237, 0, false, 0, 5e-7, 1.4237e-4 + 5e-7},
      {"spot/100", 0.005, 0, false, 0, 0, 1e-4},
      {"notional/100", 5.841e-5, 0, false, 0, 0, 5.841e-7},
      {"fee/100", 2.9e-5, 0, true, 1e-7, 0, 3e-7 + 1.45e-7},
  };
  for (const Case &c : cases) {
    const PriceUnit *u = price_unit(c.unit);
    ASSERT_NE(u, nullptr) << c.unit;
    EXPECT_NEAR(accuracy_tolerance(c.reference, c.reference_error, c.has_error, c.error, u->floor,
                                   c.rounding),
                c.expected, 1e-12)
        << c.unit << " " << c.reference;
  }
  EXPECT_EQ(price_unit("furlongs"), nullptr);
  for (const char *bad : {"spot/3", "spot/1", "spot/0.1", "spot/", "furlongs/100", "spot/x"})
    EXPECT_EQ(price_unit(bad), nullptr) << bad;
  ASSERT_NE(price_unit("variance points/1000"), nullptr);
  EXPECT_DOUBLE_EQ(price_unit("variance points/1000")->floor, 5e-4);
  EXPECT_DOUBLE_EQ(price_unit("spot/1e6")->tick(), 1e-6);
}

// A tolerance too wide to judge the row: above 2% of the reference without a
// standard error; with one, a standard error above 1% of the reference or
// the rest of the tolerance above 2% of it; a zero reference always.
TEST(AccuracyNumbers, WideTolerances) {
  struct Case {
    double reference, tolerance;
    bool has_error;
    double error;
    bool wide;
  };
  const Case cases[] = {
      {10, 0.1, false, 0, false},
      {0.0146, 0.0100, false, 0, true},
      {0.0146, 0.000146, false, 0, false},
      {10, 0.21, false, 0, true},
      {10, 0.35, true, 0.1, false},
      {10, 0.38, true, 0.11, true},
      {0.01, 0.0053, true, 0.0001, true},  // the floor, not the noise
      {0, 0.5, false, 0, true},
      {-0.38, 0.0038, false, 0, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(wide_tolerance(c.reference, c.tolerance, c.has_error, c.error), c.wide)
        << c.reference << " " << c.tolerance;
  // A vector row: a component below the unit's tick (here 0.5 bp) is judged
  // at the floor; one above it whose tolerance exceeds 2% makes the row wide.
  const double bp100 = price_unit("bp/100")->floor;
  const AccuracyRow lg = row("COPULA", "CDO", "LG", "2972.806354 306.304246 4.508890 0.000073");
  const GroupReference cdo = reference("COPULA", "CDO", "2979.08 306.291 4.5077 0.0000724", true);
  EXPECT_FALSE(judge_row(lg, cdo, bp100).wide);
  GroupReference noisy = cdo;
  noisy.std_error = {1.15, 0.5, 0.081, 0};
  EXPECT_TRUE(judge_row(lg, noisy, bp100).wide);
  // The double knock-out of 0.014: wide on a spot of 100, judged ticked finer.
  const GroupReference out = reference("BS1D", "DoubleCallOutEuro", "0.014237");
  const AccuracyRow fd = row("BS1D", "DoubleCallOutEuro", "FD", "0.014283");
  EXPECT_TRUE(judge_row(fd, out, price_unit("spot")->floor).wide);
  const RowJudgement fine = judge_row(fd, out, price_unit("spot/100")->floor);
  EXPECT_FALSE(fine.wide);
  EXPECT_EQ(fine.status, RowStatus::WITHIN);
  EXPECT_EQ(judge_row(row("BS1D", "DoubleCallOutEuro", "FD", "0.0146"), out,
                      price_unit("spot/100")->floor)
                .status,
            RowStatus::OUTSIDE);
}

// A price per unit of notional can fail: the cap of issue 176, 10% above its
// closed form, was within the former floor of 0.01.
TEST(AccuracyJudgement, NotionalPricesAreJudgedOnTheirScale) {
  const AccuracyRow cap = row("CirPP1D", "Cap", "TR_Cap", "0.009626");
  const GroupReference ref = reference("CirPP1D", "Cap", "0.008749");
  EXPECT_EQ(judge_row(cap, ref, price_unit("notional")->floor).status, RowStatus::OUTSIDE);
  EXPECT_EQ(judge_row(cap, ref, 0.01).status, RowStatus::WITHIN);
  const AccuracyRow close = row("CirPP1D", "Cap", "TR_Cap", "0.008751");
  EXPECT_EQ(judge_row(close, ref, price_unit("notional")->floor).status, RowStatus::WITHIN);
}

// A vector result is judged component by component; the worst one is shown.
TEST(AccuracyJudgement, VectorsComparedPerComponent) {
  const GroupReference ref = reference("COPULA", "CDO", "2979.08 306.291 4.5077 0.0000724", true);
  const double floor = price_unit("bp")->floor;
  const RowJudgement within =
      judge_row(row("COPULA", "CDO", "LG", "2972.806354 306.304246 4.508890 0.000073"), ref, floor);
  EXPECT_EQ(within.status, RowStatus::WITHIN);
  const RowJudgement third =
      judge_row(row("COPULA", "CDO", "MC", "2976.498423 305.113584 3.850992 0.000000"), ref, floor);
  EXPECT_EQ(third.status, RowStatus::OUTSIDE);
  EXPECT_EQ(third.component, 2);
  ASSERT_EQ(third.outside.size(), 1u);
  EXPECT_NEAR(third.deviation, 3.850992 - 4.5077, 1e-12);
  const RowJudgement shape =
      judge_row(row("COPULA", "CDO", "X", "2972.806354 306.304246"), ref, floor);
  EXPECT_TRUE(shape.shape_mismatch);
  EXPECT_EQ(reason_problem(row("COPULA", "CDO", "X", "1 2"), shape, nullptr),
            "its price and its reference have different sizes");
}

TEST(AccuracyBands, ReadsEachFormAndRefusesMalformedOnes) {
  struct Good {
    const char *text;
    Band::Kind kind;
    bool relative;
    double a, b;
  };
  for (const Good &g :
       {Good{"low 1%..5%", Band::LOW, true, 1, 5}, Good{"high 0.5%..3%", Band::HIGH, true, 0.5, 3},
        Good{"low 0.01..0.04", Band::LOW, false, 0.01, 0.04},
        Good{"noise 2%", Band::NOISE, true, 0, 2}, Good{"noise 0.07", Band::NOISE, false, 0, 0.07},
        Good{"value 6.6055 +- 0.02", Band::VALUE, false, 6.6055, 0.02}}) {
    Band band;
    std::string why;
    ASSERT_TRUE(read_band(g.text, &band, &why)) << g.text << ": " << why;
    EXPECT_EQ(band.kind, g.kind) << g.text;
    EXPECT_EQ(band.relative, g.relative) << g.text;
    if (g.kind == Band::VALUE) {
      EXPECT_EQ(band.value, g.a);
      EXPECT_EQ(band.width, g.b);
    } else {
      EXPECT_EQ(band.from, g.a) << g.text;
      EXPECT_EQ(band.to, g.b) << g.text;
    }
  }
  Band fails;
  std::string why;
  ASSERT_TRUE(read_band("fails \"no price\"", &fails, &why)) << why;
  EXPECT_EQ(fails.failure, "no price");
  for (const char *text :
       {"", "low", "low 5%..1%", "low 1%..5", "high 1%", "noise -1%", "sideways 1%", "value 3",
        "value 3 +- -1", "fails no price", "high by design"}) {
    Band band;
    EXPECT_FALSE(read_band(text, &band, &why)) << text;
  }
}

// Sign and size: a reason that calls a low row high fails.
TEST(AccuracyBands, HoldOnlyForTheStatedSignAndSize) {
  struct Case {
    const char *band;
    double price, reference;
    bool holds;
  };
  const Case cases[] = {
      {"low 1%..5%", 97, 100, true},
      {"low 1%..5%", 99.5, 100, false},
      {"low 1%..5%", 94, 100, false},
      {"high 1%..5%", 97, 100, false},
      {"high 1%..5%", 103, 100, true},
      {"noise 2%", 98.5, 100, true},
      {"noise 2%", 101.5, 100, true},
      {"noise 2%", 102.5, 100, false},
      {"low 0.01..0.04", 0.97, 1, true},
      {"low 0.01..0.04", 0.95, 1, false},
      {"value 6.6055 +- 0.02", 6.6, 7.3221, true},
      {"value 6.6055 +- 0.02", 6.5, 7.3221, false},
  };
  for (const Case &c : cases) {
    Band band;
    std::string why;
    ASSERT_TRUE(read_band(c.band, &band, &why)) << why;
    EXPECT_EQ(band.check(c.price, c.price - c.reference, c.reference).empty(), c.holds)
        << c.band << " at " << c.price;
  }
}

// What a row's reason makes of its status: a missing reason, a band that
// does not hold, a reason that went stale.
TEST(AccuracyBands, ReasonsAreCheckedClaims) {
  auto reason = [](const char *band) {
    Reason r;
    std::string why;
    EXPECT_TRUE(read_band(band, &r.band, &why)) << why;
    return r;
  };
  const GroupReference ref = reference("BS1D", "PutAmer", "4.918303");
  const double floor = 0.01;
  const AccuracyRow low = row("BS1D", "PutAmer", "M", "4.855844");  // -1.27%
  const AccuracyRow close = row("BS1D", "PutAmer", "M", "4.91");
  const AccuracyRow failed = row("BS1D", "PutAmer", "M", "");
  AccuracyRow failed_row = failed;
  failed_row.failure = "error: COMPUTATION_FAILED";
  const Reason low_band = reason("low 1%..2%"), high_band = reason("high 1%..2%");
  const Reason fails_band = reason("fails \"COMPUTATION_FAILED\"");
  const Reason other_failure = reason("fails \"hang\"");
  const Reason value_band = reason("value 4.91 +- 0.001");
  struct Case {
    const AccuracyRow *row;
    const GroupReference *ref;
    const Reason *reason;
    const char *problem;  // "" when none; else a part of it
  };
  const GroupReference none;
  const Case cases[] = {
      {&low, &ref, nullptr, "without a reason"},
      {&low, &ref, &low_band, ""},
      {&low, &ref, &high_band, "not high 1%..2%"},
      {&low, &ref, &fails_band, "says it fails"},
      {&close, &ref, nullptr, ""},
      {&close, &ref, &low_band, "stale"},
      {&failed_row, &ref, nullptr, "failed without a reason"},
      {&failed_row, &ref, &fails_band, ""},
      {&failed_row, &ref, &other_failure, "otherwise"},
      {&failed_row, &ref, &low_band, "expects a price"},
      {&close, &none, nullptr, ""},
      {&close, &none, &value_band, ""},
      {&low, &none, &value_band, "outside its band"},
      {&close, &none, &low_band, "checks nothing"},
  };
  for (const Case &c : cases) {
    const RowJudgement j = judge_row(*c.row, *c.ref, floor);
    const std::string p = reason_problem(*c.row, j, c.reason);
    if (std::string(c.problem).empty())
      EXPECT_EQ(p, "") << c.row->price.joined() << " " << (c.reason ? c.reason->band.text : "");
    else
      EXPECT_NE(p.find(c.problem), std::string::npos)
          << p << " / " << c.problem << " / " << (c.reason ? c.reason->band.text : "");
  }
}

// A row within a tolerance too wide to judge it needs a stated cause or a
// band that holds; a cause states no band, so it cannot excuse a row outside.
TEST(AccuracyBands, WideTolerancesNeedAStatedCause) {
  auto reason = [](const char *band) {
    Reason r;
    std::string why;
    EXPECT_TRUE(read_band(band, &r.band, &why)) << why;
    return r;
  };
  const GroupReference small = reference("HES1D_DEFAULT", "CVA_PutEuro", "0.0100634");
  const GroupReference big = reference("BS1D", "PutEuro", "3.901828");
  const AccuracyRow near = row("HES1D_DEFAULT", "CVA_PutEuro", "M", "0.009830");
  const AccuracyRow close = row("BS1D", "PutEuro", "M", "3.90");
  const AccuracyRow far = row("BS1D", "PutEuro", "M", "3.50");
  const Reason wide = reason("wide"), noise = reason("noise 3%"), tight = reason("noise 1%");
  struct Case {
    const AccuracyRow *row;
    const GroupReference *ref;
    double floor;
    const Reason *reason;
    const char *problem;
  };
  const Case cases[] = {
      {&near, &small, 0.01, nullptr, "without a stated cause"},
      {&near, &small, 0.01, &wide, ""},
      {&near, &small, 0.01, &noise, ""},  // -2.3%: the band holds
      {&near, &small, 0.01, &tight, "outside its band"},
      {&near, &small, 1e-4, nullptr, "outside its tolerance"},  // judged, it is outside
      {&close, &big, 0.01, &wide, "stale"},
      {&far, &big, 0.01, &wide, "states no band"},
  };
  for (const Case &c : cases) {
    const RowJudgement j = judge_row(*c.row, *c.ref, c.floor);
    const std::string p = reason_problem(*c.row, j, c.reason);
    if (std::string(c.problem).empty())
      EXPECT_EQ(p, "") << c.row->price.joined() << " " << (c.reason ? c.reason->band.text : "");
    else
      EXPECT_NE(p.find(c.problem), std::string::npos)
          << p << " / " << c.problem << " / " << (c.reason ? c.reason->band.text : "");
  }
  Band band;
  std::string why;
  EXPECT_FALSE(read_band("wide 3%", &band, &why));
}

// A row whose standard error exceeds 1% of its reference is judged again
// with 16 times its samples: a bias of 5% passes within 3 standard errors of
// 2% but not within those of the larger sample.
TEST(AccuracyJudgement, NoiseCheckWithSixteenTimesTheSamples) {
  const GroupReference ref = reference("BS1D", "PutEuro", "10.000000");
  const double floor = 0.01;
  AccuracyRow biased = row("BS1D", "PutEuro", "MC", "10.500000", 0.2);
  RowJudgement j = judge_row(biased, ref, floor);
  EXPECT_EQ(j.status, RowStatus::WITHIN);  // 0.5 within 3 x 0.2 + 0.05
  EXPECT_TRUE(j.needs_check);
  EXPECT_NE(reason_problem(biased, j, nullptr).find("lacks the check"), std::string::npos);
  biased.checked = true;
  biased.check.priced = true;
  biased.check.price = q("10.480000");
  biased.check.has_std_error = true;
  biased.check.std_error = 0.05;
  j = judge_row(biased, ref, floor);
  EXPECT_TRUE(j.check_outside);
  EXPECT_EQ(j.status, RowStatus::OUTSIDE);
  EXPECT_NEAR(j.check_deviation, 0.48, 1e-12);
  EXPECT_NEAR(j.check_tolerance, 0.15 + 0.05, 2e-6);
  EXPECT_NE(reason_problem(biased, j, nullptr).find("without a reason"), std::string::npos);
  Reason high;
  std::string why;
  ASSERT_TRUE(read_band("high 4%..6%", &high.band, &why));
  EXPECT_EQ(reason_problem(biased, j, &high), "");
  ASSERT_TRUE(read_band("high 4.9%..6%", &high.band, &why));  // holds at the defaults only
  EXPECT_NE(reason_problem(biased, j, &high).find("16 times"), std::string::npos);
  // Unbiased: the larger sample lands within its own tolerance.
  AccuracyRow fair = biased;
  fair.check.price = q("10.030000");
  j = judge_row(fair, ref, floor);
  EXPECT_EQ(j.status, RowStatus::WITHIN);
  // Within, but its standard error of 2% still needs its stated cause.
  EXPECT_TRUE(j.wide);
  EXPECT_NE(reason_problem(fair, j, nullptr).find("without a stated cause"), std::string::npos);
  Reason wide;
  ASSERT_TRUE(read_band("wide", &wide.band, &why));
  EXPECT_EQ(reason_problem(fair, j, &wide), "");
  // A check that did not price is a problem no reason excuses.
  AccuracyRow failed = fair;
  failed.check.priced = false;
  failed.check.failure = "time limit";
  EXPECT_NE(reason_problem(failed, judge_row(failed, ref, floor), &high).find("time limit"),
            std::string::npos);
  // A standard error of 1% or less needs no check.
  EXPECT_FALSE(judge_row(row("BS1D", "PutEuro", "MC", "10.05", 0.1), ref, floor).needs_check);
}

// A row outside its tolerance is priced again with its sizes raised: it
// fails, whatever its band, where that run moves away from the reference
// by more than 3 times the two runs' noise (standard errors combined, or
// the unit's floor for a method without one).
TEST(AccuracyJudgement, RaisedSizesMustNotMoveAwayFromTheReference) {
  const GroupReference ref = reference("HES1D", "PutEuro", "10.000000");
  const double floor = 0.01;
  Reason high;
  std::string why;
  ASSERT_TRUE(read_band("high 2%..20%", &high.band, &why));
  struct Case {
    const char *what;
    double std_error;     // at the defaults (-1: none)
    const char *raised;   // the raised run's price
    double raised_error;  // its standard error (-1: none)
    bool farther;
  };
  const Case cases[] = {
      // +3% at the defaults (error 0.05), +7.8% at raised sizes (0.02):
      // 0.78 > 0.3 + 3 x 0.054.
      {"biased Monte Carlo moving away", 0.05, "10.780000", 0.02, true},
      {"Monte Carlo converging", 0.05, "10.100000", 0.02, false},
      {"Monte Carlo across the reference, closer", 0.05, "9.800000", 0.02, false},
      // 0.45 against 0.3: within 0.15 + 3 x 0.054 of noise.
      {"Monte Carlo farther within the noise", 0.05, "10.450000", 0.02, false},
      // A deterministic method: noise is the floor with the printed rounding.
      {"grid moving away", -1, "10.400000", -1, true},
      {"grid moving away within the floor", -1, "10.320000", -1, false},
      {"grid converging", -1, "10.050000", -1, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    AccuracyRow r = row("HES1D", "PutEuro", "M", "10.300000", c.std_error);
    RowJudgement j = judge_row(r, ref, floor);
    ASSERT_EQ(j.status, RowStatus::OUTSIDE);
    EXPECT_TRUE(j.needs_raised);
    EXPECT_FALSE(j.raised_farther);  // not priced again yet: nothing to judge
    EXPECT_EQ(reason_problem(r, j, &high), "");
    r.raised_checked = true;
    r.raised.priced = true;
    r.raised.price = q(c.raised);
    r.raised.has_std_error = c.raised_error >= 0;
    r.raised.std_error = std::max(c.raised_error, 0.0);
    j = judge_row(r, ref, floor);
    EXPECT_EQ(j.raised_farther, c.farther);
    const std::string problem = reason_problem(r, j, &high);
    if (c.farther)
      EXPECT_NE(problem.find("the raised-size run is farther from the reference"),
                std::string::npos)
          << problem;
    else
      EXPECT_EQ(problem, "");
  }
  // A row within its tolerance is not priced again.
  EXPECT_FALSE(judge_row(row("HES1D", "PutEuro", "M", "10.010000", 0.05), ref, floor).needs_raised);
  // A vector row: any component that moves away fails it.
  const GroupReference cdo = reference("COPULA", "CDO", "100 50", true);
  AccuracyRow v = row("COPULA", "CDO", "V", "103.000000 50.000000");
  v.raised_checked = true;
  v.raised.priced = true;
  v.raised.price = q("101.000000 53.000000");
  RowJudgement j = judge_row(v, cdo, 0.005);
  EXPECT_TRUE(j.raised_farther);
  EXPECT_NEAR(j.raised_deviation, 3, 1e-9);
  EXPECT_NEAR(j.raised_default_deviation, 0, 1e-9);
  // A component that moves but stays within its tolerance (1% of 50) does
  // not fail the row: the noise of a method that reports no error.
  v.raised.price = q("101.000000 50.300000");
  EXPECT_FALSE(judge_row(v, cdo, 0.005).raised_farther);
}

// A reason may state that its row moves away at raised sizes (an estimator
// whose bias grows with its dates): the row then fails its convergence as
// stated, and the marker is stale on a row whose raised run converges.
TEST(AccuracyJudgement, AStatedMoveAwayIsAcceptedAndCheckedForStaleness) {
  const GroupReference ref = reference("BSND", "PutGeomAmer_nd", "10.000000");
  Reason stated;
  std::string why;
  ASSERT_TRUE(read_band("high 2%..20%; moves away at raised sizes", &stated.band, &why)) << why;
  EXPECT_TRUE(stated.band.moves_away);
  EXPECT_EQ(stated.band.kind, Band::HIGH);
  EXPECT_DOUBLE_EQ(stated.band.to, 20);
  AccuracyRow r = row("BSND", "PutGeomAmer_nd", "M", "10.300000", 0.05);
  r.raised_checked = true;
  r.raised.priced = true;
  r.raised.has_std_error = true;
  r.raised.std_error = 0.02;
  r.raised.price = q("10.780000");
  RowJudgement j = judge_row(r, ref, 0.01);
  ASSERT_TRUE(j.raised_farther);
  EXPECT_EQ(reason_problem(r, j, &stated), "");
  // The band still holds at the defaults.
  r.price = q("12.500000");
  r.raised.price = q("13.500000");
  j = judge_row(r, ref, 0.01);
  ASSERT_TRUE(j.raised_farther);
  EXPECT_NE(reason_problem(r, j, &stated).find("outside its band"), std::string::npos);
  // A raised run that converges makes the marker stale.
  r.price = q("10.300000");
  r.raised.price = q("10.100000");
  j = judge_row(r, ref, 0.01);
  ASSERT_FALSE(j.raised_farther);
  EXPECT_NE(reason_problem(r, j, &stated).find("stale"), std::string::npos);
}

// The shared classification of sizes and the raised values it gives.
TEST(AccuracySizes, RaisedSizesKeepTheirForm) {
  EXPECT_EQ(raised_size(100, 4), 400);
  EXPECT_EQ(raised_size(1024, 4), 4096);  // a power of two stays one
  EXPECT_EQ(raised_size(101, 4), 405);    // an odd size stays odd
  EXPECT_EQ(raised_size(51, 16), 817);
  EXPECT_EQ(raised_size(30, 1), 30);
  auto p = [](const char *name, int type, bool integer, double value) {
    SizeParam s;
    s.name = name;
    s.type = type;
    s.integer = integer;
    s.value = value;
    return s;
  };
  EXPECT_TRUE(integer_count(p("StepNumber", QUORVEL_INTEGERTYPE, true, 500)));
  EXPECT_TRUE(integer_count(p("N iterations", QUORVEL_COUNTTYPE, true, 10000)));
  EXPECT_FALSE(integer_count(p("RandomGenerator", QUORVEL_ENUMTYPE, true, 0)));
  EXPECT_FALSE(integer_count(p("Seed", QUORVEL_INTEGERTYPE, true, 7)));
  EXPECT_FALSE(integer_count(p("Scheme Order", QUORVEL_INTEGERTYPE, true, 2)));
  EXPECT_FALSE(integer_count(p("Space Step", QUORVEL_REALTYPE, false, 0.01)));
  EXPECT_TRUE(real_step(p("Space Step", QUORVEL_REALTYPE, false, 0.01)));
  // The sampling dates of a swap are a term of the contract: a count for
  // the count sweep, not a size to move against the default's reference.
  const SizeParam sampling = p("Numbero of Sampling Steps", QUORVEL_INTEGERTYPE, true, 100000);
  EXPECT_TRUE(integer_count(sampling));
  EXPECT_FALSE(size_count(sampling));
  EXPECT_TRUE(size_count(p("StepNumber", QUORVEL_INTEGERTYPE, true, 500)));
  EXPECT_FALSE(real_step(p("Tolerance", QUORVEL_REALTYPE, false, 1e-6)));
  // A count of the product's monitoring dates is a term of the contract, not
  // a size; the same label of another method may be one.
  struct Term {
    const char *method, *param;
    bool contract;
  };
  for (const Term &t : {Term{"FFT_NIG_LookbackFixed", "Number of discretization steps", true},
                        Term{"FFT_Kou_LookbackFloating", "Number of discretization steps", true},
                        Term{"FFT_CGMY_LookbackFixed", "N Truncation level (a power of 2)", false},
                        Term{"AP_CernyKyriakou_NIG_FloatingAsian",
                             "Number of discretization steps", true},
                        Term{"AP_Asian_FMM_KOU", "Nb.of Monitoring Dates", true},
                        Term{"AP_FixedAsian_FusaiMeucci_Kou", "Nb.of Monitoring Dates", true},
                        Term{"AP_FixedAsian_FusaiMeucci_Kou", "Nb.of Integration Points ", false},
                        Term{"AP_FourierCosine_CGMY_FixedAsian", "Mn", true},
                        Term{"AP_FourierCosine_CGMY_FixedAsian", "N", false},
                        Term{"MC_Kou", "Number of discretization steps", false}}) {
    EXPECT_EQ(contract_term_param(t.method, t.param), t.contract) << t.method << " " << t.param;
  }
  SizeParam dates = p("Number of discretization steps", QUORVEL_COUNTTYPE, true, 252);
  dates.contract_term = true;
  EXPECT_FALSE(integer_count(dates));
  const std::vector<SizeParam> params = {p("TimeStepNumber", QUORVEL_INTEGERTYPE, true, 20),
                                         p("N Simulations", QUORVEL_INTEGERTYPE, true, 1000)};
  EXPECT_EQ(samples_parameter_of(params, ""), "N Simulations");
  EXPECT_EQ(samples_parameter_of(params, "TimeStepNumber"), "TimeStepNumber");
}

// The monitoring dates of a discretely monitored Asian option are a term of
// the contract: never swept or raised as a size, whatever their label; the
// other counts of the same method stay sizes.
TEST(AccuracySizes, MonitoringDatesAreNoSize) {
  struct Case {
    PricingMethod *method;
    const char *parameter;
    bool size;
  };
  const Case cases[] = {
      {&BS1D_PAD_AP_FixedAsian_CarmonaDurlemann, "Nb of Monitoring Dates", false},
      {&BS1D_PAD_FD_FixedAsian_BenHameurBretonLecuyer, "TimeStepNumber", false},
      {&BS1D_PAD_FD_FixedAsian_BenHameurBretonLecuyer, "SpaceStepNumber1", true},
      {&BS1D_PAD_FD_FixedAsian_BenHameurBretonLecuyer, "SpaceStepNumber2", true},
  };
  for (const Case &c : cases) {
    c.method->Init(c.method, nullptr);
    bool found = false;
    for (const SizeParam &q : method_size_params(c.method)) {
      if (q.name != c.parameter) continue;
      found = true;
      EXPECT_EQ(integer_count(q) || real_step(q), c.size) << c.parameter;
    }
    EXPECT_TRUE(found) << c.parameter;
  }
  // The credit Monte Carlo is judged as one: its simulations are a sample count.
  EXPECT_TRUE(monte_carlo_method("Monte_Carlo"));
  EXPECT_TRUE(monte_carlo_method("MC_Standard"));
  EXPECT_FALSE(monte_carlo_method("Saddlepoint"));
}

TEST(AccuracyReasons, EveryReasonHasABand) {
  std::vector<std::string> errors;
  const auto reasons = read_reasons(
      "# comment\n"
      "BS1D | PutAmer | MC_X | low 0%..4% | regression policy, low by design\n"
      "BS1D | PutAmer | MC_Y | high by design\n"
      "BS1D | PutAmer | MC_Z | sideways 3% | unknown band\n"
      "BS1D | PutAmer | MC_X | low 1%..2% | second\n"
      "BS1D | PutAmer | MC_W | noise 1% |\n",
      &errors);
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons.begin()->second.band.text, "low 0%..4%");
  EXPECT_EQ(reasons.begin()->second.text, "regression policy, low by design");
  ASSERT_EQ(errors.size(), 4u) << joined(errors);
  EXPECT_NE(errors[0].find("line 3"), std::string::npos);
  EXPECT_NE(errors[1].find("no band"), std::string::npos);
  EXPECT_NE(errors[2].find("second reason"), std::string::npos);
}

TEST(AccuracyReferences, ReadsEachKindAndDeclaration) {
  const std::string text =
      "# comment\n"
      "unit | * | * | spot\n"
      "unit | * | Cap | notional\n"
      "unit | HW1D | Cap | bp\n"
      "parity | BS1D | CallEuro | PutEuro\n"
      "bound | MC_Dual* | upper | Number of Exercise Dates\n"
      "exercise | HW* | *BondAmer | bond CF_ZCB on ZeroCouponBond\n"
      "noproperty | american | * | CVA_* | exercise ends the exposure\n"
      "samples | MC_Special | N Paths\n"
      "samples | * | N iterations\n"
      "unit | BS1D | CallEuro for AP_*Vol* | volatility\n"
      "unit | BS1D | Double*OutEuro | spot/100\n"
      "BS1D | CallEuro for AP_ImpliedVol | value | 0.2 | the volatility | 0123456789abcdef\n"
      "BS1D | CallEuro | closed | CF_Call\n"
      "BS1D | CallAmer | closed | CF_Call on CallEuro | no dividend\n"
      "BS1D | PutAmer | run | FD_Cryer | m TimeStepNumber 2000; m SpaceStepNumber 4000 | checked\n"
      "BS1D | DigitEuro | value | 0.5879 +- 0.0001 | a long run\n"
      "COPULA | CDO | value | 2979.08 306.291 4.5077 0.0000724 | tranche spreads\n"
      "HAWKES | CDO | value | 1143.85 5.676 +- 1.15 0.081 | simulation\n"
      "DYNAMIC | CDO for Herbertsson | value | 2682.7 165.8 | its own chain\n"
      "DYNAMIC | CDO | none | each method its own parameters\n"
      // Malformed.
      "unit | * | * | furlongs\n"
      "unit | * | *\n"
      "parity | BS1D | CallEuro\n"
      "bound | MC_X | above | dates\n"
      "exercise | HW* | *BondAmer | CF_ZCB\n"
      "noproperty | smoothness | * | * | why\n"
      "noproperty | american | * | * |\n"
      "BS1D | Bad1 | closed\n"
      "BS1D | Bad2 | run | FD_Cryer | TimeStepNumber 10\n"
      "BS1D | Bad3 | value | 1 2 +- 0.1 | errors do not match\n"
      "BS1D | Bad4 | none |\n"
      "BS1D | Bad5 | guess | 12\n"
      "BS1D | Bad6 | value | 1 | a source | 0123\n"
      "samples | MC_X\n"
      "unit | * | * | spot/7\n"
      "BS1D | CallEuro | closed | CF_Put\n";
  std::vector<std::string> errors;
  const AccuracyReferences refs = read_references(text, &errors);
  EXPECT_EQ(refs.choices.size(), 9u);
  EXPECT_EQ(refs.unit_of("BS1D", "CallEuro"), "spot");
  EXPECT_EQ(refs.unit_of("BS1D", "CallEuro", "CF_Call"), "spot");
  EXPECT_EQ(refs.unit_of("BS1D", "CallEuro", "AP_ImpliedVol"), "volatility");
  EXPECT_EQ(refs.unit_of("BS1D", "DoubleCallOutEuro"), "spot/100");
  ASSERT_EQ(refs.samples.size(), 2u);
  EXPECT_EQ(refs.samples[0].parameter, "N Paths");
  EXPECT_EQ(refs.choice_of("BS1D", "CallEuro", "AP_ImpliedVol")->state, "0123456789abcdef");
  EXPECT_EQ(refs.choice_of("BS1D", "DigitEuro")->state, "");
  EXPECT_EQ(refs.unit_of("BS1D", "Cap"), "notional");
  EXPECT_EQ(refs.unit_of("HW1D", "Cap"), "bp");  // the last matching line wins
  ASSERT_EQ(refs.parity.size(), 1u);
  EXPECT_EQ(refs.parity[0].put, "PutEuro");
  ASSERT_NE(refs.bound_of("MC_Dual_ND"), nullptr);
  EXPECT_TRUE(refs.bound_of("MC_Dual_ND")->upper);
  EXPECT_EQ(refs.bound_of("MC_Other"), nullptr);
  ASSERT_EQ(refs.exercise.size(), 1u);
  EXPECT_EQ(refs.exercise[0].method, "CF_ZCB");
  EXPECT_EQ(refs.exercise[0].bond_option, "ZeroCouponBond");
  EXPECT_TRUE(refs.exempt("american", "BS1D_DEFAULT", "CVA_PutAmer"));
  EXPECT_FALSE(refs.exempt("exercise", "BS1D_DEFAULT", "CVA_PutAmer"));
  EXPECT_EQ(refs.choice_of("BS1D", "PutAmer")->source(),
            "FD_Cryer with TimeStepNumber 2000, SpaceStepNumber 4000");
  EXPECT_EQ(refs.choice_of("COPULA", "CDO")->value.value.size(), 4u);
  const ReferenceChoice *hawkes = refs.choice_of("HAWKES", "CDO");
  ASSERT_EQ(hawkes->std_error.size(), 2u);
  EXPECT_EQ(hawkes->std_error[1], 0.081);
  // A method's own reference, and the group's for the others.
  EXPECT_EQ(refs.choice_of("DYNAMIC", "CDO", "Herbertsson")->kind, ReferenceChoice::VALUE);
  EXPECT_EQ(refs.choice_of("DYNAMIC", "CDO", "RogersDiGraziano")->kind, ReferenceChoice::NONE);
  EXPECT_EQ(errors.size(), 16u) << joined(errors);
  EXPECT_NE(errors.back().find("second reference"), std::string::npos);
}

// A row judged against a longer run of its own method: the group's run
// judges every other method independently; a method's own line, a closed
// form or a run on another option takes the row out.
TEST(AccuracyReferences, FindsRowsJudgedByARunOfTheirOwnMethod) {
  std::vector<std::string> errors;
  const AccuracyReferences refs = read_references(
      "BS1D | PutAmer | run | TR_A | m StepNumber 9000\n"
      "BS1D | PutAmer for TR_A | run | FD_B | m SpaceStepNumber 2000\n"
      "BS1D | CallAmer | run | TR_A | m StepNumber 9000\n"
      "BS1D | CallEuro | closed | CF_Call\n"
      "BS1D | DigitAmer | run | TR_A on PutAmer | m StepNumber 9000\n"
      "BS1D | DigitEuro | value | 0.5 | a source | 0123456789abcdef\n",
      &errors);
  ASSERT_TRUE(errors.empty()) << joined(errors);
  const struct {
    const char *option, *method;
    bool own;
  } cases[] = {
      {"PutAmer", "TR_A", false},  {"PutAmer", "FD_B", false},  {"CallAmer", "TR_A", true},
      {"CallAmer", "FD_B", false}, {"CallEuro", "CF_Call", false}, {"DigitAmer", "TR_A", false},
      {"DigitEuro", "TR_A", false}, {"Uncurated", "TR_A", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(refs.judged_by_own_run("BS1D", c.option, c.method), c.own)
        << c.option << " " << c.method;
}

// A run of the group's own method whose note states that no independent
// route exists shows that statement on the table's source column; an
// ordinary "checked" note, or the words anywhere but at the start, do not.
TEST(AccuracyReferences, ShowsWhyARunHasNoIndependentRoute) {
  std::vector<std::string> errors;
  const AccuracyReferences refs = read_references(
      "BS1D | PutAmer | run | TR_A | m StepNumber 9000 | no independent route: one method\n"
      "BS1D | CallAmer | run | TR_A | m StepNumber 9000 | FD_B within 1e-4\n"
      "BS1D | DigitAmer | run | TR_A | m StepNumber 9000 | see no independent route: here\n"
      "BS1D | DigitEuro | value | 0.5 | no independent route: a source | 0123456789abcdef\n",
      &errors);
  ASSERT_TRUE(errors.empty()) << joined(errors);
  const struct {
    const char *option, *source;
    bool stated;
  } cases[] = {
      {"PutAmer", "TR_A with StepNumber 9000; no independent route: one method", true},
      {"CallAmer", "TR_A with StepNumber 9000", false},
      {"DigitAmer", "TR_A with StepNumber 9000", false},
      {"DigitEuro", "stored value: no independent route: a source", false},
  };
  for (const auto &c : cases) {
    const ReferenceChoice *choice = refs.choice_of("BS1D", c.option);
    ASSERT_NE(choice, nullptr) << c.option;
    EXPECT_EQ(choice->source(), c.source) << c.option;
    EXPECT_EQ(choice->states_no_route(), c.stated) << c.option;
  }
}

// The overrides are written in the file's order (the batch reader matches
// whole names); an override the program does not echo back was not taken
// (a misspelt name sets nothing).
TEST(AccuracyReferences, WritesOverridesAndChecksThatTheyWereTaken) {
  std::vector<std::string> errors;
  const AccuracyReferences refs = read_references(
      "BSND | PutGeomAmer_nd | run | MC_AndersenBroadie_ND | m N iterations Dual 2000; "
      "m Number of Exercise Dates 20; m N iterations Primal 200000\n",
      &errors);
  ASSERT_TRUE(errors.empty()) << joined(errors);
  const ReferenceChoice &choice = *refs.choice_of("BSND", "PutGeomAmer_nd");
  const std::string batch =
      choice.batch_text(QuorvelAsset{"equity", nullptr, nullptr, nullptr, 'e'});
  EXPECT_NE(batch.find("MC_AndersenBroadie_ND\nm N iterations Dual 2000\n"
                       "m Number of Exercise Dates 20\nm N iterations Primal 200000\n"),
            std::string::npos)
      << batch;
  const std::string echoed =
      "#N iterations Primal: 200000\n#N iterations Dual: 2000\n#Number of Exercise Dates: 20\n";
  EXPECT_EQ(choice.missing_override(echoed), "");
  EXPECT_EQ(choice.missing_override("#N iterations Primal: 200000\n#N iterations Dual: 2000\n"),
            "m Number of Exercise Dates 20");
}

// The price is read under its exact label from the block of results the
// program prints last, never from a progress line that looks like one.
TEST(AccuracyReading, TakesThePriceByItsLabelFromTheResultBlock) {
  const std::string head = "#N iterations: 50000\n\nComputing...\n";
  struct Case {
    const char *what, *method;
    std::vector<std::string> labels;
    std::string output;
    const char *price;  // "" when the row fails
    double std_error;   // -1: none
    const char *failure;
  };
  const Case cases[] = {
      {"progress lines labelled like results",
       "MC_Davure_dual",
       {"Price"},
       head + "Number of degrees of freedom: 135\nEuropean price: 2.54577\ncost 3.1 -- stdev "
              "0.02\nSAA Price: 3.07947\nPrice: 3.078875\n",
       "3.078875",
       -1,
       ""},
      {"a progress line with the price's own label",
       "MC_X",
       {"Price", "Delta"},
       head + "Price: 1.5\nDelta: 0.2\nwork\nPrice: 3.25\nDelta: 0.5\n",
       "3.25",
       -1,
       ""},
      {"a standard error",
       "MC_Standard",
       {"Price", "Delta", "Error Price", "Error Delta", "Inf Price", "Sup Price"},
       head + "Price: 10.000000\nDelta: 0.5\nError Price: 0.02\nError Delta: 0.001\n"
              "Inf Price: 9.96\nSup Price: 10.04\n",
       "10.000000",
       0.02,
       ""},
      {"a 95% half-width under a standard error's label",
       "MC_NIG_AsianFloating",
       {"Price", "Delta", "Price Error", "Delta Error"},
       head + "Price: 2.115944\nDelta: -0.3\nPrice Error: 0.03493\nDelta Error: 0.001\n",
       "2.115944",
       0.017821,
       ""},
      {"the same label from a method that reports a standard error",
       "MC_Standard",
       {"Price", "Price Error"},
       head + "Price: 2\nPrice Error: 0.03493\n",
       "2",
       0.03493,
       ""},
      {"a 95% interval only",
       "MC_HybridTree",
       {"Price", "Inf Price", "Sup Price"},
       head + "Price: 1.558700\nInf Price: 1.509112\nSup Price: 1.608288\n",
       "1.558700",
       0.0253,
       ""},
      {"an interval at the method's level",
       "MC_TP",
       {"Price", "Inf Price", "Sup Price"},
       "#Confidence Value: 0.99\n" + head + "Price: 1\nInf Price: 0.742417\nSup Price: 1.257583\n",
       "1",
       0.1,
       ""},
      {"a declared label",
       "FD_GMWB_BS",
       {"Fair fee"},
       head + "Fair fee: 0.008243\n",
       "0.008243",
       -1,
       ""},
      {"a vector result",
       "Laurent_Gregory",
       {"Price(bp)", "D_leg", "P_leg"},
       head + "#Price(bp): 2972.806354 306.304246 4.508890 0.000073 \n#D_leg: 1 2 3 4 \n"
              "#P_leg: 1 2 3 4 \n",
       "2972.806354 306.304246 4.508890 0.000073",
       -1,
       ""},
      {"no label to read",
       "AP_Odd",
       {"Strike Weights"},
       head + "Strike Weights: 1\n",
       "",
       -1,
       "no \"Price\""},
      {"a method that reports no price",
       "AP_STATICHEDGING_CARRWU",
       {"Strikes", "Strikes Weights"},
       head + "#Strikes: 1 2\n#Strikes Weights: 1 2\n",
       "",
       -1,
       "static hedge"},
      {"an error after progress lines",
       "MC_Davure_dual",
       {"Price"},
       head + "European price: 2.54577\nCOMPUTATION_FAILED\n",
       "",
       -1,
       "no result block"},
      {"two pricings",
       "MC_X",
       {"Price"},
       head + "Price: 1\nComputing...\nPrice: 2\n",
       "",
       -1,
       "no result block"},
  };
  for (const Case &c : cases) {
    AccuracyRow r;
    read_pricing(c.method, c.labels, c.output, &r);
    EXPECT_EQ(r.priced, std::string(c.price) != "") << c.what;
    if (r.priced) {
      EXPECT_EQ(r.price.joined(), c.price) << c.what;
      EXPECT_EQ(r.has_std_error, c.std_error >= 0) << c.what;
      if (c.std_error >= 0) {
        EXPECT_NEAR(r.std_error, c.std_error, 1e-5) << c.what;
      }
    } else {
      EXPECT_NE(r.failure.find(c.failure), std::string::npos) << c.what << ": " << r.failure;
    }
  }
}

// A price the framework refused as outside its option's bounds is a failed
// row, and says so; the same run with the price shown is priced.
TEST(AccuracyReading, APriceRefusedByItsBoundsIsAFailure) {
  const std::string head =
      "A model has been found: BS1D\nAn Option has been found: PutEuro\n\nComputing...\n";
  ProgramRun refused;
  refused.wait_status = 2 << 8;  // exit status 2
  refused.output = head +
                   "FD_Test: the price -2.1 is below 0, the least a non-negative payoff can be "
                   "worth (Spot 100, Strike 100)\nCOMPUTATION FAILED\n";
  const std::string why = judge_output("BS1D", "PutEuro", refused);
  EXPECT_EQ(why.rfind("price refused: FD_Test: the price -2.1 is below 0", 0), 0u) << why;
  ProgramRun priced;
  priced.output = head + "Price: 3.9\nDelta: -0.3\n";
  EXPECT_EQ(judge_output("BS1D", "PutEuro", priced), "");
}

TEST(AccuracyTableText, ReadsBackWhatItWrites) {
  AccuracyTable t;
  GroupReference call = reference("BS1D", "CallEuro", "12.992737");
  call.unit = "spot";
  call.state = "00000000000000aa";
  call.source = "closed form CF_Call";
  GroupReference put = reference("BS1D", "PutAmer", "4.918303");
  put.unit = "spot";
  put.exercise = 0;
  put.source = "TR_BBSR with StepNumber 20000";
  GroupReference cdo = reference("COPULA", "CDO", "2979.08 306.291", true);
  cdo.std_error = {1.5, 0.5};
  cdo.unit = "bp";
  cdo.source = "stored value: a | bar";
  GroupReference own = reference("DYNAMIC", "CDO", "2682.7 165.8", true);
  own.for_method = "Herbertsson";
  own.unit = "bp";
  own.source = "stored value: its chain";
  t.references = {call, put, cdo, own};
  AccuracyRow within = row("BS1D", "CallEuro", "FD_Gauss", "12.986210");
  within.state = "00000000000000ab";
  within.seconds = 0.12;
  AccuracyRow outside = row("BS1D", "CallEuro", "MC_X", "13.500000", 0.01);
  outside.checked = true;
  outside.check.priced = true;
  outside.check.price = q("13.480000");
  outside.check.has_std_error = true;
  outside.check.std_error = 0.0025;
  outside.check.seconds = 31.5;
  AccuracyRow failed = row("BS1D", "CallEuro", "FD_Y", "");
  failed.failure = "error: COMPUTATION_FAILED";
  failed.checked = true;
  failed.check.failure = "time limit";
  outside.raised_checked = true;
  outside.raised.priced = true;
  outside.raised.price = q("13.470000");
  outside.raised.has_std_error = true;
  outside.raised.std_error = 0.004;
  outside.raised.seconds = 12.25;
  outside.raised_note =
      "Number of Exercise Dates (0->closed form) 80 (4x), N iterations 80000 (8x)";
  AccuracyRow vec = row("COPULA", "CDO", "LG", "2972.806354 306.304246");
  vec.raised_checked = true;
  vec.raised.failure = "time limit at N steps 400 (4x)";
  AccuracyRow herb = row("DYNAMIC", "CDO", "Herbertsson", "2682.701944 165.777362");
  t.rows = {within, outside, failed, vec, herb};
  std::vector<std::string> errors;
  const AccuracyReferences refs =
      read_references("unit | * | * | spot\nunit | * | CDO | bp\n", &errors);
  std::map<RowKey, Reason> reasons;
  Reason high;
  std::string why;
  ASSERT_TRUE(read_band("high 3%..5%", &high.band, &why));
  high.text = "biased up";
  reasons[{"BS1D", "CallEuro", "MC_X"}] = high;
  TableSummary s;
  const std::string text =
      format_accuracy_table(t, refs, reasons, {}, {{"BS1D", "CallEuro", "FD_Gauss"}}, &s);
  EXPECT_EQ(s.rows, 5);
  EXPECT_EQ(s.within, 3);
  EXPECT_EQ(s.explained, 1);
  EXPECT_EQ(s.failed, 1);
  EXPECT_EQ(s.outside_bands, 1);  // the failure without a reason
  EXPECT_EQ(s.stale, 1);
  EXPECT_NE(text.find("outside their bands: 1; property violations: 0; stale: 1."),
            std::string::npos)
      << text;
  const AccuracyTable back = parse_accuracy_table(text, &errors);
  EXPECT_TRUE(errors.empty()) << joined(errors);
  ASSERT_EQ(back.rows.size(), 5u);
  ASSERT_EQ(back.references.size(), 4u);
  for (size_t i = 0; i < back.rows.size(); i++) {
    const AccuracyRow &r = back.rows[i];
    EXPECT_EQ(r.method, t.rows[i].method);
    EXPECT_EQ(r.priced, t.rows[i].priced);
    EXPECT_EQ(r.price.text, t.rows[i].price.text);
    EXPECT_EQ(r.has_std_error, t.rows[i].has_std_error);
    EXPECT_EQ(r.std_error, t.rows[i].std_error);
    EXPECT_EQ(r.state, t.rows[i].state);
  }
  EXPECT_EQ(back.rows[2].failure, "error: COMPUTATION_FAILED");
  EXPECT_FALSE(back.rows[0].checked);
  ASSERT_TRUE(back.rows[1].checked);
  EXPECT_TRUE(back.rows[1].check.priced);
  EXPECT_EQ(back.rows[1].check.price.text, t.rows[1].check.price.text);
  EXPECT_EQ(back.rows[1].check.std_error, 0.0025);
  EXPECT_EQ(back.rows[1].check.seconds, 31.5);
  ASSERT_TRUE(back.rows[2].checked);
  EXPECT_FALSE(back.rows[2].check.priced);
  EXPECT_EQ(back.rows[2].check.failure, "time limit");
  EXPECT_EQ(s.checked, 2);
  EXPECT_EQ(back.rows[1].reason, "high 3%..5%: biased up");
  EXPECT_FALSE(back.rows[0].raised_checked);
  ASSERT_TRUE(back.rows[1].raised_checked);
  EXPECT_TRUE(back.rows[1].raised.priced);
  EXPECT_EQ(back.rows[1].raised.price.text, t.rows[1].raised.price.text);
  EXPECT_EQ(back.rows[1].raised.std_error, 0.004);
  EXPECT_EQ(back.rows[1].raised.seconds, 12.25);
  EXPECT_EQ(back.rows[1].raised_note, t.rows[1].raised_note);
  ASSERT_TRUE(back.rows[3].raised_checked);
  EXPECT_FALSE(back.rows[3].raised.priced);
  EXPECT_EQ(back.rows[3].raised.failure, "time limit at N steps 400 (4x)");
  // The one row outside its tolerance, MC_X, was priced again, closer to
  // the reference (the CDO's cell is kept, but it lies within).
  EXPECT_EQ(s.raised, 1);
  EXPECT_EQ(s.raised_unpriced, 0);
  EXPECT_EQ(s.raised_farther, 0);
  EXPECT_NE(text.find("raised sizes: deviation 0.477263 against 0.507263 at the defaults"),
            std::string::npos);
  // A table written before the raised sizes column still reads.
  std::string old_text;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("| BS1D | CallEuro | FD_Gauss |", 0) == 0) {
      // Drop the (empty) raised sizes field: the 11th.
      size_t at = 0;
      for (int k = 0; k < 11; k++) at = line.find(" | ", at) + 3;
      line.erase(at - 3, 3);
    }
    old_text += line + "\n";
  }
  errors.clear();
  const AccuracyTable old = parse_accuracy_table(old_text, &errors);
  EXPECT_TRUE(errors.empty()) << joined(errors);
  ASSERT_EQ(old.rows.size(), 5u);
  EXPECT_EQ(old.rows[0].state, "00000000000000ab");
  EXPECT_FALSE(old.rows[0].raised_checked);
  EXPECT_EQ(back.references[0].state, "00000000000000aa");
  EXPECT_EQ(back.references[1].exercise, 0);
  EXPECT_TRUE(std::isnan(back.references[0].exercise));
  EXPECT_TRUE(back.references[2].stored);
  EXPECT_EQ(back.references[2].std_error, (std::vector<double>{1.5, 0.5}));
  EXPECT_EQ(back.references[2].source, "stored value: a / bar");
  EXPECT_EQ(back.reference_of("DYNAMIC", "CDO", "Herbertsson")->value.joined(), "2682.7 165.8");
  EXPECT_EQ(back.reference_of("DYNAMIC", "CDO", "Other"), nullptr);
}

// ---- Property checks on tiny tables.

namespace {

struct PropertyCase {
  const char *what;
  std::vector<AccuracyRow> rows;
  std::vector<GroupReference> references;
  const PropertyFacts *facts;         // null: none
  std::vector<std::string> expected;  // "<check> <model> <option> <method>"
};

std::vector<std::string> violations_of(const PropertyCase &c, const AccuracyReferences &refs) {
  AccuracyTable t;
  t.rows = c.rows;
  t.references = c.references;
  std::vector<std::string> out;
  const PropertyFacts none;
  for (const Violation &v : check_properties(t, refs, c.facts != nullptr ? *c.facts : none))
    out.push_back(v.check + " " + v.model + " " + v.option + " " + v.method);
  return out;
}

GroupReference with_exercise(GroupReference g, double exercise) {
  g.exercise = exercise;
  return g;
}

}  // namespace

TEST(AccuracyProperties, EachCheckOnATinyTable) {
  std::vector<std::string> errors;
  const AccuracyReferences refs = read_references(
      "unit | * | * | spot\n"
      "unit | * | ZeroCouponBond | notional\n"
      "unit | * | Cap* | notional\n"
      "unit | * | CDO | bp\n"
      "bound | MC_Up | upper | Number of Exercise Dates\n"
      "bound | MC_Low* | lower | Number of Exercise Dates\n"
      "noproperty | american | * | CVA_* | exercise ends the exposure\n",
      &errors);
  ASSERT_TRUE(errors.empty()) << joined(errors);
  PropertyFacts parity;
  parity.parity = {{"BS1D", "CallEuro", "PutEuro", 9.090909}};
  PropertyFacts dates;
  dates.dates = {{{"BSND", "PutAmer_nd", "MC_Up"}, 5},
                 {{"BSND", "PutAmer_nd", "MC_Low"}, 5},
                 {{"BSND", "PutAmer_nd", "MC_Low10"}, 10}};
  const std::vector<PropertyCase> cases = {
      {"an American row below its European reference",
       {row("BS1D", "PutAmer", "A", "4.918303"), row("BS1D", "PutAmer", "B", "3.800000"),
        row("BS1D", "PutAmer", "C", "3.880000")},
       {reference("BS1D", "PutAmer", "4.918303"), reference("BS1D", "PutEuro", "3.901828")},
       nullptr,
       {"american BS1D PutAmer B"}},
      {"an American reference below its European one",
       {},
       {reference("HES1D", "AsianPutFixedAmer", "0.800000"),
        reference("HES1D", "AsianPutFixedEuro", "0.900000")},
       nullptr,
       {"american HES1D AsianPutFixedAmer "}},
      {"an exempt group",
       {row("BS1D_DEFAULT", "CVA_PutAmer", "A", "0.040000")},
       {reference("BS1D_DEFAULT", "CVA_PutEuro", "0.050000")},
       nullptr,
       {}},
      {"below the immediate exercise value, with its standard error",
       {row("BS1D", "PutAmer", "A", "9.900000"), row("BS1D", "PutAmer", "B", "9.700000", 0.1),
        row("BS1D", "PutAmer", "C", "9.500000", 0.01)},
       {with_exercise(reference("BS1D", "PutAmer", "10.000000"), 10)},
       nullptr,
       {"exercise BS1D PutAmer C"}},
      {"put-call parity of a method",
       {row("BS1D", "CallEuro", "A", "12.992737"), row("BS1D", "PutEuro", "A", "3.901828"),
        row("BS1D", "CallEuro", "B", "13.100000"), row("BS1D", "PutEuro", "B", "3.700000")},
       {reference("BS1D", "CallEuro", "12.992737"), reference("BS1D", "PutEuro", "3.901828")},
       &parity,
       {"parity BS1D CallEuro B", "parity BS1D PutEuro B"}},
      {"put-call parity of the references",
       {},
       {reference("BS1D", "CallEuro", "12.992737"), reference("BS1D", "PutEuro", "3.500000")},
       &parity,
       {"parity BS1D CallEuro "}},
      {"a zero-coupon bond above 1",
       {row("Vasicek1D", "ZeroCouponBond", "A", "0.952649"),
        row("Vasicek1D", "ZeroCouponBond", "B", "1.000100"),
        row("Vasicek1D", "ZeroCouponBond", "C", "0.000000")},
       {reference("Vasicek1D", "ZeroCouponBond", "0.952649")},
       nullptr,
       {"bond Vasicek1D ZeroCouponBond B", "bond Vasicek1D ZeroCouponBond C"}},
      {"a cap below its caplet",
       {row("M", "Cap", "A", "0.004000"), row("M", "Cap", "B", "0.002000")},
       {reference("M", "Caplet", "0.003000")},
       nullptr,
       {"cap M Cap B"}},
      {"a negative tranche spread",
       {row("COPULA", "CDO", "A", "2972.8 306.3 4.5 -0.000002"),
        row("COPULA", "CDO", "B", "2972.8 306.3 -4.5 0")},
       {},
       nullptr,
       {"bounds COPULA CDO B"}},
      {"an upper bound below a lower bound on the same dates",
       {row("BSND", "PutAmer_nd", "MC_Up", "3.000000"),
        row("BSND", "PutAmer_nd", "MC_Low", "3.100000", 0.01),
        row("BSND", "PutAmer_nd", "MC_Low10", "3.300000")},
       {},
       &dates,
       {"dual BSND PutAmer_nd MC_Up"}},
      {"an upper bound above its lower bound",
       {row("BSND", "PutAmer_nd", "MC_Up", "3.100000"),
        row("BSND", "PutAmer_nd", "MC_Low", "3.050000", 0.01)},
       {},
       &dates,
       {}},
  };
  for (const PropertyCase &c : cases) EXPECT_EQ(violations_of(c, refs), c.expected) << c.what;
}

// ---- The state of a pricing's sources.

namespace {

namespace fs = std::filesystem;

void write(const fs::path &p, const std::string &text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::string read(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

// The files of a real pricing come from what the build compiled: the
// objects of the method, its model's and option's records and the
// program's pricing step, and the objects they reach through the symbols
// they use, with every file those compilations read; nothing else. A kit
// source without a header of its own name counts as soon as the method
// calls into it; another method of the same pricing does not. A stored
// value follows the program its note names and the model's and option's
// records, not the method's kits.
TEST(AccuracyState, FollowsTheFilesAPriceDependsOn) {
  const BuildGraph graph = read_build_graph(QUORVEL_BINARY_DIR, QUORVEL_SOURCE_DIR);
  ASSERT_EQ(graph.error, "");
  const std::vector<CataloguePair> pairs =
      catalogue_pairs(quorvel_assets, {"KOU1D", "AP_FastWH_Kou", "PutAmer"});
  ASSERT_EQ(pairs.size(), 1u);
  const CataloguePair &p = pairs[0];
  SourceIndex real(QUORVEL_SOURCE_DIR, graph);
  std::string why;
  const std::vector<std::string> files = real.pricing_files(p.model, p.option, p.method, &why);
  ASSERT_FALSE(files.empty()) << why;
  auto has = [&](const std::vector<std::string> &list, const std::string &f) {
    return std::find(list.begin(), list.end(), f) != list.end();
  };
  auto among = [&](const std::vector<std::string> &list, const std::string &prefix) {
    for (const std::string &f : list)
      if (f.rfind(prefix, 0) == 0) return f;
    return std::string();
  };
  EXPECT_TRUE(has(files, "mod/KOU1D/KOU1D_STD/ap_fastwh_kou.cpp")) << joined(files);
  EXPECT_TRUE(has(files, "mod/KOU1D/kou1d.cpp")) << joined(files);
  EXPECT_TRUE(has(files, "opt/STD/STD_family.cpp")) << joined(files);
  // The American Wiener-Hopf pricer has no header of its own name.
  EXPECT_TRUE(has(files, "common/math/wiener_hopf/fast_wiener_hopf_american.cpp")) << joined(files);
  EXPECT_TRUE(has(files, "common/var.cpp")) << joined(files);
  EXPECT_NE(among(files, "libkova/src/"), "") << joined(files);
  EXPECT_FALSE(has(files, "mod/KOU1D/KOU1D_STD/fd_impexp.cpp")) << joined(files);
  EXPECT_EQ(among(files, "mod/BS1D/"), "") << joined(files);
  // A name built at run time from a number stands for every data file of
  // its extension (the Heston Asian quantizers "<N>.txt"); nothing reads the
  // thirty-stock basket's files.
  const std::vector<std::string> quantizers =
      real.data_files({"mod/HES1D/HES1D_PAD/mc_asianfc_hes.cpp"});
  EXPECT_NE(among(quantizers, "data/400.txt"), "") << joined(quantizers);
  EXPECT_NE(among(quantizers, "data/96.txt"), "") << joined(quantizers);
  EXPECT_EQ(among(quantizers, "data/initialyield.dat"), "") << joined(quantizers);
  const std::vector<std::string> data = real.data_files(files);
  EXPECT_EQ(among(data, "data/LocalVolatilities.dat"), "") << joined(data);

  const fs::path root = fs::temp_directory_path() / ("quorvel_state_" + std::to_string(getpid()));
  fs::remove_all(root);
  std::vector<std::string> copied = files;
  copied.insert(copied.end(), data.begin(), data.end());
  for (const char *f : {"mod/BS1D/bs1d.cpp", "mod/KOU1D/KOU1D_STD/fd_impexp.cpp"})
    copied.push_back(f);
  for (const std::string &f : copied) write(root / f, read(fs::path(QUORVEL_SOURCE_DIR) / f));
  // A reference program and the header it includes.
  write(root / "tools/references/x_reference.cpp",
        "#include \"tools/references/x_rule.h\"\nint main() { return 0; }\n");
  write(root / "tools/references/x_rule.h", "// a rule\n");
  const std::string note = "tools/references/x_reference.cpp 1000 7: a simulation of the model";
  // The pricing's state and the stored value's, from one index of the tree;
  // a second stored value is refined from the method's own runs.
  struct States {
    std::string pricing, stored, refined;
  };
  auto states_now = [&] {
    SourceIndex index(root.string(), graph);
    std::string w;
    return States{pricing_state(index, p, &w), index.stored_state(p.model, p.option, note, {}, &w),
                  index.stored_state(p.model, p.option, "AP_FastWH_Kou refined", {p.method}, &w)};
  };
  const States before = states_now();
  EXPECT_EQ(before.pricing, pricing_state(real, p, &why));
  EXPECT_NE(before.stored, before.pricing);
  // Files the price does not depend on: another model, another method of
  // the same pricing, a data file no source names, the reference program.
  for (const char *f : {"mod/BS1D/bs1d.cpp", "mod/KOU1D/KOU1D_STD/fd_impexp.cpp"})
    write(root / f, read(root / f) + "\n// touched\n");
  write(root / "data/unread.dat", "1 2 3\n");
  write(root / "tools/references/x_rule.h", "// a rule, touched\n");
  States last = states_now();
  EXPECT_EQ(last.pricing, before.pricing);
  EXPECT_EQ(last.refined, before.refined);
  // A kit or numerical-library source the method reaches, and the
  // framework, move the price and the value refined from the method, not
  // the stored value of a program.
  for (const std::string &f : {std::string("common/math/wiener_hopf/fast_wiener_hopf_american.cpp"),
                               among(files, "libkova/src/"), std::string("common/var.cpp")}) {
    write(root / f, read(root / f) + "\n// touched\n");
    States now = states_now();
    EXPECT_NE(now.pricing, last.pricing) << f;
    EXPECT_NE(now.refined, last.refined) << f;
    EXPECT_EQ(now.stored, last.stored) << f;
    last = now;
  }
  // The model's and the option's records (their defaults) move all three.
  for (const char *f : {"mod/KOU1D/kou1d.cpp", "opt/STD/STD_family.cpp"}) {
    write(root / f, read(root / f) + "\n// touched\n");
    States now = states_now();
    EXPECT_NE(now.pricing, last.pricing) << f;
    EXPECT_NE(now.stored, last.stored) << f;
    last = now;
  }
  for (const char *f : {"tools/references/x_reference.cpp", "tools/references/x_rule.h"}) {
    write(root / f, read(root / f) + "\n// touched\n");
    States now = states_now();
    EXPECT_EQ(now.pricing, last.pricing) << f;
    EXPECT_NE(now.stored, last.stored) << f;
    last = now;
  }
  const std::string last_stored = last.stored;

  // A stored value records the state it was computed for: a stale one is
  // named with what computes it again, and recording the new state mends it.
  std::vector<std::string> errors;
  const std::string text =
      "# stored values\n"
      "KOU1D | PutAmer | value | 10.6 | " +
      note +
      " | 0000000000000000\n"
      "KOU1D | CallEuro | value | 14.96 | the closed form\n";
  const AccuracyReferences refs = read_references(text, &errors);
  ASSERT_TRUE(errors.empty()) << joined(errors);
  SourceIndex index(root.string(), graph);
  const std::map<RowKey, std::string> states = stored_states(index, pairs, refs);
  ASSERT_EQ(states.size(), 1u);  // the call's group has no pair here
  EXPECT_EQ(states.begin()->second, last_stored);
  const std::vector<std::string> stale = stale_stored_values(refs, states);
  ASSERT_EQ(stale.size(), 1u);
  EXPECT_NE(stale[0].find("line 2"), std::string::npos) << stale[0];
  EXPECT_NE(stale[0].find("tools/references/x_reference.cpp"), std::string::npos) << stale[0];
  EXPECT_NE(stale[0].find("--record-states --model 'KOU1D' --option 'PutAmer'"), std::string::npos)
      << stale[0];
  int changed = 0;
  const std::string recorded = record_stored_states(text, refs, states, "BS*", "", &changed);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(recorded, text);
  const std::string mended = record_stored_states(text, refs, states, "KOU1D", "Put*", &changed);
  EXPECT_EQ(changed, 1);
  EXPECT_NE(mended.find("| " + note + " | " + last_stored + "\n"), std::string::npos) << mended;
  const AccuracyReferences again = read_references(mended, &errors);
  EXPECT_TRUE(errors.empty()) << joined(errors);
  EXPECT_TRUE(stale_stored_values(again, states).empty());

  // Without the method's own file the record's definition is not found.
  fs::remove_all(root / "mod/KOU1D/KOU1D_STD");
  SourceIndex broken(root.string(), graph);
  std::string w;
  EXPECT_EQ(pricing_state(broken, p, &w), "?");
  fs::remove_all(root);
  EXPECT_EQ(reprice_command({"HES1D", "PutEuro", "AP_Alos_Heston"}),
            "quorvel-accuracy --model 'HES1D' --option 'PutEuro' --method 'AP_Alos_Heston'");
}
