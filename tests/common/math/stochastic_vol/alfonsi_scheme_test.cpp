// Alfonsi's discretisations of the Heston and Bates models.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "common/math/stochastic_vol/alfonsi_scheme.h"
#include "kova/kova_matrix.h"
#include "kova/kova_rand.h"

namespace {

// Checks the discrete random laws, the single steps and the Heston and Bates path generators in
// three ways: against exact moments, against boundary cases, and by replaying paths draw by draw.
// heston_paths and step_of pack the parameters, and seed puts the shared generator kGen in a known
// state before anything is drawn. A replay runs a path generator, seeds again with the same number
// and rebuilds the paths with fct_Heston, so both sides must consume random numbers in the same
// order and agree exactly. The Monte Carlo checks allow four standard errors instead.
constexpr int kGen = 6;  // Mersenne twister of the indexed generators
constexpr AlfonsiOrder k2 = AlfonsiOrder::Second, k3 = AlfonsiOrder::Third;

// The paths of the generators for a Heston model (no jumps).
AlfonsiPaths heston_paths(double S0, double T, double r, double q, double V0, double kappa,
                          double theta, double sigma, double rho, long N, int M, int L,
                          AlfonsiOrder order) {
  // The jump fields m, delta2 and lambda are not named here, so they keep the struct's defaults;
  // the Bates tests set them on the returned value.
  return {.S0 = S0,
          .T = T,
          .r = r,
          .q = q,
          .V0 = V0,
          .kappa = kappa,
          .theta = theta,
          .sigma = sigma,
          .rho = rho,
          .N = N,
          .M = M,
          .L = L,
          .gen = kGen,
          .order = order};
}

// The fixed coefficients of a step.
AlfonsiStep step_of(AlfonsiOrder order, double a, double kappa, double sigma, double mu, double rho,
                    double thr) {
  // Here a is the product kappa * theta, not theta, and mu is the whole drift of the spot, net of
  // dividends and of any jump compensation.
  return {.gen = kGen,
          .order = order,
          .a = a,
          .kappa = kappa,
          .sigma = sigma,
          .mu = mu,
          .rho = rho,
          .thr = thr};
}

// Calling this again with the same number restarts the same stream, which the replay tests rely
// on.
void seed(unsigned long s) {
  kova_rand_init(kGen, 1, 0);
  kova_rand_sseed(kGen, s);
}

TEST(AlfonsiLaws, DiscreteLawsMatchTheNormalMoments) {
  // The sign changes at 0.5, which itself counts as positive. The large magnitude lies next to the
  // middle, so 0.49 and 0.5 give it while 1e-9 and 0.9 give the small one.
  EXPECT_EQ(disc_law_match7_value(0.5), 2.3344142183389773);
  EXPECT_EQ(disc_law_match7_value(0.49), -2.3344142183389773);
  EXPECT_EQ(disc_law_match7_value(0.9), 0.741963784302726);
  EXPECT_EQ(disc_law_match7_value(1e-9), -0.741963784302726);
  // The end points belong to the interval on their right: 1/6 already gives +sqrt(3) and 1/3
  // already gives zero.
  EXPECT_EQ(disc_law_match5_value(0.1), -std::sqrt(3.0));
  EXPECT_EQ(disc_law_match5_value(1.0 / 6.0), std::sqrt(3.0));
  EXPECT_EQ(disc_law_match5_value(1.0 / 3.0), 0.0);
  // Exact moments from the laws' probabilities: Y7 takes the large magnitude
  // with probability 0.09175170953613694 (both signs).
  const double pl = 0.09175170953613694, L = 2.3344142183389773, S = 0.741963784302726;
  // Moments of order 2, 4 and 6 of a standard normal.
  const double normal[] = {1.0, 3.0, 15.0};
  for (int k = 1; k <= 3; k++) {
    // For k = 1 the two terms are about 0.09175 * 5.4495 and 0.90825 * 0.5505, that is 0.5 each.
    const double y7 = pl * std::pow(L, 2 * k) + (1.0 - pl) * std::pow(S, 2 * k);
    EXPECT_NEAR(y7, normal[k - 1], 1e-13 * normal[k - 1]) << 2 * k;
    // The three-point law puts total probability 1/3 on +-sqrt(3), so its even moments are 3^k/3:
    // 1, 3, then 9 where the normal has 15. It therefore drops out at k = 3.
    if (k <= 2) {
      EXPECT_NEAR(std::pow(3.0, k) / 3.0, normal[k - 1], 1e-15) << 2 * k;
    }
  }
  // Draws from the generator: frequency of the large magnitude.
  seed(3);
  const int n = 200000;
  int large = 0, zero5 = 0;
  for (int i = 0; i < n; i++) {
    // Any cut between 0.742 and 2.334 separates the two magnitudes.
    large += std::fabs(DiscLawMatch7(kGen)) > 1.0;
    zero5 += DiscLawMatch5(kGen) == 0.0;
  }
  // The tolerance is four binomial standard errors, sqrt(p(1 - p)/n); for the zeros p = 2/3 gives
  // the 2/9 of the next check.
  EXPECT_NEAR(large / double(n), pl, 4.0 * std::sqrt(pl * (1 - pl) / n));
  EXPECT_NEAR(zero5 / double(n), 2.0 / 3.0, 4.0 * std::sqrt(2.0 / 9.0 / n));
  // With a zero second argument (1 - exp(-k t))/k is 0/0, so its limit t must come back exactly.
  EXPECT_EQ(psik(0.7, 0.0), 0.7);
  EXPECT_NEAR(psik(0.7, 2.0), (1.0 - std::exp(-1.4)) / 2.0, 1e-16);
}

// The Feller condition is 2 kappa theta >= sigma^2: the first parameter set has 0.16 against 0.09,
// the one named as failing 0.15 against 0.81.
struct CirCase {
  const char *name;
  double V0, kappa, theta, sigma;
  AlfonsiOrder type;
};

// Mean and variance of the CIR variance at T, exact: with e = exp(-kappa T),
// theta + (V0 - theta) e and V0 s2 e (1 - e)/kappa + theta s2 (1 - e)^2/(2 kappa);
// for kappa = 0 (a = 0): V0 and s2 V0 T.
void exact_cir(const CirCase &c, double T, double *mean, double *var) {
  const double s2 = c.sigma * c.sigma;
  // The general variance formula divides by kappa, so zero needs its own branch. With V0 = 0.04,
  // sigma = 0.3 and T = 1 the variance is 0.0036.
  if (c.kappa == 0.0) {
    *mean = c.V0;
    *var = s2 * c.V0 * T;
    return;
  }
  const double e = std::exp(-c.kappa * T);
  *mean = c.theta + (c.V0 - c.theta) * e;
  *var =
      c.V0 * s2 * e * (1.0 - e) / c.kappa + c.theta * s2 * (1.0 - e) * (1.0 - e) / (2.0 * c.kappa);
}

TEST(AlfonsiScheme, CirVarianceMomentsMatchTheExactLaw) {
  // Second order needs kappa > 0 in its two-point branch as first written;
  // its kappa -> 0 limit is used, so kappa = 0 is run with both types.
  const CirCase cases[] = {
      {"Feller holds", 0.09, 2.0, 0.04, 0.3, k2},      {"Feller holds", 0.09, 2.0, 0.04, 0.3, k3},
      {"Feller fails", 0.04, 1.5, 0.05, 0.9, k2},      {"Feller fails", 0.04, 1.5, 0.05, 0.9, k3},
      {"middle threshold", 0.04, 1.0, 0.04, 0.35, k3}, {"kappa 0", 0.04, 0.0, 0.04, 0.3, k2},
      {"kappa 0", 0.04, 0.0, 0.04, 0.3, k3},
  };
  const long N = 20000;
  // The M dates include the start, so they fall at 0, 0.5 and 1, with L = 8 steps of 1/16 between
  // neighbours.
  const int M = 3, L = 8;
  const double T = 1.0, S0 = 100.0, r = 0.05, q = 0.02;
  for (const CirCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << ", order " << static_cast<int>(c.type));
    // Seeding inside the loop keeps each case's draws independent of the cases before it.
    seed(2024);
    KovaMat *S = kova_mat_new(), *V = kova_mat_new(), *A = kova_mat_new();
    ASSERT_EQ(HestonSimulation_Alfonsi(
                  heston_paths(S0, T, r, q, c.V0, c.kappa, c.theta, c.sigma, -0.6, N, M, L, c.type),
                  {.S = S, .V = V, .A = A}),
              0);
    ASSERT_EQ(V->m, M);
    ASSERT_EQ(V->n, N);
    // Date 0 holds the starting values, which have no spread to test.
    for (int date = 1; date < M; date++) {
      const double t = T * date / (M - 1);
      double m1 = 0, m2 = 0, s1 = 0, s2 = 0, vmin = std::numeric_limits<double>::infinity();
      for (long p = 0; p < N; p++) {
        const double v = kova_mat_get(V, date, p);
        const double s = kova_mat_get(S, date, p);
        m1 += v, m2 += v * v, s1 += s, s2 += s * s;
        vmin = std::min(vmin, v);
      }
      m1 /= N, m2 /= N, s1 /= N, s2 /= N;
      double c4 = 0.0;
      // The fourth central moment needs m1, hence a second pass. It gives the standard error of
      // the sample variance, sqrt((c4 - var^2)/N).
      for (long p = 0; p < N; p++) c4 += std::pow(kova_mat_get(V, date, p) - m1, 4) / N;
      const double var = m2 - m1 * m1;
      double mean_ex, var_ex;
      exact_cir(c, t, &mean_ex, &var_ex);
      EXPECT_NEAR(m1, mean_ex, 4.0 * std::sqrt(var / N)) << "date " << date;
      EXPECT_NEAR(var, var_ex, 4.0 * std::sqrt((c4 - var * var) / N)) << "date " << date;
      if (c.type == k2) {
        EXPECT_GE(vmin, 0.0);
      }
      // The discounted spot is a martingale.
      EXPECT_NEAR(s1, S0 * std::exp((r - q) * t), 4.0 * std::sqrt((s2 - s1 * s1) / N));
    }
    // The average is an integral over elapsed time, which would be 0/0 at date 0; the spot itself
    // is expected there.
    for (long p = 0; p < N; p++) ASSERT_EQ(kova_mat_get(A, 0, p), S0);
    kova_mat_free(&S);
    kova_mat_free(&V);
    kova_mat_free(&A);
  }
}

