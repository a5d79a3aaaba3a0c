// Variance-chain Wiener-Hopf pricers. The chain is built as the Heston
// methods build it; with a tiny volatility of variance, no correlation and
// the long-run variance equal to the current one, the state carrying the
// current volatility must price as Black-Scholes with that volatility
// (barrier closed forms, the European call, a binomial American put).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/heston_chain.h"
#include "common/math/wiener_hopf/wh_chain.h"
#include "kova/kova_bs.h"
#include "kova/kova_matrix.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"

namespace {

struct Heston {
  double S0, r, q, V0, kappa, theta, sigma_v, rho, T;
};

// The chain of the volatility sqrt(V) on n states, with the per-state
// inputs of the pricers for the damping exponent omega.
struct ChainInputs {
  int n = 0, m = 0;  // state m - 1 carries sqrt(V0)
  std::vector<double> drift, killing, variance, jump_down, jump_up, Q;
};

ChainInputs build_chain(const Heston &H, int n, double A, double omega) {
  ChainInputs c;
  c.n = n;
  const double s0 = std::sqrt(H.V0), low = 0.125 * s0 / A;
  const double g = std::pow(6 * s0 * A / low, 1.0 / (n - 1));
  c.m = static_cast<int>(std::ceil(std::log(s0 / low) / std::log(g)));
  std::vector<double> s(n);
  for (int l = 0; l < n; ++l) s[l] = s0 * std::pow(g, l + 1 - c.m);
  const double a = H.sigma_v * H.sigma_v / 4, thp = H.theta - H.sigma_v * H.sigma_v / (4 * H.kappa);
  auto mu = [&](double x) { return H.kappa / 2 * (thp - x * x) / x; };
  c.Q.assign(n * n, 0.0);
  auto Q = [&](int i, int j) -> double & { return c.Q[i * n + j]; };
  for (int l = 1; l < n - 1; ++l) {
    const double hm = s[l] - s[l - 1], hp = s[l + 1] - s[l], u = mu(s[l]);
    if (thp > s[l] * s[l]) {
      Q(l, l - 1) = (a - u * hp) / ((hm + hp) * hm);
      if (Q(l, l - 1) >= 0) {
        Q(l, l + 1) = (a + u * hm) / ((hm + hp) * hp);
      } else {
        Q(l, l - 1) = a / ((hm + hp) * hm);
        Q(l, l + 1) = (u + a / (hm + hp)) / hp;
      }
    } else {
      Q(l, l + 1) = (a + u * hm) / ((hm + hp) * hp);
      if (Q(l, l + 1) >= 0) {
        Q(l, l - 1) = (a - u * hp) / ((hm + hp) * hm);
      } else {
        Q(l, l - 1) = (a / (hm + hp) - u) / hm;
        Q(l, l + 1) = a / ((hm + hp) * hp);
      }
    }
    Q(l, l) = -Q(l, l - 1) - Q(l, l + 1);
  }
  const double h0 = s[1] - s[0], hl = s[n - 1] - s[n - 2];
  Q(0, 1) = ((thp > s[0] * s[0] ? mu(s[0]) : 0.0) + a / h0) / h0;
  Q(0, 0) = -Q(0, 1);
  Q(n - 1, n - 2) = (a / hl + (thp <= s[n - 1] * s[n - 1] ? -mu(s[n - 1]) : 0.0)) / hl;
  Q(n - 1, n - 1) = -Q(n - 1, n - 2);
  for (int l = 0; l < n; ++l) {
    double b = H.r - H.q - thp * H.kappa * H.rho / H.sigma_v -
               (0.5 - H.kappa * H.rho / H.sigma_v) * s[l] * s[l];
    const double w = (1 - H.rho * H.rho) * s[l] * s[l];
    c.killing.push_back(H.r - omega * b - omega * omega * w / 2);
    c.drift.push_back(b + omega * w);
    c.variance.push_back(w);
    c.jump_up.push_back(l < n - 1 ? 2 * H.rho / H.sigma_v * s[l] * (s[l + 1] - s[l]) : 0.0);
    c.jump_down.push_back(l >= 1 ? 2 * H.rho / H.sigma_v * s[l] * (s[l] - s[l - 1]) : 0.0);
  }
  return c;
}

struct VectDeleter {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};
using Vect = std::unique_ptr<KovaVect, VectDeleter>;
struct MatDeleter {
  void operator()(KovaMat *m) const { kova_mat_free(&m); }
};
Vect vect(const std::vector<double> &x) {
  return Vect(kova_vect_create_from_ptr(static_cast<int>(x.size()), x.data()));
}

struct Priced {
  int status;
  std::vector<double> price, delta;
  int m;  // state of sqrt(V0), counted from 1
  WhChainLog log;
  std::string out;
};

// Barrier (american false) or American pricing of the chain; omega -1 for
// an up barrier or a call, 2 for a down barrier or a put.
Priced price_chain(const Heston &H, bool american, int up_or_call, int payoff, double K, double L,
                   double rebate, int n, long M, double h, double scale) {
  const double omega = up_or_call ? -1.0 : 2.0;
  ChainInputs c = build_chain(H, n, 1.0, omega);
  Vect drift = vect(c.drift), killing = vect(c.killing), variance = vect(c.variance),
       jd = vect(c.jump_down), ju = vect(c.jump_up);
  Vect price(kova_vect_create_from_scalar(n + 1, -1.0)),
      delta(kova_vect_create_from_scalar(n + 1, -1.0));
  std::unique_ptr<KovaMat, MatDeleter> G(kova_mat_create_from_ptr(n, n, c.Q.data()));
  Priced run;
  run.m = c.m;
  const WhVarianceChainInputs in{
      .states = n,
      .drift = drift.get(),
      .killing = killing.get(),
      .variance = variance.get(),
      .jump_down = jd.get(),
      .jump_up = ju.get(),
      .generator = G.get(),
      .payoff = payoff == 1   ? WhPayoff::Call
                : payoff == 2 ? WhPayoff::TouchDigital
                              : WhPayoff::Put,
      .side = !american && up_or_call ? WhBarrierSide::Up : WhBarrierSide::Down,
      .steps = M,
      .omega = omega,
      .spot = H.S0,
      .interest = H.r,
      .maturity = H.T,
      .h = h,
      .scale = scale,
      .strike = K,
      .barrier = L,
      .rebate = rebate};
  testing::internal::CaptureStdout();
  if (american)
    run.status = wh_hs_american(in, price.get(), delta.get(), &run.log);
  else
    run.status = wh_hs_barrier(in, price.get(), delta.get(), &run.log);
  run.out = testing::internal::GetCapturedStdout();
  run.price.assign(price->array, price->array + n);
  run.delta.assign(delta->array, delta->array + n);
  return run;
}

// Tiny volatility of variance, no correlation, long-run variance = V0.
const Heston kFlat{100.0, std::log(1.1), 0.0, 0.04, 2.0, 0.04, 1e-4, 0.0, 1.0};
const Heston kHeston{100.0, std::log(1.05), 0.0, 0.04, 2.0, 0.05, 0.4, -0.6, 1.0};

TEST(HestonChainBarrier, FlatChainConvergesToTheBlackScholesBarrier) {
  struct Case {
    Bs1dLimBarrierKind kind;
    int up, payoff;
    double L, R;
  };
  const Case cases[] = {
      {BS1D_LIM_CALL_DOWN_OUT, 0, 1, 90.0, 0.0},
      {BS1D_LIM_CALL_DOWN_OUT, 0, 1, 90.0, 5.0},
      {BS1D_LIM_CALL_UP_OUT, 1, 1, 120.0, 5.0},
      {BS1D_LIM_PUT_UP_OUT, 1, 0, 110.0, 0.0},
  };
  const double sigma0 = std::sqrt(kFlat.V0);
  for (const Case &c : cases) {
    const Priced run = price_chain(kFlat, false, c.up, c.payoff, 100.0, c.L, c.R, 4, 50, 0.005, 2);
    ASSERT_EQ(run.status, 0);
    double ref, ref_delta;
    bs1d_lim_reiner_rubinstein(c.kind, kFlat.S0, 100.0, c.L, c.R, kFlat.T, kFlat.r, kFlat.q, sigma0,
                               &ref, &ref_delta);
    EXPECT_NEAR(run.price[run.m - 1], ref, 3e-3) << c.L << " " << c.R;
    EXPECT_NEAR(run.delta[run.m - 1], ref_delta, 1.5e-2) << c.L << " " << c.R;
  }
}

TEST(HestonChainBarrier, DefaultGridAndLevels) {
  // "Scale of logprice range" 2, step 0.01, 400 time steps (three states
  // of the flat chain to keep the test short).
  Priced run = price_chain(kFlat, false, 0, 1, 100.0, 90.0, 0.0, 3, 400, 0.01, 2);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.log.half_size, 256);
  EXPECT_EQ(run.log.level_steps[0], 401);
  EXPECT_EQ(run.log.level_steps[1], 801);
  EXPECT_EQ(run.log.level_steps[2], 1201);
  // M = 4, the fewest steps the implicit step takes on this chain (its
  // damped values grow at 2 a year): levels of 5, 9 and 13 steps.
  run = price_chain(kFlat, false, 0, 1, 100.0, 90.0, 0.0, 3, 4, 0.01, 2);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.log.level_steps[0], 5);
  EXPECT_EQ(run.log.level_steps[2], 13);
  for (double p : run.price) EXPECT_GE(p, 0.0);
  // Fewer steps than the implicit step takes on this chain: the march takes
  // the 4 that hold, and prices as if given them.
  const Priced given = run;
  run = price_chain(kFlat, false, 0, 1, 100.0, 90.0, 0.0, 3, 2, 0.01, 2);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.log.level_steps[0], 5);
  EXPECT_EQ(run.log.level_steps[2], 13);
  EXPECT_EQ(run.price, given.price);
  // A count whose work would take more than about a minute is refused
  // before the march.
  run = price_chain(kFlat, false, 0, 1, 100.0, 90.0, 0.0, 3, 90000000, 0.01, 2);
  EXPECT_EQ(run.status, STEP_NUMBER_TOO_SMALL);
  EXPECT_NE(run.out.find("more than about a minute"), std::string::npos) << run.out;
}

