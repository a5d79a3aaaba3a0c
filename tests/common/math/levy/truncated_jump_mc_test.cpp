// Lookbacks of the truncated-jump Monte Carlo kit without jumps: the path is
// a geometric Brownian motion observed on a grid, and the continuity
// correction of the grid's extremum brings every kind, fixed strike
// included, to the continuously monitored closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/error_msg.h"
#include "common/math/levy/truncated_jump_mc.h"

namespace {

double N(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Floating-strike lookback call S_T - min S on a geometric Brownian motion
// started at its minimum (no dividend).
double floating_call(double S, double r, double s, double T) {
  const double a1 = (r + s * s / 2) * T / (s * std::sqrt(T)), a2 = a1 - s * std::sqrt(T);
  return S * N(a1) - S * std::exp(-r * T) * N(a2) +
         S * std::exp(-r * T) * (s * s / (2 * r)) *
             (N(-a1 + 2 * r * std::sqrt(T) / s) - std::exp(r * T) * N(-a1));
}

TEST(LevyLookbackMc, GridExtremumCorrectedToContinuousMonitoring) {
  const double S = 100, r = 0.05, s = 0.3, T = 1;
  const TruncatedLevyLaw law{0.0, 0.0, s, r - s * s / 2, nullptr};
  LevyPadMcInputs in{};
  in.S0 = S;
  in.T = T;
  in.r = r;
  in.q = 0;
  in.generator = 6;
  in.paths = 20000;
  // At the money with the running minimum at the spot, the fixed put is
  // K e^(-rT) - E[e^(-rT) min S] = K e^(-rT) - S + the floating call.
  const double call = floating_call(S, r, s, T);
  const double put = S * std::exp(-r * T) - S + call;
  struct Case {
    int kind;
    double K, E, expected;
  } cases[] = {{LEVY_LOOKBACK_FIXED_PUT, S, S, put}, {LEVY_LOOKBACK_FLOATING_CALL, 0, S, call}};
  for (const Case &c : cases) {
    LevyPadMcResult out{};
    ASSERT_EQ(levy_lookback_mc(law, in, c.kind, c.K, c.E, 25, &out), 0) << c.kind;
    // Uncorrected, 25 dates leave the put some 2.5 below its continuous
    // value, about 25 standard errors.
    EXPECT_NEAR(out.price, c.expected, 3 * out.price_error / 1.96 + 0.005 * c.expected) << c.kind;
  }
}

// Paths whose jumps (lambda T a path) or steps would take past the Monte
// Carlo budget are refused before any draw, whatever the payoff: a
// maturity of a million years at 20 jumps a year, or 10^9 steps.
TEST(LevyPadMc, WorkPastTheBudgetIsRefusedBeforeDrawing) {
  const TruncatedLevyLaw law{10.0, 10.0, 0.2, 0.0, nullptr};
  LevyPadMcInputs in{};
  in.S0 = 100;
  in.r = 0.05;
  in.generator = 6;
  in.paths = 100000;
  struct Case {
    double T;
    long steps;
  };
  for (const Case &c : {Case{1e6, 25}, Case{1.0, 1000000000}}) {
    in.T = c.T;
    LevyPadMcResult out{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(levy_lookback_mc(law, in, LEVY_LOOKBACK_FIXED_PUT, 100, 100, c.steps, &out),
              COMPUTATION_FAILED);
    if (c.steps < 100) {
      EXPECT_EQ(levy_fixed_asian_mc(law, in, true, 100, &out), COMPUTATION_FAILED);
      EXPECT_EQ(levy_floating_asian_direct_mc(law, in, true, &out), COMPUTATION_FAILED);
    }
    EXPECT_NE(testing::internal::GetCapturedStdout().find("would take over a minute"),
              std::string::npos);
  }
}

}  // namespace
