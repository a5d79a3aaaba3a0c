// The Black-Scholes value of a fixed-strike Asian option during its
// averaging period: the sure-exercise branch, exact put-call parity, the
// delta against a finite difference in the spot, and the call at the start
// of the period against an independent Monte Carlo of the average.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "common/error_msg.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

namespace {

class FixedAsianBlackScholes : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    for (Option *o : {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro}) {
      o->init = 0;
      o->Init(o, &BS1D_model);
    }
  }
  static NumFunc_2 *payoff(Option *o) { return o->OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2; }
  static NumFunc_2 *call(double K) {
    payoff(&PAD_AsianCallFixedEuro)->Par[PAD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
    return payoff(&PAD_AsianCallFixedEuro);
  }
  static NumFunc_2 *put(double K) {
    payoff(&PAD_AsianPutFixedEuro)->Par[PAD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
    return payoff(&PAD_AsianPutFixedEuro);
  }
  struct Value {
    double price, delta;
  };
  static Value value(NumFunc_2 *p, double s, double A, double t, double T, double r, double q,
                     double sigma) {
    Value v{-777, -777};
    EXPECT_EQ(Ap_FixedAsian_BlackScholes(p, &v.price, &v.delta, s, A, t, T, r, q, sigma), 0);
    return v;
  }
};

// K' = K - (t/T) A <= 0: the put is worthless, the call is the discounted
// mean of the remaining average minus K' (growth factor 1 when r = q).
TEST_F(FixedAsianBlackScholes, SureExerciseGivesTheForwardOfTheRemainingAverage) {
  struct Case {
    double K, s, A, t, T, r, q;
  } cases[] = {
      {50, 100, 120, 0.5, 1, 0.05, 0.02},  // K' = -10
      {60, 90, 120, 0.5, 1, 0.03, 0.03},   // r = q
      {0, 100, 0, 0, 2, 0.04, 0.01},       // t = 0, K' = 0
      {30, 100, 100, 0.75, 1.5, 0.0, 0.0},
  };
  for (const Case &c : cases) {
    const double w = c.t / c.T, Keff = c.K - w * c.A, l = c.s * (1 - w), tau = c.T - c.t;
    const double mu = (c.r - c.q) * tau, f = mu == 0 ? 1 : std::expm1(mu) / mu;
    const double D = std::exp(-c.r * tau);
    const Value cv = value(call(c.K), c.s, c.A, c.t, c.T, c.r, c.q, 0.3);
    EXPECT_NEAR(cv.price, D * (l * f - Keff), 1e-12 * c.s) << c.K << " " << c.t;
    EXPECT_NEAR(cv.delta, (1 - w) * f * D, 1e-14);
    const Value pv = value(put(c.K), c.s, c.A, c.t, c.T, c.r, c.q, 0.3);
    EXPECT_EQ(pv.price, 0.0);
    EXPECT_EQ(pv.delta, 0.0);
  }
}

// Call - put = D (l f - K') with delta difference D f, in every region of K'
// > 0, seasoned or not, with and without carry.
TEST_F(FixedAsianBlackScholes, PutCallParityAndDeltaMatchTheSpotDerivative) {
  struct Case {
    double K, s, A, t, T, r, q, sigma;
  } cases[] = {
      {100, 100, 0, 0, 1, 0.05, 0.0, 0.2},
      {90, 110, 95, 0.4, 1, 0.03, 0.03, 0.3},
      {120, 100, 105, 0.2, 2, 0.01, 0.04, 0.5},
      {100, 80, 100, 0.9, 1, 0.08, 0.0, 0.15},
  };
  for (const Case &c : cases) {
    const double w = c.t / c.T, Keff = c.K - w * c.A, l = c.s * (1 - w), tau = c.T - c.t;
    const double mu = (c.r - c.q) * tau, f = mu == 0 ? 1 : std::expm1(mu) / mu;
    const double D = std::exp(-c.r * tau);
    const Value cv = value(call(c.K), c.s, c.A, c.t, c.T, c.r, c.q, c.sigma);
    const Value pv = value(put(c.K), c.s, c.A, c.t, c.T, c.r, c.q, c.sigma);
    EXPECT_NEAR(cv.price - pv.price, D * (l * f - Keff), 1e-12 * c.s) << c.K << " " << c.t;
    EXPECT_NEAR(cv.delta - pv.delta, D * f, 1e-12);
    EXPECT_GT(cv.price, 0);
    EXPECT_GT(pv.price, 0);
    // The delta is with respect to l = (1 - w) s.
    const double e = 1e-4 * c.s;
    for (NumFunc_2 *p : {call(c.K), put(c.K)}) {
      const double up = value(p, c.s + e, c.A, c.t, c.T, c.r, c.q, c.sigma).price;
      const double down = value(p, c.s - e, c.A, c.t, c.T, c.r, c.q, c.sigma).price;
      const double d = value(p, c.s, c.A, c.t, c.T, c.r, c.q, c.sigma).delta;
      EXPECT_NEAR((up - down) / (2 * e), (1 - w) * d, 1e-6) << c.K << " " << c.t;
    }
  }
}

// At the start of the period the lognormal approximation is within its
// known accuracy of the arithmetic-average call by an exact-step Monte
// Carlo (trapezoidal average, 200 steps).
TEST_F(FixedAsianBlackScholes, CallAtTheStartAgreesWithMonteCarlo) {
  const double S = 100, K = 100, T = 1, r = 0.05, q = 0.01, sigma = 0.25;
  const int paths = 20000, steps = 200;
  std::mt19937_64 rng(7);
  std::normal_distribution<double> normal;
  const double h = T / steps, drift = (r - q - sigma * sigma / 2) * h, sd = sigma * std::sqrt(h);
  double sum = 0, sum2 = 0;
  for (int p = 0; p < paths; p++) {
    double x = S, integral = 0;
    for (int j = 0; j < steps; j++) {
      const double next = x * std::exp(drift + sd * normal(rng));
      integral += (x + next) / 2 * h;
      x = next;
    }
    const double payoff = std::exp(-r * T) * std::fmax(integral / T - K, 0.0);
    sum += payoff;
    sum2 += payoff * payoff;
  }
  const double mean = sum / paths, se = std::sqrt((sum2 / paths - mean * mean) / (paths - 1));
  const Value cv = value(call(K), S, 0, 0, T, r, q, sigma);
  // The approximation's own error here is a few hundredths.
  EXPECT_NEAR(cv.price, mean, 3 * se + 0.03) << mean << " +- " << se;
}

}  // namespace
