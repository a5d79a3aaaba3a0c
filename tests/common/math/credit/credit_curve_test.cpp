// Dated points, the pair reader and the piecewise-constant short rate.
#include "common/math/credit/credit_curve.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/common/math/credit/credit_test_util.h"

// Both point types share one rule: the date may be zero but not negative, and the value must be
// strictly positive. Each pair breaks a single part of it.
TEST(CreditPoints, RejectNegativeDatesNonPositiveValuesAndNaN) {
  EXPECT_NO_THROW(DateRate(0.0, 1e-12));
  EXPECT_NO_THROW(DateCreal(3.0, 0.5));
  const double nan = std::nan("");
  // NaN fails every ordered comparison, so a check written only as date < 0 or value <= 0 would
  // let it pass; the last two pairs guard against that.
  for (auto [d, v] : {std::pair{-0.1, 1.0}, {1.0, 0.0}, {1.0, -2.0}, {nan, 1.0}, {1.0, nan}}) {
    EXPECT_EQ(logic_error_text([&] { DateRate p(d, v); }),
              "DateRate Constructor: Incorrect input data!");
    EXPECT_EQ(logic_error_text([&] { DateCreal p(d, v); }),
              "DateCreal Constructor: Incorrect input data!");
  }
}

TEST(CreditPoints, FatalErrPrefixesItsMessage) {
  EXPECT_EQ(logic_error_text([] { Fatal_err("abc"); }), "*** Error: abc");
}

// Three points give two rates, each stored under the end date of its interval: -ln(0.95/1) =
// 0.0512933 up to 1, then -ln(0.90/0.95) = 0.0540672 up to 2.
TEST(PConstShortRate, ForwardRatesAndDiscountFactorsOfAThreePointCurve) {
  PConstShortRate c({0, 1, 2}, {1, 0.95, 0.90});
  ASSERT_EQ(c.count, 3);
  ASSERT_EQ(c.fwdPoints.size(), 2u);
  EXPECT_DOUBLE_EQ(c.fwdPoints[0].date, 1.0);
  EXPECT_NEAR(c.fwdPoints[0].value, 0.0512933, 5e-8);
  EXPECT_DOUBLE_EQ(c.fwdPoints[1].date, 2.0);
  EXPECT_NEAR(c.fwdPoints[1].value, 0.0540672, 5e-8);
  // Between dates the price decays at the rate of its interval, so at 1.5 it is 0.95 * exp(-0.5 *
  // 0.0540672) = 0.924662; linear interpolation would give 0.925.
  const double zc[][2] = {{0.5, 0.974679}, {1, 0.95}, {1.5, 0.924662}, {2, 0.9}};
  for (auto &p : zc) EXPECT_NEAR(c.ComputeZC(p[0]), p[1], 5e-7) << p[0];
  EXPECT_NEAR(c.f0_t(0.5), 0.0512933, 5e-8);
  // A date on a boundary belongs to the interval that ends there, so 1.0 still returns the first
  // rate.
  EXPECT_NEAR(c.f0_t(1.0), 0.0512933, 5e-8);
  EXPECT_NEAR(c.f0_t(1.5), 0.0540672, 5e-8);
  EXPECT_NEAR(c.f0_t(2.0), 0.0540672, 5e-8);
  // Past the last date the last rate holds.
  EXPECT_NEAR(c.ComputeZC(3.0), 0.9 * std::exp(-0.0540672), 1e-7);
}

// The rate of the first interval is fitted from date 0 with price 1, and the
// discount factor integrates it from 0: every price after the first point is
// reproduced, also when the curve does not start at 0.
TEST(PConstShortRate, CurveNotStartingAtZeroIsReproducedAtItsDates) {
  PConstShortRate c({0.5, 1, 3}, {0.98, 0.96, 0.90});
  EXPECT_NEAR(c.fwdPoints[0].value, -std::log(0.96), 1e-15);
  EXPECT_NEAR(c.ComputeZC(1.0), 0.96, 1e-14);
  EXPECT_NEAR(c.ComputeZC(3.0), 0.90, 1e-14);
  // ComputeShortRate returns the integral of the rate from 0, not the rate: 0.75 * 0.040822 =
  // 0.030617.
  EXPECT_NEAR(c.ComputeShortRate(0.75), 0.75 * -std::log(0.96), 1e-15);
}