TEST(AlfonsiScheme, IntegratedVarianceAndAverageOfTheModifiedGenerator) {
  // E[int_0^T V] = theta T + (V0 - theta)(1 - e^(-kappa T))/kappa.
  const long N = 20000;
  const int M = 2, L = 10;
  const double V0 = 0.09, kappa = 2.0, theta = 0.04, sigma = 0.4, T = 1.0;
  seed(77);
  // S, V and IV are allocated at full size before the call, while A starts empty and is sized by
  // the generator.
  KovaMat *S = kova_mat_create(M, N), *V = kova_mat_create(M, N), *IV = kova_mat_create(M, N);
  KovaMat *A = kova_mat_new();
  const AlfonsiPaths paths =
      heston_paths(100.0, T, 0.0, 0.0, V0, kappa, theta, sigma, -0.5, N, M, L, k3);
  ASSERT_EQ(HestonSimulation_Alfonsi_Modified(paths, {.S = S, .V = V, .A = A, .IV = IV}), 0);
  double m1 = 0, m2 = 0, a1 = 0, a2 = 0;
  for (long p = 0; p < N; p++) {
    ASSERT_EQ(kova_mat_get(IV, 0, p), 0.0);
    const double iv = kova_mat_get(IV, 1, p);
    const double a = kova_mat_get(A, 1, p);
    m1 += iv / N, m2 += iv * iv / N, a1 += a / N, a2 += a * a / N;
  }
  // With these numbers: 0.04 + 0.05 * 0.8647 / 2, about 0.0616.
  const double exact = theta * T + (V0 - theta) * (1.0 - std::exp(-kappa * T)) / kappa;
  EXPECT_NEAR(m1, exact, 4.0 * std::sqrt((m2 - m1 * m1) / N));
  // With r = q = 0 the average of the spot has mean S0.
  EXPECT_NEAR(a1, 100.0, 4.0 * std::sqrt((a2 - a1 * a1) / N));

  // Matrices that are not resized must be large enough.
  KovaMat *small = kova_mat_create(M, N - 1);
  // One column short of N is enough for the call to return 1.
  EXPECT_EQ(HestonSimulation_Alfonsi_Modified(paths, {.S = S, .V = V, .IV = small}), 1);
  // No integrated variance to fill, or no dates.
  EXPECT_EQ(HestonSimulation_Alfonsi_Modified(paths, {.S = S, .V = V}), 1);
  AlfonsiPaths no_dates = paths;
  no_dates.M = 0;
  EXPECT_EQ(HestonSimulation_Alfonsi(no_dates, {.S = S}), 1);
  kova_mat_free(&small);
  kova_mat_free(&S);
  kova_mat_free(&V);
  kova_mat_free(&IV);
  kova_mat_free(&A);
}

