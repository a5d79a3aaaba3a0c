// Frame-projection Bermudan put and Asian pricers: the Bermudan against the
// Black-Scholes put (one date), Cox-Ross-Rubinstein trees (64 dates and
// American) and the cubic European pricer; the Asian against a Monte Carlo
// simulation of the Kou model with a fixed seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/math/proj/proj_pricers.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"

namespace {

constexpr double S0 = 100.0, R = 0.05, Q = 0.02, T = 1.0, SIG = 0.2;
// Kou without jumps: the lognormal model of volatility SIG.
constexpr ProjKou kNoJumps{.sigma = SIG, .lambda = 0.0, .eta1 = 3.0, .eta2 = 2.0, .p = 0.5};

// Cox-Ross-Rubinstein put with exercise every `every` steps (1: American).
double crr_put(double K, int steps, int every) {
  const double dt = T / steps, u = std::exp(SIG * std::sqrt(dt)), d = 1.0 / u;
  const double p = (std::exp((R - Q) * dt) - d) / (u - d), df = std::exp(-R * dt);
  std::vector<double> v(steps + 1);
  for (int i = 0; i <= steps; i++) v[i] = std::max(K - S0 * std::pow(u, 2 * i - steps), 0.0);
  for (int j = steps - 1; j >= 0; j--)
    for (int i = 0; i <= j; i++) {
      v[i] = df * (p * v[i + 1] + (1 - p) * v[i]);
      if (j > 0 && j % every == 0) v[i] = std::max(v[i], K - S0 * std::pow(u, 2 * i - j));
    }
  return v[0];
}

double bs_kou_berm(double K, int M, int n, double *delta = nullptr, int L = 10) {
  double price, d;
  EXPECT_EQ(Dozoru_PROJ_kou_amerput(kNoJumps,
                                    ProjOption{.S0 = S0, .K = K, .T = T, .r = R, .q = Q, .M = M},
                                    ProjGrid{.n = n, .L = L}, &price, &d),
            0);
  if (delta) *delta = d;
  return price;
}

}  // namespace

// One exercise date is the European put priced on linear frames: fourth
// order in the grid step against the closed form once the value grid (half
// the density grid) is wide enough (L = 16; with L = 10 the truncation
// leaves about 1e-5), also for strikes that stretch the grid step (with the
// frequency step taken from the grid step before stretching, the put at
// K = 90 came out 0.30 low).
TEST(ProjBermudan, OneDateIsTheLinearFrameEuropeanPut) {
  for (double K : {90.0, 100.0, 110.0}) {
    const double ref = kova_bs_put(S0, K, T, R, Q, SIG);
    const double e10 = bs_kou_berm(K, 1, 10, nullptr, 16) - ref;
    const double e11 = bs_kou_berm(K, 1, 11, nullptr, 16) - ref;
    EXPECT_LT(std::fabs(e11), 1e-9) << K;
    EXPECT_NEAR(e10 / e11, 16.0, 3.0) << K;
    EXPECT_NEAR(bs_kou_berm(K, 1, 12), ref, 3e-5) << K;
    double delta;
    bs_kou_berm(K, 1, 12, &delta);
    const double d1 = (std::log(S0 / K) + (R - Q + 0.5 * SIG * SIG) * T) / (SIG * std::sqrt(T));
    EXPECT_NEAR(delta, -std::exp(-Q * T) * cdf_nor(-d1), 2e-3) << K;
  }
  // NIG and CGMY: the linear-frame put against the cubic-frame one. The
  // value grid spans half the density grid, so these heavier tails need a
  // wider truncation than L = 10 (which leaves them 6e-4 and 2e-4 apart).
  double b, d, e;
  ASSERT_EQ(Dozoru_PROJ_NIG_amerput(ProjNig{.sigma = 0.2, .theta = -0.1, .nu = 0.3},
                                    ProjOption{.S0 = S0, .K = 95.0, .T = T, .r = R, .q = Q, .M = 1},
                                    ProjGrid{.n = 12, .L = 20}, &b, &d),
            0);
  ASSERT_EQ(Dozoru_PROJ_NIG_european(
                ProjNig{.sigma = 0.2, .theta = -0.1, .nu = 0.3},
                ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = 95.0, .T = T, .r = R, .q = Q},
                ProjGrid{.n = 12, .L = 20}, &e),
            0);
  EXPECT_NEAR(b, e, 1e-6);
  ASSERT_EQ(
      Dozoru_PROJ_CGMY_amerput(ProjCgmy{.C = 1.0, .G = 8.0, .M = 12.0, .Y = 0.6},
                               ProjOption{.S0 = S0, .K = 105.0, .T = T, .r = R, .q = Q, .M = 1},
                               ProjGrid{.n = 12, .L = 20}, &b, &d),
      0);
  ASSERT_EQ(Dozoru_PROJ_CGMY_european(
                ProjCgmy{.C = 1.0, .G = 8.0, .M = 12.0, .Y = 0.6},
                ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = 105.0, .T = T, .r = R, .q = Q},
                ProjGrid{.n = 12, .L = 20}, &e),
            0);
  EXPECT_NEAR(b, e, 1e-6);
}

