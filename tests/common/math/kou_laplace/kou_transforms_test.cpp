// First-passage and lookback transforms of the double-exponential
// jump-diffusion: identities between the transforms, closed forms without
// jumps, and an exact-bridge Monte Carlo simulation with jumps.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "common/error_msg.h"
#include "common/math/kou_laplace/kou_series.h"
#include "common/math/kou_laplace/kou_transforms.h"
#include "kova/kova_rand.h"

namespace {

double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// P(max over [0, t] of mu s + sigma W_s >= b), b > 0.
double bm_first_passage(double mu, double sigma, double b, double t) {
  const double st = sigma * std::sqrt(t);
  return Phi((-b + mu * t) / st) + std::exp(2 * mu * b / (sigma * sigma)) * Phi((-b - mu * t) / st);
}

// Simulation of the Kou log-price on [0, T] with the exact law of the
// diffusion between jumps: per path, the probability that the path stays
// below b given its values before and after each jump (Brownian bridges),
// the terminal value, and a draw of the maximum.
struct KouPath {
  double survive;  // P(max < b | skeleton)
  double x_T;
  double max;
};

KouPath simulate(const long double *par, double b, double T, int gen) {
  const double mu = par[0], sigma = par[1], lambda = par[2], p = par[3];
  const double eta1 = par[4], eta2 = par[5];
  KouPath out{1.0, 0.0, 0.0};
  double t = 0, x = 0;
  while (t < T) {
    const double tau = -std::log(kova_rand_uni(gen)) / lambda;
    const double dt = std::fmin(tau, T - t);
    const double y = x + mu * dt + sigma * std::sqrt(dt) * kova_rand_normal(gen);
    if (x < b && y < b)
      out.survive *= 1 - std::exp(-2 * (b - x) * (b - y) / (sigma * sigma * dt));
    else
      out.survive = 0;
    const double u = kova_rand_uni(gen);
    const double bridge_max =
        (x + y + std::sqrt((y - x) * (y - x) - 2 * sigma * sigma * dt * std::log(u))) / 2;
    out.max = std::fmax(out.max, bridge_max);
    x = y;
    t += dt;
    if (t < T) {
      const double e = -std::log(kova_rand_uni(gen));
      x += kova_rand_uni(gen) < p ? e / eta1 : -e / eta2;
      out.max = std::fmax(out.max, x);
      if (x >= b) out.survive = 0;
    }
  }
  out.x_T = x;
  return out;
}

struct Mean {
  double sum = 0, sum2 = 0;
  long n = 0;
  void add(double v) {
    sum += v;
    sum2 += v * v;
    ++n;
  }
  double mean() const { return sum / n; }
  double se() const { return std::sqrt((sum2 / n - mean() * mean()) / n); }
};

}  // namespace

TEST(KouTransforms, RootsSolveTheExponentEquation) {
  // Default-like jumps, and eta1 = 10 with a small intensity: there the walk
  // towards the pole at eta1 would step past it for c above about 500.
  const long double blocks[][8] = {{0.005L, 0.3L, 7, 0.6L, 50, 25, 0, 0.1L},
                                   {0.0L, 0.2L, 1, 0.5L, 10, 10, 0, 0.1L}};
  for (const auto &par : blocks) {
    for (long double c : {0.05L, 1.0L, 69.3L, 693.0L, 5000.0L}) {
      long double b1 = 0, b2 = 0;
      ASSERT_EQ(kou_exponent_roots(par, c, &b1, &b2), 0) << (double)c;
      EXPECT_GT(b1, 0);
      EXPECT_LT(b1, par[4]);
      EXPECT_GT(b2, par[4]);
      const long double kb[8] = {par[0], par[1], par[2], par[3], par[4], par[5], c, 1 - par[3]};
      const KCE G(kb);
      // At most 1e-16, or what rounding the root to working precision
      // leaves where G is steep (near the pole).
      for (long double x : {b1, b2}) {
        const double slack = 16 * LDBL_EPSILON * std::fabs((double)(x * G.Df(x)));
        EXPECT_LE(std::fabs(static_cast<double>(G.f(x))), 1e-16 * std::fmax(1.0, (double)c) + slack)
            << "c " << (double)c << " x " << (double)x;
      }
    }
  }
}

