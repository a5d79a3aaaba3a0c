// The least count of cosine terms whose highest frequency reaches a given
// decay of the characteristic function.
#include <gtest/gtest.h>

#include <cmath>

#include "common/math/fourier/cosine_call_put.h"

namespace {

TEST(CosineLeastCount, ReachesTheDecayOfANormalLawAndStopsAtTheMost) {
  // |phi(u)| = exp(-s^2 u^2 / 2) falls to `decay` at u = sqrt(2 ln(1/decay)) / s;
  // the count is the least N with N pi / width beyond it (by ones up to 64,
  // then by an eighth).
  struct Case {
    double s, width, decay;
  };
  for (const Case c : {Case{0.2, 4.0, 0.15}, Case{0.05, 2.0, 0.3}, Case{0.4, 10.0, 0.01}}) {
    const auto modulus = [&](double u) { return std::exp(-0.5 * c.s * c.s * u * u); };
    const long long N = cosine_least_count(-c.width / 2, c.width / 2, modulus, c.decay, 1000000);
    const double reach = std::sqrt(2.0 * std::log(1.0 / c.decay)) / c.s;
    EXPECT_LE(modulus(N * M_PI / c.width), c.decay) << c.s;
    if (N <= 64) EXPECT_GT(modulus((N - 1) * M_PI / c.width), c.decay) << c.s << " " << N;
    EXPECT_NEAR(N * M_PI / c.width, reach, N <= 64 ? M_PI / c.width : 0.13 * reach) << c.s;
  }
  // A transform that never decays (no spread): the most.
  EXPECT_EQ(cosine_least_count(-1.0, 1.0, [](double) { return 1.0; }, 0.15, 500), 500);
  EXPECT_EQ(cosine_least_count(1.0, 1.0, [](double) { return 0.0; }, 0.15, 500), 500);
}

}  // namespace