TEST(HestonChainBarrier, RebatesAndZeroPayoffs) {
  // Spot on the barrier: knocked out in every state.
  Priced run = price_chain(kHeston, false, 0, 1, 100.0, 100.0, 3.0, 12, 20, 0.01, 2);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.price, std::vector<double>(12, 3.0));
  EXPECT_EQ(run.delta, std::vector<double>(12, 0.0));
  EXPECT_EQ(run.out, "");
  // Rebate only, and no rebate: 0 in every state.
  run = price_chain(kHeston, false, 1, 2, 100.0, 120.0, 0.0, 12, 20, 0.01, 2);
  EXPECT_EQ(run.status, 0);
  for (double p : run.price) EXPECT_NEAR(p, 0.0, 1e-12);
  // A real chain: prices never negative, and the rebate-only price lies
  // between 0 and the rebate.
  run = price_chain(kHeston, false, 1, 0, 100.0, 105.0, 0.0, 12, 20, 0.01, 2);
  for (double p : run.price) EXPECT_GE(p, 0.0);
  run = price_chain(kHeston, false, 1, 2, 100.0, 120.0, 1.0, 12, 20, 0.01, 2);
  for (double p : run.price) {
    EXPECT_GT(p, 0.0);
    EXPECT_LT(p, 1.0);
  }
  // Too far from the barrier: refused.
  run = price_chain(kHeston, false, 1, 1, 100.0, 4.0 * 100.0 / 1.2, 0.0, 5, 20, 0.01, 2);
  EXPECT_EQ(run.status, COMPUTATION_FAILED);
  EXPECT_TRUE(run.out.starts_with("Spot 100 lies outside the log-price grid")) << run.out;
  EXPECT_EQ(run.price, std::vector<double>(5, 0.0));
  // A space step that is not positive.
  run = price_chain(kHeston, false, 0, 1, 100.0, 90.0, 0.0, 5, 20, -0.01, 2);
  EXPECT_EQ(run.status, UNTREATED_CASE);
}