// The documented order of the draws, replayed with the single-step functions.
TEST(AlfonsiScheme, SeededGeneratorReproducesThePathsInTheDocumentedDrawOrder) {
  const long N = 50;
  const int M = 4, L = 3;
  const double S0 = 100, T = 0.75, r = 0.03, q = 0.01, V0 = 0.04, kappa = 1.2, theta = 0.05,
               sigma = 0.8, rho = -0.7;
  const double a = kappa * theta, dt = T / ((M - 1) * L);
  for (AlfonsiOrder type : {k2, k3}) {
    seed(99);
    KovaMat *S = kova_mat_new(), *V = kova_mat_new(), *A = kova_mat_new();
    ASSERT_EQ(HestonSimulation_Alfonsi(
                  heston_paths(S0, T, r, q, V0, kappa, theta, sigma, rho, N, M, L, type),
                  {.S = S, .V = V, .A = A}),
              0);
    seed(99);
    // One set of coefficients serves the whole replay because dt, and so the threshold, never
    // changes.
    const AlfonsiStep step =
        step_of(type, a, kappa, sigma, r - q, rho, alfonsi_threshold(kappa, a, sigma, dt, type));
    // Paths are the outer loop: one path takes all its draws before the next path starts.
    for (long p = 0; p < N; p++) {
      double v = V0, iv = 0, s = S0, is = 0, tau = 0;
      for (int i = 1; i < M; i++) {
        for (int l = 0; l < L; l++) {
          // The discrete variable is drawn before the normal one; swapping them would shift the
          // stream and break the exact comparison.
          const double Y = type == k2 ? DiscLawMatch5(kGen) : DiscLawMatch7(kGen);
          // Time is accumulated step by step, since computing it as i * L * dt could round
          // differently and is / tau is compared exactly.
          tau += dt;
          const double w = Y * std::sqrt(dt);
          const double z = kova_rand_normal(kGen) * std::sqrt(dt);
          fct_Heston(&v, &iv, &s, &is, step, dt, w, z);
        }
        ASSERT_EQ(kova_mat_get(S, i, p), s);
        ASSERT_EQ(kova_mat_get(V, i, p), v);
        ASSERT_EQ(kova_mat_get(A, i, p), is / tau);
      }
    }
    kova_mat_free(&S);
    kova_mat_free(&V);
    kova_mat_free(&A);
  }
}

