// The 4/2 model's Monte Carlo: with b = 0 and a = 1 it is Heston's model
// (checked against Heston's formula); with both terms the discounted spot is
// a martingale; the refusals of the inputs the scheme cannot take.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HES4over2/HES4over2_STD/hes4over2_std.h"
#include "opt/STD/STD.h"

namespace {

NumFunc_1 payoff(bool call, double K) {
  NumFunc_1 f{};
  f.Compute = call ? Call : Put;
  f.Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
  return f;
}

Hes4over2Inputs model(double a, double b) {
  // t0, S0, q, r, a, b, V0, kappa, theta, sigma, rho (sigma^2 < 2 kappa theta)
  return Hes4over2Inputs{0.0, 100.0, 0.01, 0.05, a, b, 0.04, 2.0, 0.04, 0.3, -0.5};
}

TEST(Hes4over2Mc, WithoutInverseTermMatchesHeston) {
  const Hes4over2Inputs m = model(1.0, 0.0);
  const double T = 1.0;
  for (bool call : {true, false})
    for (double K : {90.0, 110.0}) {
      NumFunc_1 f = payoff(call, K);
      Hes4over2McOut out;
      ASSERT_EQ(MCAlfonsi4over2(&f, 20000, 20, 0, m, T, 0.95, &out), 0);
      double ref = NAN, delta = NAN;
      (call ? CFCallHeston : CFPutHeston)({.S = m.S0,
                                           .K = K,
                                           .T = T,
                                           .r = m.r,
                                           .divid = m.q,
                                           .v = m.V0,
                                           .kappa = m.kappa,
                                           .theta = m.theta,
                                           .sigma = m.sigma,
                                           .rho = m.rho},
                                          &ref, &delta);
      EXPECT_NEAR(out.price, ref, 3.5 * out.error_price) << call << " " << K;
      EXPECT_NEAR(out.delta, delta, 3.5 * out.error_delta) << call << " " << K;
      EXPECT_EQ(out.delta < 0, !call);
      EXPECT_NEAR(out.sup_price - out.inf_price, 2 * 1.959964 * out.error_price, 1e-6);
      EXPECT_NEAR(out.sup_delta - out.delta, 1.959964 * out.error_delta, 1e-6);
    }
}

// A call of strike 0 is worth the discounted forward: the drift written in
// the variance's increments must compensate both volatility terms.
TEST(Hes4over2Mc, DiscountedSpotIsMartingale) {
  struct Case {
    double a, b;
  };
  for (const Case c : {Case{0.5, 0.005}, Case{1.0, 0.0}, Case{0.0, 0.02}}) {
    // A variance well away from 0 (2 kappa theta / sigma^2 = 4) and a small
    // 1/sqrt(V) term: the trapezoidal 1/V integral of a step leaves a bias
    // that grows with b (about -0.4% of the forward with a = 0, b = 0.1 and
    // 20 steps).
    Hes4over2Inputs m = model(c.a, c.b);
    m.sigma = 0.2;
    NumFunc_1 f = payoff(true, 0.0);
    Hes4over2McOut out;
    ASSERT_EQ(MCAlfonsi4over2(&f, 10000, 20, 0, m, 1.0, 0.95, &out), 0);
    EXPECT_NEAR(out.price, m.S0 * std::exp(-m.q), 3.5 * out.error_price) << c.a << " " << c.b;
  }
}

// The martingale property where the variance comes near 0 (the model's
// defaults: 2 kappa theta / sigma^2 = 1.8) and where the 1/sqrt(V) term
// dominates, on coarse steps: each log-spot step is divided by its own
// conditional mean under the variance scheme, so no bias is left at any
// step size.
TEST(Hes4over2Mc, DiscountedSpotIsMartingaleNearZeroVarianceAndOnCoarseSteps) {
  struct Case {
    double a, b, V0, sigma;
    int steps;
  };
  const Case cases[] = {{0.5, 0.005, 0.01, 0.3, 50},
                        {0.5, 0.005, 0.01, 0.3, 10},
                        {0.0, 0.1, 0.04, 0.2, 20},
                        {0.5, 0.05, 0.01, 0.3, 20}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.steps);
    Hes4over2Inputs m = model(c.a, c.b);
    m.V0 = c.V0;
    m.sigma = c.sigma;
    m.r = std::log(1.1);
    m.q = 0.0;
    NumFunc_1 f = payoff(true, 0.0);
    Hes4over2McOut out;
    ASSERT_EQ(MCAlfonsi4over2(&f, 20000, c.steps, 0, m, 1.0, 0.95, &out), 0);
    EXPECT_NEAR(out.price, m.S0, 3.0 * out.error_price);
  }
}