TEST(HestonChainAmerican, FlatChainGivesTheBlackScholesValues) {
  const double sigma0 = std::sqrt(kFlat.V0);
  // Call without dividend: the European call.
  Priced run = price_chain(kFlat, true, 1, 1, 100.0, 0, 0, 4, 50, 0.005, 2);
  ASSERT_EQ(run.status, 0);
  EXPECT_NEAR(run.price[run.m - 1], kova_bs_call(100.0, 100.0, 1.0, kFlat.r, 0.0, sigma0), 5e-3);
  // Put: a 5000-step Cox-Ross-Rubinstein tree.
  run = price_chain(kFlat, true, 0, 0, 100.0, 0, 0, 4, 50, 0.005, 2);
  ASSERT_EQ(run.status, 0);
  const int steps = 5000;
  const double dt = 1.0 / steps, u = std::exp(sigma0 * std::sqrt(dt)), d = 1 / u;
  const double p = (std::exp(kFlat.r * dt) - d) / (u - d), disc = std::exp(-kFlat.r * dt);
  std::vector<double> v(steps + 1);
  for (int i = 0; i <= steps; ++i) v[i] = std::max(100.0 - 100.0 * std::pow(u, 2 * i - steps), 0.0);
  for (int k = steps - 1; k >= 0; --k)
    for (int i = 0; i <= k; ++i)
      v[i] =
          std::max(disc * (p * v[i + 1] + (1 - p) * v[i]), 100.0 - 100.0 * std::pow(u, 2 * i - k));
  EXPECT_NEAR(run.price[run.m - 1], v[0], 5e-3);
}

