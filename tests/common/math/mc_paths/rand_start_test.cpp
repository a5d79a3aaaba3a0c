// Starting a method's generator: a generator that cannot start leaves a line
// naming the method, the generator and the dimension.
#include <gtest/gtest.h>

#include <string>

#include "common/error_msg.h"
#include "common/math/mc_paths/rand_start.h"
#include "kova/kova_rand.h"
#include "kova/kova_rng.h"

namespace {

TEST(RandStart, RefusalNamesMethodGeneratorAndDimension) {
  struct Case {
    int gen, dim, status;
    const char *line;  // "" when started
  };
  const Case cases[] = {
      {KOVA_RNG_MERSENNE, 1, QUORVEL_OK, ""},
      {KOVA_RNG_KNUTH, 40, QUORVEL_OK, ""},
      {99, 1, COMPUTATION_FAILED, "M: the random generator 99 cannot be started for 1 coordinates"},
      {-1, 3, COMPUTATION_FAILED, "M: the random generator -1 cannot be started for 3 coordinates"},
  };
  for (const Case &c : cases) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = quorvel_rand_start("M", c.gen, c.dim, 10);
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    SCOPED_TRACE(c.gen);
    EXPECT_EQ(status, c.status);
    if (c.status == QUORVEL_OK)
      EXPECT_EQ(out, "");
    else
      EXPECT_NE(out.find(c.line), std::string::npos) << out;
  }
}

}  // namespace