// 64 dates against a 64-date tree; more dates rise towards the American put
// from below.
TEST(ProjBermudan, ManyDatesMatchTreesAndApproachTheAmericanPut) {
  for (double K : {90.0, 100.0, 110.0}) {
    const double b64 = bs_kou_berm(K, 64, 12);
    const double tree64 = 0.5 * (crr_put(K, 64 * 40, 40) + crr_put(K, 64 * 41, 41));
    EXPECT_NEAR(b64, tree64, 1.5e-3) << K;
    const double amer = 0.5 * (crr_put(K, 3000, 1) + crr_put(K, 3001, 1));
    const double b16 = bs_kou_berm(K, 16, 12), b256 = bs_kou_berm(K, 256, 12);
    EXPECT_LT(b16, b64);
    EXPECT_LT(b64, b256);
    EXPECT_LT(b256, amer);
    EXPECT_LT(amer - b256, 3e-3) << K;
  }
}

TEST(ProjBermudan, RefusesGridsThatCannotHoldTheStrike) {
  testing::internal::CaptureStderr();
  double p = -1.0, d = -1.0;
  EXPECT_EQ(Dozoru_PROJ_kou_amerput(kNoJumps,
                                    ProjOption{.S0 = S0, .K = 1e4, .T = T, .r = R, .q = Q, .M = 8},
                                    ProjGrid{.n = 10, .L = 10}, &p, &d),
            COMPUTATION_FAILED);
  EXPECT_EQ(Dozoru_PROJ_kou_amerput(kNoJumps,
                                    ProjOption{.S0 = S0, .K = 1e-2, .T = T, .r = R, .q = Q, .M = 8},
                                    ProjGrid{.n = 10, .L = 10}, &p, &d),
            COMPUTATION_FAILED);
  EXPECT_EQ(Dozoru_PROJ_kou_amerput(kNoJumps,
                                    ProjOption{.S0 = S0, .K = 100, .T = T, .r = R, .q = Q, .M = 0},
                                    ProjGrid{.n = 10, .L = 10}, &p, &d),
            STEP_NUMBER_TOO_SMALL);
  EXPECT_EQ(Dozoru_PROJ_kou_amerput(kNoJumps,
                                    ProjOption{.S0 = S0, .K = 100, .T = T, .r = R, .q = Q, .M = 8},
                                    ProjGrid{.n = 2, .L = 10}, &p, &d),
            STEP_NUMBER_TOO_SMALL);
  // The backward induction takes over its coefficient vector even when it
  // refuses (no leak under the sanitizer).
  KovaVectComplex *beta = kova_vect_complex_create(4);
  EXPECT_EQ(price_bermudan_put({.S0 = S0, .K = 100, .T = T, .r = R, .M = 4},
                               {.N = 4, .nbar = 1, .dx = 0.1, .x1 = -0.1}, beta, &p, &d),
            STEP_NUMBER_TOO_SMALL);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(p, -1.0);
  // A strike within one step of the spot keeps the grid step; one exactly a
  // step below no longer divides by zero.
  ProjBermudanGrid g;
  const double dx0 = 2.0 * 1.0 / 255.0;
  get_grid_params(1.0, 256, S0 * std::exp(0.3 * dx0), S0, &g);
  EXPECT_EQ(g.dx, dx0);
  EXPECT_EQ(g.nbar, 64);
  get_grid_params(1.0, 256, S0 * std::exp(-dx0), S0, &g);
  EXPECT_TRUE(std::isfinite(g.dx));
  EXPECT_NEAR(g.x1 + (g.nbar - 1) * g.dx, -dx0, 1e-15);
  EXPECT_NEAR(g.dxi * g.dx * 256, 2 * M_PI, 1e-12);
}