TEST(KouTransforms, IdentitiesBetweenTheBarrierTransforms) {
  const long double par[8] = {0.02L, 0.25L, 3, 0.4L, 12, 9, 0.05L, 0.15L};
  const LPsiM psi(par);
  const LdPsiM dpsi(par);
  const LPsiMA creep(par);
  const LPsiMB over(par);
  for (long double s : {0.07L, 1.0L, 13.0L, 400.0L}) {
    const long double d = dpsi.f(s);
    EXPECT_NEAR(static_cast<double>(d / (s * psi.f(s))), 1.0, 1e-15);
    EXPECT_NEAR(static_cast<double>((creep.f(s) + over.f(s)) / d), 1.0, 1e-15);
    EXPECT_GT(creep.f(s), 0);
    EXPECT_GT(over.f(s), 0);
  }
}

TEST(KouTransforms, WithoutJumpsTheBrownianClosedForms) {
  // lambda = 0: the first-passage law of a drifted Brownian motion.
  const double mu = 0.02, sigma = 0.25, b = 0.2;
  const long double par[8] = {mu, sigma, 0, 0.5L, 10, 10, 0, b};
  for (double t : {0.1, 0.5, 1.0, 2.0}) {
    int st = -1;
    EXPECT_NEAR(static_cast<double>(psiM(par, t, &st)), bm_first_passage(mu, sigma, b, t), 2e-4)
        << t;
    EXPECT_EQ(st, 0);
  }
  // Floating-strike lookback put: e^(-rt) E[max(M, S0 e^Y)] - S0 e^(-dt),
  // Y the running maximum, by quadrature of S0 e^y P(Y >= y) above log(M/S0).
  const double S0 = 100, r = 0.05, d = 0.01, M = 105, t = 1;
  const double m = r - d - sigma * sigma / 2;
  const long double lb[11] = {m, sigma, 0, 0.5L, 10, 10, S0, r, t, M, d};
  double integral = 0;
  const double y0 = std::log(M / S0), h = 1e-4;
  for (int i = 0; i < 60000; ++i) {
    const double y = y0 + (i + 0.5) * h;
    integral += S0 * std::exp(y) * bm_first_passage(m, sigma, y, t) * h;
  }
  const double ref = std::exp(-r * t) * (M + integral) - S0 * std::exp(-d * t);
  int st = -1;
  EXPECT_NEAR(static_cast<double>(PLB(lb, t, &st)), ref, 1e-4);
  EXPECT_EQ(st, 0);
  // Its delta against a central difference in S0.
  long double up[11], dn[11];
  for (int i = 0; i < 11; ++i) up[i] = dn[i] = lb[i];
  up[6] += 0.01L;
  dn[6] -= 0.01L;
  EXPECT_NEAR(static_cast<double>(dPLB(lb, t)),
              static_cast<double>((PLB(up, t) - PLB(dn, t)) / 0.02L), 1e-4);
  EXPECT_NEAR(static_cast<double>(dCLB(lb, t)),
              static_cast<double>((CLB(up, t) - CLB(dn, t)) / 0.02L), 1e-4);
}

TEST(KouTransforms, FirstPassageAndLookbackAgainstSimulation) {
  // eta1 = 10 with lambda = 2: the transforms at t = 0.05 reach c = 139 and
  // those of the lookback at t = 0.01 reach c = 693.
  const double b = 0.2, T = 0.5;
  const long double par[8] = {0.02L, 0.25L, 2, 0.5L, 10, 8, -0.05L, b};
  const int gen = 0;
  ASSERT_EQ(kova_rand_init(gen, 1, 0), 0);
  kova_rand_sseed(gen, 20240611UL);
  Mean hit, joint, lookmax, hit_short;
  const int paths = 100000;
  for (int i = 0; i < paths; ++i) {
    const KouPath path = simulate(par, b, T, gen);
    hit.add(1 - path.survive);
    joint.add(path.x_T >= static_cast<double>(par[6]) ? 1 - path.survive : 0);
    lookmax.add(std::exp(path.max));
  }
  for (int i = 0; i < paths; ++i) hit_short.add(1 - simulate(par, b, 0.05, gen).survive);
  int st = -1;
  const double pm = static_cast<double>(psiM(par, T, &st));
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(pm, hit.mean(), 4 * hit.se() + 1e-3) << "se " << hit.se();
  const double pm_short = static_cast<double>(psiM(par, 0.05L, &st));
  EXPECT_NEAR(pm_short, hit_short.mean(), 4 * hit_short.se() + 1e-3);
  const double pb = static_cast<double>(psiB(par, T, &st));
  EXPECT_EQ(st, 0);
  // psiB sums the time integral with step 0.01: a few 1e-3 of bias.
  EXPECT_NEAR(pb, joint.mean(), 4 * joint.se() + 5e-3) << "se " << joint.se();
  // Lookback put with r = d = 0 and M = S0 = 1: E[e^(max X)] - 1.
  const long double lb[11] = {0.02L, 0.25L, 2, 0.5L, 10, 8, 1, 0, T, 1, 0};
  const double plb = static_cast<double>(PLB(lb, T, &st));
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(plb, lookmax.mean() - 1, 4 * lookmax.se() + 1e-3) << "se " << lookmax.se();
}