TEST(AlfonsiScheme, BatesJumpsFollowTheDocumentedDrawOrder) {
  const long N = 40;
  const int M = 3, L = 4;
  const double S0 = 100, T = 1.0, r = 0.03, q = 0.0, V0 = 0.04, kappa = 2.0, theta = 0.04,
               sigma = 0.3, rho = -0.5, jm = -0.1, d2 = 0.04, lambda = 3.0;
  const double a = kappa * theta, dt = T / ((M - 1) * L);
  // The mean relative jump is exp(-0.08) - 1, about -0.0769, so three jumps a year raise the drift
  // from 0.03 to about 0.2607.
  const double mu = r - q - (std::exp(jm + d2 / 2) - 1) * lambda;
  seed(5);
  KovaMat *S = kova_mat_new(), *V = kova_mat_new(), *A = kova_mat_new();
  AlfonsiPaths bates = heston_paths(S0, T, r, q, V0, kappa, theta, sigma, rho, N, M, L, k3);
  bates.m = jm;
  bates.delta2 = d2;
  bates.lambda = lambda;
  ASSERT_EQ(BatesSimulation_Alfonsi(bates, {.S = S, .V = V, .A = A}), 0);
  seed(5);
  // The threshold is computed for the full dt and also kept for the shorter pieces around jumps.
  const AlfonsiStep c =
      step_of(k3, a, kappa, sigma, mu, rho, alfonsi_threshold(kappa, a, sigma, dt, k3));
  auto step = [&](double &v, double &iv, double &s, double &is, double h) {
    const double Y = DiscLawMatch7(kGen);
    const double w = Y * std::sqrt(h);
    const double z = kova_rand_normal(kGen) * std::sqrt(h);
    fct_Heston(&v, &iv, &s, &is, c, h, w, z);
  };
  int jumps = 0;
  for (long p = 0; p < N; p++) {
    double v = V0, iv = 0, s = S0, is = 0, t = 0;
    // The first jump time is exponential with mean 1/lambda, and its uniform is drawn before any
    // step of the path.
    double J = -std::log(kova_rand_uni(kGen)) / lambda;
    for (int i = 1; i < M; i++) {
      for (int l = 0; l < L; l++) {
        t += dt;
        if (t < J) {
          step(v, iv, s, is, dt);
          continue;
        }
        // The step is split at the jump: with dt = 0.125, a step from 0.25 and J = 0.3, the pieces
        // are 0.05 up to the jump and 0.075 after it.
        double h = J - (t - dt), tj = J;
        // Loops because several jumps can fall in one step; a jump exactly at t belongs to this
        // step.
        while (J <= t) {
          step(v, iv, s, is, h);
          // The uniform for the next arrival is drawn before the normal for the size of the
          // current jump.
          const double next = J - std::log(kova_rand_uni(kGen)) / lambda;
          h = next - J;
          s *= std::exp(kova_rand_normal(kGen) * std::sqrt(d2) + jm);
          tj = J;
          J = next;
          jumps++;
        }
        // Covers the time from the last jump to the end of the step and uses its own pair of
        // draws.
        step(v, iv, s, is, t - tj);
      }
      ASSERT_EQ(kova_mat_get(S, i, p), s);
      ASSERT_EQ(kova_mat_get(V, i, p), v);
      ASSERT_EQ(kova_mat_get(A, i, p), is / t);
    }
  }
  // About 120 jumps are expected over 40 paths, so the floor of 50 only proves that the jump
  // branch was exercised.
  EXPECT_GT(jumps, 50);  // about lambda T per path
  kova_mat_free(&S);
  kova_mat_free(&V);
  kova_mat_free(&A);
}

