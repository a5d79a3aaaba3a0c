/*
 * Checks the scalar helpers at the edges of double arithmetic: signed zeros, infinities, NaN and
 * differences that fall right on a tolerance. Results that must be one particular double are
 * compared exactly. The message tests capture the output streams and depend on a process-wide
 * switch, which must be off at the start and is turned off again at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "kova/kova_object.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

TEST(KovaPowI, SpecialCasesAndBitOrder) {
  EXPECT_EQ(kova_pow_i(0.0, 0), 1.0);
  EXPECT_EQ(kova_pow_i(nan, 0), 1.0);
  const double z3 = kova_pow_i(0.0, 3);
  EXPECT_EQ(z3, 0.0);
  // -0.0 == 0.0 holds, so the comparison above cannot see the sign and signbit has to.
  EXPECT_FALSE(std::signbit(z3));
  EXPECT_FALSE(std::signbit(kova_pow_i(-0.0, 2)));
  EXPECT_EQ(kova_pow_i(2.0, -2), 0.25);
  EXPECT_EQ(kova_pow_i(0.0, -1), inf);
  EXPECT_EQ(kova_pow_i(3.0, 5), 243.0);
  EXPECT_EQ(kova_pow_i(-2.0, 3), -8.0);
  // Repeated multiplication may round differently from std::pow, so this allows a few units in the
  // last place.
  EXPECT_DOUBLE_EQ(kova_pow_i(1.1, 10), std::pow(1.1, 10));
}

TEST(KovaIsequal, SpecialValues) {
  EXPECT_EQ(kova_isequal(nan, nan, 0.0), 1);
  EXPECT_EQ(kova_isequal(nan, 1.0, 1e300), 0);
  EXPECT_EQ(kova_isequal(1.0, nan, 1e300), 0);
  // inf - inf is NaN, so equal infinities cannot be recognised from their difference.
  EXPECT_EQ(kova_isequal(inf, inf, 0.0), 1);
  EXPECT_EQ(kova_isequal(inf, -inf, 1e300), 0);
  EXPECT_EQ(kova_isequal(1.0, inf, 1e300), 0);
  EXPECT_EQ(kova_isequal_abs(-inf, -inf, 0.0), 1);
  EXPECT_EQ(kova_isequal_rel(inf, inf, 0.0), 1);
}

TEST(KovaIsequal, TolerancesUseTheReferenceScale) {
  // The scale is max(1, 0.6) = 1 here, giving a bound of 0.1. The relative form below has only 0.1
  // * 0.6 = 0.06.
  EXPECT_EQ(kova_isequal(0.5, 0.6, 0.1), 1);
  EXPECT_EQ(kova_isequal_rel(0.5, 0.6, 0.1), 0);
  EXPECT_EQ(kova_isequal_rel(0.0, 0.0, 0.0), 1);
  // The second argument sets the scale: a reference of 0 allows no difference at all, while
  // swapping the arguments allows 1e-300.
  EXPECT_EQ(kova_isequal_rel(1e-300, 0.0, 1.0), 0);
  EXPECT_EQ(kova_isequal_rel(0.0, 1e-300, 1.0), 1);
  EXPECT_EQ(kova_isequal(1000.0, 1001.0, 1e-3), 1);  // scale max(1, |y|) = 1001
  EXPECT_EQ(kova_isequal(1001.0, 1000.0, 1e-3), 1);
  EXPECT_EQ(kova_isequal(1002.0, 1000.0, 1e-3), 0);
  EXPECT_EQ(kova_isequal_abs(1.0, 1.5, 0.5), 1);
  EXPECT_EQ(kova_isequal_abs(1.0, 1.5, 0.49), 0);
}

TEST(KovaScalarTools, TruncationAndClassification) {
  EXPECT_EQ(kova_itrunc(-2.7), -2);
  EXPECT_EQ(kova_itrunc(2.7), 2);
  EXPECT_EQ(kova_ltrunc(-5e12 - 0.5), -5000000000000L);
  // Truncation keeps the sign, so the result is negative zero.
  const double t = kova_trunc(-0.5);
  EXPECT_EQ(t, 0.0);
  EXPECT_TRUE(std::signbit(t));
  EXPECT_EQ(kova_isinf(nan), 0);
  EXPECT_EQ(kova_isinf(-inf), -1);
  EXPECT_EQ(kova_isinf(inf), 1);
  EXPECT_EQ(kova_isfinite(inf), 0);
  EXPECT_EQ(kova_isfinite(1.0), 1);
  EXPECT_EQ(kova_isnan(kova_nan()), 1);
  EXPECT_EQ(kova_posinf(), inf);
  EXPECT_EQ(kova_neginf(), -inf);
  const double n = kova_nan();
  unsigned long long bits;
  // NaN fails every == test, so its bit pattern is compared instead.
  std::memcpy(&bits, &n, sizeof bits);
  EXPECT_EQ(bits, 0x7FF8000000000000ULL);
}

TEST(KovaMessages, SoftErrorPrintsOnlyWhenSwitchedOn) {
  EXPECT_EQ(kova_message_is_on(), 0);
  testing::internal::CaptureStderr();
  // The return code is 1 whether or not the message is printed.
  EXPECT_EQ(kova_error_soft("bad thing", "kova_test"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  kova_message_on();
  EXPECT_EQ(kova_message_is_on(), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(kova_error_soft("bad thing", "kova_test"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "bad thing in function kova_test \n");
  // This message goes to standard output, the soft error to standard error.
  testing::internal::CaptureStdout();
  EXPECT_EQ(kova_error_unknown_type("kova_vect_object_resize"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknown type in kova_vect_object_resize.\n");
  kova_message_off();
  testing::internal::CaptureStdout();
  kova_error_unknown_type("kova_vect_object_resize");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(KovaMessagesDeathTest, FatalErrorPrintsWithSwitchOff) {
  EXPECT_DEATH(kova_error_fatal("oops", "kova_test"), "oops in function kova_test \n");
}

}  // namespace
