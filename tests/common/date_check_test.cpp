// The one check of the current date against the maturity: each rule refuses
// exactly the dates its records refused before they shared it (at the
// maturity, after it, and a date that is not a number), with one message
// and the return value 1.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/date_check.h"
#include "common/error_msg.h"

namespace {

TEST(DateCheck, EachRuleRefusesItsDates) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    DateRule rule;
    double now, maturity;
    int refused;
  };
  const Case cases[] = {
      // now < maturity: taken by every rule.
      {DATE_BEFORE_MATURITY, 0.5, 1.0, 0},
      {DATE_NOT_AT_MATURITY, 0.5, 1.0, 0},
      {DATE_NOT_AFTER_MATURITY, 0.5, 1.0, 0},
      {DATE_AT_MOST_MATURITY, 0.5, 1.0, 0},
      // now after maturity: refused by every rule.
      {DATE_BEFORE_MATURITY, 2.0, 1.0, 1},
      {DATE_NOT_AT_MATURITY, 2.0, 1.0, 1},
      {DATE_NOT_AFTER_MATURITY, 2.0, 1.0, 1},
      {DATE_AT_MOST_MATURITY, 2.0, 1.0, 1},
      // now at the maturity: the rules differ.
      {DATE_BEFORE_MATURITY, 1.0, 1.0, 1},
      {DATE_NOT_AT_MATURITY, 1.0, 1.0, 1},
      {DATE_NOT_AFTER_MATURITY, 1.0, 1.0, 0},
      {DATE_AT_MOST_MATURITY, 1.0, 1.0, 0},
      // a NaN on either side: refused where the comparison must hold.
      {DATE_BEFORE_MATURITY, nan, 1.0, 1},
      {DATE_BEFORE_MATURITY, 0.0, nan, 1},
      {DATE_NOT_AT_MATURITY, nan, 1.0, 0},
      {DATE_NOT_AFTER_MATURITY, 0.0, nan, 0},
      {DATE_AT_MOST_MATURITY, nan, 1.0, 1},
      {DATE_AT_MOST_MATURITY, 0.0, nan, 1},
      // an infinite time to maturity, as the records with a time to maturity
      // check it (0 against T, then T against infinity).
      {DATE_BEFORE_MATURITY, HUGE_VAL, HUGE_VAL, 1},
  };
  for (const Case &c : cases) {
    testing::internal::CaptureStdout();
    const int got = date_past_maturity(c.now, c.maturity, c.rule, 0);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(got, c.refused) << c.rule << " " << c.now << " " << c.maturity;
    EXPECT_EQ(said, c.refused ? "Current date greater than maturity!\n" : "")
        << c.rule << " " << c.now << " " << c.maturity;
  }
}

// The default destination (results file and screen) writes the screen; a
// destination that writes nowhere still refuses.
TEST(DateCheck, DestinationIsTheCallersStream) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(date_past_maturity(1.0, 1.0), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Current date greater than maturity!\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(date_past_maturity(1.0, 1.0, DATE_BEFORE_MATURITY, 7), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