TEST(HestonChainAmerican, RangeExitsAndRealChain) {
  // A call with spot at 0.8 K 2^scale, a put at 1.2 K 2^-scale: off the
  // grid, refused with price and delta 0 in every state.
  Heston H = kHeston;
  H.S0 = 0.8 * 100.0 * 4.0;
  Priced run = price_chain(H, true, 1, 1, 100.0, 0, 0, 4, 10, 0.01, 2);
  EXPECT_EQ(run.status, COMPUTATION_FAILED);
  EXPECT_TRUE(run.out.starts_with("Spot 320 lies outside the log-price grid")) << run.out;
  EXPECT_EQ(run.price, std::vector<double>(4, 0.0));
  EXPECT_EQ(run.delta, std::vector<double>(4, 0.0));
  H.S0 = 1.2 * 100.0 / 4.0;
  run = price_chain(H, true, 0, 0, 100.0, 0, 0, 4, 10, 0.01, 2);
  EXPECT_EQ(run.status, COMPUTATION_FAILED);
  EXPECT_EQ(run.price, std::vector<double>(4, 0.0));
  EXPECT_EQ(run.delta, std::vector<double>(4, 0.0));
  // A real chain: puts at least intrinsic in every state (twelve states
  // spread over the Heston variance take at least 864 steps).
  run = price_chain(kHeston, true, 0, 0, 110.0, 0, 0, 12, 900, 0.01, 2);
  ASSERT_EQ(run.status, 0) << run.out;
  // The top state (variance far above any the spot's state reaches) grows
  // its damped values at 432 a year and overflows; the others hold.
  for (int j = 0; j < 11; ++j) EXPECT_GE(run.price[j], 10.0 - 1e-3) << j;
  EXPECT_TRUE(std::isfinite(run.price[run.m - 1]));
}

}  // namespace
