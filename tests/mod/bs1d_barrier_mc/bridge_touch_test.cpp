// The first touch of a limit by a Brownian bridge, drawn by the Parisian
// methods, against its law computed another way: the bridge touches the
// limit by the fraction u of its step when its value at u lies beyond the
// limit, or else with the crossing probability of the piece before u.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "mod/BS1D/bs1d_barrier_mc.h"

namespace {

// P(touch by u | touch) for a bridge from distance a > 0 to the signed end
// e (negative: beyond the limit) with variance v over the step, by the
// trapezoid rule over the law of the bridge at u.
double touch_cdf(double a, double e, double v, double u) {
  const double mean = a + (e - a) * u, sd = std::sqrt(v * u * (1 - u));
  const int n = 4000;
  const double lo = mean - 10 * sd, h = 20 * sd / n;
  double sum = 0;
  for (int i = 0; i <= n; i++) {
    const double x = lo + i * h, z = (x - mean) / sd;
    const double touched = x <= 0 ? 1 : std::exp(-2 * a * x / (v * u));
    sum += (i == 0 || i == n ? 0.5 : 1) * touched * std::exp(-z * z / 2);
  }
  const double by_u = sum * h / (sd * std::sqrt(2 * M_PI));
  return by_u / (e <= 0 ? 1 : std::exp(-2 * a * e / v));
}

TEST(BridgeTouch, FirstTouchFractionFollowsTheBridgeLaw) {
  const double v = 0.2 * 0.2 / 125;  // one step of the default Parisian grid
  const struct {
    const char *what;
    double a, e;
  } cases[] = {
      {"crossing within the step", 0.02, -0.01},
      {"crossing, starting near the limit", 0.002, -0.03},
      {"coming back to the same side", 0.01, 0.015},
      {"ending on the limit", 0.02, 0},
  };
  std::mt19937_64 gen(20240611);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> uniform;
  const int n = 40000;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> f(n);
    for (double &x : f) {
      x = bs1d_bridge_touch_fraction(c.a, std::fabs(c.e), v, normal(gen), uniform(gen));
      ASSERT_GE(x, 0);
      ASSERT_LE(x, 1);
    }
    for (double u : {0.05, 0.2, 0.5, 0.8, 0.95}) {
      double below = 0;
      for (double x : f) below += x <= u;
      const double F = touch_cdf(c.a, c.e, v, u), p = below / n;
      EXPECT_NEAR(p, F, 4 * std::sqrt(F * (1 - F) / n) + 1e-3) << "u = " << u;
    }
  }
  // On the limit at the start: touched at once.
  EXPECT_EQ(bs1d_bridge_touch_fraction(0, 0.01, v, 0.3, 0.5), 0);
}

}  // namespace