TEST(PConstShortRate, ArrayErrors) {
  EXPECT_EQ(logic_error_text([] { PConstShortRate c({0}, {1}); }), "*** Error: Insufficient data!");
  EXPECT_EQ(logic_error_text([] { PConstShortRate c(std::vector<double>{}, {}); }),
            "*** Error: Insufficient data!");
  // The expected text ends in a backslash and the letter n, not in a line break.
  EXPECT_EQ(logic_error_text([] {
              PConstShortRate c({0, 1, 2}, {1, 0.9, 0.8, 0.7});
            }),
            "*** Error: CIRppSR: zcMat and zcRates arrays have not the same dimension.\\n");
  // Dates must increase strictly; the repeated 1 would leave an interval of length zero to divide
  // by.
  EXPECT_EQ(logic_error_text([] {
              PConstShortRate c({0, 1, 1}, {1, 0.9, 0.8});
            }),
            "*** Error: CDS_NoCorr_MarketData: input curve is corrupted!\\n");
  // A price that does not fall, or a second price of 1.
  EXPECT_EQ(logic_error_text([] {
              // The rise from 0.9 to 0.95 makes the forward rate negative, so the refusal comes
              // from the point type and carries its message.
              PConstShortRate c({0, 1, 2}, {1, 0.9, 0.95});
            }),
            "DateCreal Constructor: Incorrect input data!");
  EXPECT_EQ(logic_error_text([] {
              // Equal prices give a rate of exactly 0, which the strict positivity rule also
              // refuses.
              PConstShortRate c({0, 1}, {1, 1});
            }),
            "DateCreal Constructor: Incorrect input data!");
}

TEST(PConstShortRate, FileReading) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  // A trailing line break and blanks after the last pair are accepted.
  const std::string good = dir.write("zc.txt", "0 1\n1 0.95\n2 0.90\n  \n");
  PConstShortRate c(good);
  EXPECT_EQ(c.fileName, good);
  EXPECT_EQ(c.count, 3);
  EXPECT_NEAR(c.ComputeZC(1.5), 0.924662, 5e-7);

  EXPECT_EQ(logic_error_text([] { PConstShortRate c(std::string("data/zc.txt")); }),
            "*** Error: I Error: no file named data/zc.txt");
  const std::string empty = dir.write("empty.txt", "");
  EXPECT_EQ(logic_error_text([&] { PConstShortRate c(empty); }),
            "*** Error: I Error: no data in input file named " + empty);
  const std::string unsorted = dir.write("unsorted.txt", "0 1\n1 0.95\n1 0.90\n");
  // The prefix appears twice because Fatal_err adds its own to a message that already starts with
  // one.
  EXPECT_EQ(logic_error_text([&] { PConstShortRate c(unsorted); }),
            "*** Error: *** Error: Market zero-coupon curve is corrupted!");
  // Valid pairs come first in both contents, so a reader that simply stopped at the half pair or
  // at the word would wrongly accept a two-point curve.
  for (const char *tail : {"0 1\n1 0.95\n2\n", "0 1\n1 0.95\nabc 0.9\n"}) {
    const std::string bad = dir.write("bad.txt", tail);
    EXPECT_EQ(logic_error_text([&] { PConstShortRate c(bad); }),
              "*** Error: *** Error: Market zero-coupon curve is corrupted!")
        << tail;
  }
  // One well-formed pair passes the reader and fails later, on the same count check as the arrays.
  const std::string single = dir.write("single.txt", "1 0.95\n");
  EXPECT_EQ(logic_error_text([&] { PConstShortRate c(single); }), "*** Error: Insufficient data!");
}