// The price against a fine-step simulation of the model's equations written
// here (Euler steps of the log-spot, full truncation of the variance, 200
// steps, its own generator), with both terms of the volatility.
TEST(Hes4over2Mc, PriceMatchesAFineStepSimulationOfTheEquations) {
  Hes4over2Inputs m = model(0.5, 0.05);
  m.sigma = 0.25;
  const double T = 1.0, K = 100.0;
  NumFunc_1 f = payoff(true, K);
  Hes4over2McOut out;
  ASSERT_EQ(MCAlfonsi4over2(&f, 15000, 25, 0, m, T, 0.95, &out), 0);

  std::mt19937_64 rng(20261225);
  std::normal_distribution<double> normal;
  const int steps = 200;
  const long paths = 15000;
  const double dt = T / steps, sdt = std::sqrt(dt), rc = std::sqrt(1.0 - m.rho * m.rho);
  double s1 = 0.0, s2 = 0.0;
  for (long p = 0; p < paths; p++) {
    double x = std::log(m.S0), V = m.V0;
    for (int k = 0; k < steps; k++) {
      const double v = std::fmax(V, 1e-12);
      const double vol = m.a * std::sqrt(v) + m.b / std::sqrt(v);
      const double zB = normal(rng), zW = m.rho * zB + rc * normal(rng);
      x += (m.r - m.q - 0.5 * vol * vol) * dt + vol * sdt * zW;
      V += m.kappa * (m.theta - std::fmax(V, 0.0)) * dt +
           m.sigma * std::sqrt(std::fmax(V, 0.0)) * sdt * zB;
    }
    const double pay = std::exp(-m.r * T) * std::fmax(std::exp(x) - K, 0.0);
    s1 += pay;
    s2 += pay * pay;
  }
  const double mean = s1 / paths;
  const double se = std::sqrt((s2 / paths - mean * mean) / (paths - 1.0));
  EXPECT_NEAR(out.price, mean, 3.0 * std::hypot(se, out.error_price)) << mean << " +- " << se;
}

TEST(Hes4over2Mc, RefusesWhatTheSchemeCannotTake) {
  NumFunc_1 f = payoff(true, 100.0);
  struct Case {
    const char *what;
    Hes4over2Inputs m;
    long N;
    int status;
  };
  Hes4over2Inputs feller = model(0.5, 0.005);
  feller.sigma = 0.4;  // sigma^2 = 2 kappa theta = 0.16: accepted
  Hes4over2Inputs above = feller;
  above.sigma = 0.401;
  Hes4over2Inputs no_vol = model(0.0, 0.0);
  Hes4over2Inputs zero_v0 = model(0.5, 0.005);
  zero_v0.V0 = 0.0;
  Hes4over2Inputs zero_v0_b0 = model(0.5, 0.0);
  zero_v0_b0.V0 = 0.0;
  const Case cases[] = {{"Feller boundary", feller, 200, 0},
                        {"sigma^2 > 2 kappa theta", above, 200, UNTREATED_CASE},
                        {"a = b = 0", no_vol, 200, UNTREATED_CASE},
                        {"V0 = 0 with b", zero_v0, 200, UNTREATED_CASE},
                        {"V0 = 0 without b", zero_v0_b0, 200, 0},
                        {"one path", model(0.5, 0.005), 1, UNTREATED_CASE}};
  for (const Case &c : cases) {
    Hes4over2McOut out;
    out.price = -7.0;
    EXPECT_EQ(MCAlfonsi4over2(&f, c.N, 10, 0, c.m, 1.0, 0.95, &out), c.status) << c.what;
    if (c.status != 0) {
      EXPECT_EQ(out.price, -7.0) << c.what;
    } else {
      EXPECT_TRUE(std::isfinite(out.price) && out.price > 0) << c.what;
    }
  }
}

}  // namespace
