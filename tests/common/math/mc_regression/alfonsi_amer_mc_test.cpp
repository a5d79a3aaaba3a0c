// The settings check of the regression Monte Carlo for American options:
// the least-squares fit of the continuation needs more paths than basis
// functions, or its exercise policy is arbitrary.
#include <gtest/gtest.h>

#include <string>

#include "common/error_msg.h"
#include "common/math/mc_regression/alfonsi_amer_mc.h"

namespace {

TEST(AlfonsiAmSettings, RegressionNeedsMorePathsThanBasisFunctions) {
  InitErrorMsg();
  const struct {
    long paths;
    int dims;
    bool with_basis;
    int status;
  } cases[] = {{5, 10, true, COMPUTATION_FAILED},
               {10, 10, true, COMPUTATION_FAILED},
               {11, 10, true, 0},
               {5, 10, false, 0},
               {20000, 10, true, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.paths << " " << c.dims << " " << c.with_basis);
    AlfonsiAmSettings s;
    s.paths = c.paths;
    s.dates = 10;
    s.dims = c.dims;
    testing::internal::CaptureStdout();
    EXPECT_EQ(alfonsi_am_check_settings(s, c.with_basis), c.status);
    const std::string said = testing::internal::GetCapturedStdout();
    if (c.status != 0)
      EXPECT_NE(said.find("must exceed the number of basis functions"), std::string::npos);
  }
}

}  // namespace