TEST(AlfonsiScheme, BatesSpotIsCompensated) {
  const long N = 20000;
  const double S0 = 100, T = 1.0, r = 0.04, q = 0.01;
  seed(8);
  KovaMat *S = kova_mat_new();
  AlfonsiPaths bates = heston_paths(S0, T, r, q, 0.04, 1.5, 0.04, 0.4, -0.6, N, 2, 10, k2);
  // The mean relative jump is exp(-0.105) - 1, about -0.0997; without compensation the mean spot
  // would be some 9.5% low, far outside the tolerance.
  bates.m = -0.15;
  bates.delta2 = 0.09;
  bates.lambda = 1.0;
  ASSERT_EQ(BatesSimulation_Alfonsi(bates, {.S = S}), 0);
  double s1 = 0, s2 = 0;
  for (long p = 0; p < N; p++) {
    const double s = kova_mat_get(S, 1, p);
    s1 += s / N, s2 += s * s / N;
  }
  EXPECT_NEAR(s1, S0 * std::exp((r - q) * T), 4.0 * std::sqrt((s2 - s1 * s1) / N));
  kova_mat_free(&S);
}

TEST(AlfonsiScheme, StepEdgeCases) {
  seed(1);
  // Zero-length step: nothing moves, whatever the branch.
  for (AlfonsiOrder type : {k2, k3}) {
    for (double v0 : {0.0, 0.04}) {
      double v = v0, iv = 0, s = 100, is = 0;
      Heston01(&v, &iv, &s, &is, step_of(type, 0.08, 2.0, 0.5, 0.03, -0.5, 0.0), 0.0, 0.0);
      EXPECT_DOUBLE_EQ(v, v0) << static_cast<int>(type);
      EXPECT_EQ(s, 100.0);
      EXPECT_EQ(iv, 0.0);
    }
  }
  // The second order at the threshold (V = thr h) takes the two-point law:
  // its two values are m1/(2p) and m1/(2(1 - p)), both positive; the
  // explicit branch never goes negative either.
  const double kappa = 1.0, a = 0.02, sigma = 1.0, h = 0.1;
  // The threshold is positive here because sigma^2 = 1 is well above 4a = 0.08.
  const double thr = alfonsi_threshold(kappa, a, sigma, h, k2);
  ASSERT_GT(thr, 0.0);
  const AlfonsiStep second = step_of(k2, a, kappa, sigma, 0.0, 0.0, thr);
  for (int k = 0; k < 1000; k++) {
    double v = thr * h, iv = 0, s = 100, is = 0;
    Heston01(&v, &iv, &s, &is, second, h, std::sqrt(h) * DiscLawMatch5(kGen));
    EXPECT_GT(v, 0.0);
    // Just above the threshold, the step gets the lowest value the three-point law can give,
    // -sqrt(3 h), as the worst case for the sign.
    double v2 = 1.0001 * thr * h, iv2 = 0, s2 = 100, is2 = 0;
    Heston01(&v2, &iv2, &s2, &is2, second, h, -std::sqrt(3.0 * h));
    EXPECT_GE(v2, 0.0);
  }
  // An order outside the enumeration leaves the variance and still moves
  // the spot.
  const AlfonsiOrder other = static_cast<AlfonsiOrder>(3);
  double v = 0.04, iv = 0, s = 100, is = 0;
  // As the variance stays at 0.04 over a step of 0.1, its integral must be 0.004.
  fct_Heston(&v, &iv, &s, &is, step_of(other, 0.08, 2.0, 0.5, 0.03, -0.5, 0.0), 0.1, 0.3, 0.2);
  EXPECT_EQ(v, 0.04);
  EXPECT_NE(s, 100.0);
  EXPECT_NEAR(iv, 0.004, 1e-15);
  // Both 0.25 and 0.0625 are exact in binary, so this really tests equality at the boundary.
  EXPECT_EQ(alfonsi_threshold(1.0, 0.0625, 0.5, 0.1, k3), 0.0);  // sigma^2 = 4a exactly
  EXPECT_EQ(alfonsi_threshold(1.0, 0.04, 0.4, 0.1, other), 0.0);
}

}  // namespace