namespace {

// Kou model of the Asian tests.
constexpr double KS = 0.2, KL = 1.0, KP = 0.4, KE1 = 10.0, KE2 = 5.0;

struct McResult {
  double put, put_se, call, call_se;
};

// Average of S0 and the M monitored prices, by simulation of the Kou
// log-returns (diffusion plus a Poisson number of double-exponential jumps).
McResult asian_mc(double K, int M, long paths) {
  const int gen = 0;
  kova_rand_init(gen, 1, 0);
  const double dt = T / M;
  const double zeta = KP * KE1 / (KE1 - 1.0) + (1.0 - KP) * KE2 / (KE2 + 1.0) - 1.0;
  const double mu = (R - Q - 0.5 * KS * KS - KL * zeta) * dt;
  const double disc = std::exp(-R * T);
  std::vector<double> z(M);
  double sp = 0, sp2 = 0, sc = 0, sc2 = 0;
  for (long i = 0; i < paths; i++) {
    kova_rand_normal_fill(z.data(), M, gen);
    double x = 0.0, sum = 1.0;
    for (int k = 0; k < M; k++) {
      x += mu + KS * std::sqrt(dt) * z[k];
      const long nj = kova_rand_poisson(KL * dt, gen);
      for (long j = 0; j < nj; j++)
        x += kova_rand_uni(gen) < KP ? kova_rand_exp(KE1, gen) : -kova_rand_exp(KE2, gen);
      sum += std::exp(x);
    }
    const double avg = S0 * sum / (M + 1);
    const double p = disc * std::max(K - avg, 0.0), c = disc * std::max(avg - K, 0.0);
    sp += p, sp2 += p * p, sc += c, sc2 += c * c;
  }
  const double n = static_cast<double>(paths);
  return {sp / n, std::sqrt((sp2 / n - (sp / n) * (sp / n)) / n), sc / n,
          std::sqrt((sc2 / n - (sc / n) * (sc / n)) / n)};
}

double kou_asian(int call, double K, int M, int n, double *delta = nullptr, double s0 = S0,
                 double q = Q) {
  double price, d;
  EXPECT_EQ(
      Dozoru_PROJ_kou_asian(ProjKou{.sigma = KS, .lambda = KL, .eta1 = KE1, .eta2 = KE2, .p = KP},
                            ProjOption{.payoff = call == 1 ? ProjPayoff::Call : ProjPayoff::Put,
                                       .S0 = s0,
                                       .K = K,
                                       .T = T,
                                       .r = R,
                                       .q = q,
                                       .M = M},
                            ProjGrid{.n = n, .L = 10}, &price, &d),
      0);
  if (delta) *delta = d;
  return price;
}

}  // namespace

// Two dates (no step of the recursion loop) and twelve, puts and calls
// within three standard errors of the simulation.
TEST(ProjAsian, KouMatchesMonteCarlo) {
  const struct {
    int M;
    double K;
    long paths;
  } cases[] = {{2, 100.0, 200000}, {12, 95.0, 100000}, {12, 105.0, 100000}};
  for (const auto &c : cases) {
    const McResult mc = asian_mc(c.K, c.M, c.paths);
    const double put = kou_asian(0, c.K, c.M, 9), call = kou_asian(1, c.K, c.M, 9);
    EXPECT_NEAR(put, mc.put, 3 * mc.put_se) << c.M << " " << c.K;
    EXPECT_NEAR(call, mc.call, 3 * mc.call_se) << c.M << " " << c.K;
  }
}

// The delta is the one-sided difference with the fixed bump 1e-6: the same
// difference of two pricings (the grids do not depend on the spot), and
// close to a central difference with a larger bump.
TEST(ProjAsian, DeltaIsAOneSidedBump) {
  double delta;
  const double p0 = kou_asian(0, 100.0, 12, 8, &delta);
  const double p1 = kou_asian(0, 100.0, 12, 8, nullptr, S0 + 1e-6);
  EXPECT_NEAR(delta, (p1 - p0) / 1e-6, 1e-12 / 1e-6);
  const double up = kou_asian(0, 100.0, 12, 8, nullptr, S0 + 0.01);
  const double dn = kou_asian(0, 100.0, 12, 8, nullptr, S0 - 0.01);
  EXPECT_NEAR(delta, (up - dn) / 0.02, 2e-4);
  EXPECT_LT(delta, 0.0);
}

