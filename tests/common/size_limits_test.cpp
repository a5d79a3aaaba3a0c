// The work budgets of the size limits: which count of a product too large
// is refused, and the range the refusal states.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/lattice/hybrid_tree_mc.h"
#include "common/size_limits.h"

namespace {

struct Refusal {
  int status;
  std::string text;
};

template <class F>
Refusal refusal(F check) {
  testing::internal::CaptureStdout();
  const int status = check();
  return {status, testing::internal::GetCapturedStdout()};
}

// Paths x steps x work a step within the budget pass; past it, the count
// that makes the product too large is refused with the range that the other
// one leaves (work 4 a step: at most 15811 steps a path).
TEST(SizeLimits, MonteCarloWorkRefusesTheCountOutOfRange) {
  struct Case {
    long long paths, steps;
    int status;
    const char *text;  // "" when taken
  };
  const Case cases[] = {
      {75000, 100, 0, ""},
      {2, 1, 0, ""},
      {2500000, 100, 0, ""},
      {2500001, 100, COMPUTATION_FAILED,
       "M: \"Paths\" is 2500001; it takes from 2 to 2500000 (with 100 steps"},
      {2147483647, 100, COMPUTATION_FAILED, "M: \"Paths\" is 2147483647; it takes from 2 to 2500000"},
      {75000, 2147483647, COMPUTATION_FAILED,
       "M: \"Steps\" is 2147483647; it takes from 1 to 3333 (with 75000 paths"},
      {1, 100, COMPUTATION_FAILED, "M: \"Paths\" is 1; it takes from 2 to 2500000"},
      {0, 100, COMPUTATION_FAILED, "M: \"Paths\" is 0; it takes from 2"},
      {-1, 100, COMPUTATION_FAILED, "M: \"Paths\" is -1; it takes from 2"},
      {75000, 0, COMPUTATION_FAILED, "M: \"Steps\" is 0; it takes from 1 to 3333 (with 75000 paths"},
      {75000, -1, COMPUTATION_FAILED, "M: \"Steps\" is -1; it takes from 1 to 3333"},
      // Both moderate, the product too large: the paths go.
      {10000000, 1000, COMPUTATION_FAILED, "M: \"Paths\" is 10000000; it takes from 2 to 250000"},
  };
  for (const Case &c : cases) {
    const Refusal r = refusal(
        [&] { return quorvel_mc_work_check("M", "Paths", c.paths, 2, "Steps", c.steps, 4.0); });
    EXPECT_EQ(r.status, c.status) << c.paths << " " << c.steps;
    if (c.status == 0)
      EXPECT_EQ(r.text, "") << c.paths << " " << c.steps;
    else
      EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
  }
}

TEST(SizeLimits, PathAndGridStepRanges) {
  EXPECT_EQ(quorvel_mc_paths_check("M", "N", 1000, 1e6), 0);
  EXPECT_EQ(quorvel_mc_paths_check("M", "N", 1001, 1e6, 2), COMPUTATION_FAILED);
  EXPECT_EQ(quorvel_mc_paths_check("M", "N", 1, 1e6, 2), COMPUTATION_FAILED);
  EXPECT_EQ(quorvel_mc_most_steps(1.0), 31622);
  EXPECT_EQ(quorvel_grid_steps_check("FD", "T", 249750, 1, 1001, 4.0), 0);
  const Refusal r = refusal([] { return quorvel_grid_steps_check("FD", "T", 249751, 1, 1001, 4.0); });
  EXPECT_EQ(r.status, COMPUTATION_FAILED);
  EXPECT_NE(r.text.find("FD: \"T\" is 249751; it takes from 1 to 249750 (with 1001 nodes"),
            std::string::npos)
      << r.text;
  // A grid whose single step is over the budget: no step count resolves it.
  const Refusal none = refusal([] { return quorvel_grid_steps_check("FD", "T", 1, 1, 2e9); });
  EXPECT_EQ(none.status, COMPUTATION_FAILED);
  EXPECT_NE(none.text.find("no \"T\" resolves these inputs"), std::string::npos) << none.text;
}

}  // namespace

// A confidence level is refused alike wherever it is read: by the method's
// parameter check, by the Monte Carlo sample check and by the hybrid
// tree-Monte Carlo kit, with the same line naming the method and the value.
TEST(SizeLimits, ConfidenceLevelRefusedAlikeByEveryCheck) {
  const double levels[] = {0.95, 0.5, 0.0, 1.0, -0.2, 1.5, std::nan("")};
  for (const double level : levels) {
    const bool taken = level > 0.0 && level < 1.0;
    const Refusal own = refusal([&] { return quorvel_confidence_level_check("M", level); });
    const Refusal mc = refusal([&] { return quorvel_mc_sample_check("M", 100, level); });
    const Refusal tree = refusal([&] { return hybrid_tree_mc_check("M", 100, level); });
    SCOPED_TRACE(level);
    EXPECT_EQ(own.status, taken ? 0 : COMPUTATION_FAILED);
    if (taken) {
      EXPECT_EQ(own.text, "");
    } else {
      EXPECT_EQ(own.text.rfind("M: \"Confidence Value\" is ", 0), 0u) << own.text;
      EXPECT_NE(own.text.find("it must lie strictly between 0 and 1\n"), std::string::npos);
    }
    EXPECT_EQ(mc.status, own.status);
    EXPECT_EQ(mc.text, own.text);
    EXPECT_EQ(tree.status, own.status);
    EXPECT_EQ(tree.text, own.text);
  }
}