TEST(KouTransforms, RebateAndJointProbabilityTimeSteps) {
  const long double par[8] = {0.02L, 0.25L, 3, 0.4L, 12, 9, 0.05L, 0.15L};
  int st = -1;
  // T = 0.01 exactly: no term.
  EXPECT_EQ(rebateproba(par, 0.05L, 0.01L, &st), 0);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(psiB(par, 0.01L, &st), 0);
  EXPECT_EQ(st, 0);
  // T = 0.015: one term at t = 0.01.
  const long double one = rebateproba(par, 0.05L, 0.015L, &st);
  const long double t1 = static_cast<long double>(0.01);
  EXPECT_NEAR(static_cast<double>(one / (std::exp(-0.05L * t1) * dpsiM(par, t1) * t1)), 1.0, 1e-12);
  // With r = 0 the rebate probability is P(tau_b < T) up to the step of the
  // time sum (a right-point rule without the last point).
  EXPECT_NEAR(static_cast<double>(rebateproba(par, 0, 1, &st)),
              static_cast<double>(psiM(par, 0.99L)), 5e-3);
  // A barrier at or below the start is refused, without ending the process.
  long double bad[8];
  for (int i = 0; i < 8; ++i) bad[i] = par[i];
  bad[7] = 0;
  EXPECT_TRUE(std::isnan(psiB(bad, 1, &st)));
  EXPECT_EQ(st, COMPUTATION_FAILED);
}

TEST(KouTransforms, BlocksOutsideTheAssumptionsFailInsteadOfHanging) {
  int st = 0;
  // Without upward jumps (p = 0) the process creeps: no overshoot part.
  const long double creep_only[8] = {0.02L, 0.25L, 3, 0.0L, 12, 9, 0, 0.15L};
  EXPECT_EQ(LPsiMB(creep_only).f(2.0L), 0);
  EXPECT_GT(psiM(creep_only, 1, &st), 0);
  EXPECT_EQ(st, 0);
  // eta1 below 0.1, a non-positive c (s = -1), sigma = 0 with no upward
  // drift, a negative intensity, values that are not numbers.
  const long double small_eta[8] = {0.02L, 0.25L, 3, 0.5L, 0.05L, 9, 0, 0.15L};
  EXPECT_TRUE(std::isfinite(LPsiM(small_eta).f(1.0L)));
  EXPECT_TRUE(std::isnan(LPsiM(creep_only).f(-1.0L)));
  const long double flat[8] = {-0.1L, 0, 3, 0.0L, 12, 9, 0, 0.15L};
  EXPECT_TRUE(std::isnan(LPsiM(flat).f(1.0L)));
  const long double negative[8] = {0.02L, 0.25L, -1, 0.5L, 12, 9, 0, 0.15L};
  EXPECT_TRUE(std::isnan(psiM(negative, 1, &st)));
  EXPECT_EQ(st, COMPUTATION_FAILED);
  const long double nan[8] = {NAN, 0.25L, 3, 0.5L, 12, 9, 0, 0.15L};
  EXPECT_TRUE(std::isnan(psiM(nan, 1, &st)));
  EXPECT_EQ(st, COMPUTATION_FAILED);
}