// Parity with the forward value of the average, also when r = q (where the
// quotient of the growth factors is 0/0); a strike the average can never
// reach leaves the put worth nothing.
TEST(ProjAsian, ParityAndStrikesTheAverageCannotReach) {
  for (double q : {Q, R}) {
    const double put = kou_asian(0, 100.0, 4, 8, nullptr, S0, q);
    const double call = kou_asian(1, 100.0, 4, 8, nullptr, S0, q);
    double fwd = 0.0;
    for (int k = 0; k <= 4; k++) fwd += S0 / 5 * std::exp((R - q) * k * T / 4);
    ASSERT_TRUE(std::isfinite(call));
    EXPECT_NEAR(call - put, std::exp(-R * T) * (fwd - 100.0), 1e-10);
  }
  EXPECT_EQ(kou_asian(0, 19.0, 4, 8), 0.0);  // 5 K < S0: the average exceeds K
  EXPECT_EQ(kou_asian(0, 1.0, 4, 8), 0.0);
  // Far above the grid: the put is its forward value.
  const double put = kou_asian(0, 1e5, 4, 8);
  double fwd = 0.0;
  for (int k = 0; k <= 4; k++) fwd += S0 / 5 * std::exp((R - Q) * k * T / 4);
  EXPECT_NEAR(put, std::exp(-R * T) * (1e5 - fwd), 1e-8 * 1e5);
}

// NIG and CGMY: the recursion converges in the grid size, and the price sits
// between its bounds.
TEST(ProjAsian, NigAndCgmyConverge) {
  double p8, p10, d;
  ASSERT_EQ(
      Dozoru_PROJ_NIG_asian(
          ProjNig{.sigma = 0.2, .theta = -0.1, .nu = 0.3},
          ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = 100, .T = T, .r = R, .q = Q, .M = 6},
          ProjGrid{.n = 7, .L = 10}, &p8, &d),
      0);
  ASSERT_EQ(
      Dozoru_PROJ_NIG_asian(
          ProjNig{.sigma = 0.2, .theta = -0.1, .nu = 0.3},
          ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = 100, .T = T, .r = R, .q = Q, .M = 6},
          ProjGrid{.n = 9, .L = 10}, &p10, &d),
      0);
  EXPECT_NEAR(p8, p10, 1e-4);
  EXPECT_GT(p10, 0.0);
  EXPECT_LT(d, 0.0);
  double e;
  ASSERT_EQ(Dozoru_PROJ_NIG_european(
                ProjNig{.sigma = 0.2, .theta = -0.1, .nu = 0.3},
                ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = 100, .T = T, .r = R, .q = Q},
                ProjGrid{.n = 12, .L = 10}, &e),
            0);
  EXPECT_LT(p10, e);  // averaging lowers the put's volatility
  ASSERT_EQ(Dozoru_PROJ_CGMY_asian(
                ProjCgmy{.C = 1.0, .G = 8.0, .M = 12.0, .Y = 0.6},
                ProjOption{
                    .payoff = ProjPayoff::Call, .S0 = S0, .K = 100, .T = T, .r = R, .q = Q, .M = 6},
                ProjGrid{.n = 7, .L = 10}, &p8, &d),
            0);
  ASSERT_EQ(Dozoru_PROJ_CGMY_asian(
                ProjCgmy{.C = 1.0, .G = 8.0, .M = 12.0, .Y = 0.6},
                ProjOption{
                    .payoff = ProjPayoff::Call, .S0 = S0, .K = 100, .T = T, .r = R, .q = Q, .M = 6},
                ProjGrid{.n = 9, .L = 10}, &p10, &d),
            0);
  EXPECT_NEAR(p8, p10, 1e-4);
  EXPECT_GT(d, 0.0);
}

TEST(ProjAsian, RefusesOneDateAndBadSizes) {
  testing::internal::CaptureStderr();
  double p = -1.0, d = -1.0;
  EXPECT_EQ(
      Dozoru_PROJ_kou_asian(
          ProjKou{.sigma = KS, .lambda = KL, .eta1 = KE1, .eta2 = KE2, .p = KP},
          ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = 100, .T = T, .r = R, .q = Q, .M = 1},
          ProjGrid{.n = 8, .L = 10}, &p, &d),
      STEP_NUMBER_TOO_SMALL);
  EXPECT_EQ(
      Dozoru_PROJ_kou_asian(
          ProjKou{.sigma = KS, .lambda = KL, .eta1 = KE1, .eta2 = KE2, .p = KP},
          ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = 100, .T = T, .r = R, .q = Q, .M = 4},
          ProjGrid{.n = 2, .L = 10}, &p, &d),
      STEP_NUMBER_TOO_SMALL);
  EXPECT_EQ(
      Dozoru_PROJ_kou_asian(
          ProjKou{.sigma = KS, .lambda = KL, .eta1 = KE1, .eta2 = KE2, .p = KP},
          ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = 100, .T = T, .r = R, .q = Q, .M = 4},
          ProjGrid{.n = 8, .L = -3}, &p, &d),
      COMPUTATION_FAILED);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(p, -1.0);
}
