/*
 * Checks the solver AlgCrayer on tridiagonal linear complementarity problems: find x >= 0 with w =
 * Mx + q >= 0 and x[j] * w[j] = 0 in each row. M has lower, main and upper diagonals a, b and c,
 * and size n stands for n - 1 unknowns. The solver runs through one wrapper, and its answers are
 * compared with known solutions, with the row equations or with an independent iterative
 * reference. Flag 0 is a cold start and flag 1 starts from the guess in z.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "common/math/finite_difference/lcp_cryer.h"

namespace {

// Reference: projected Gauss-Seidel on the complementarity problem, run to
// a tiny change (converges for Minkowski matrices).
std::vector<double> pgs(int n, const std::vector<double> &a, const std::vector<double> &b,
                        const std::vector<double> &c, const std::vector<double> &q) {
  // a[0] and c[n - 2] are not read here, since the first row has no left neighbour and the last no
  // right one.
  std::vector<double> x(n - 1, 0.0);
  for (int it = 0; it < 200000; it++) {
    double change = 0;
    for (int j = 0; j < n - 1; j++) {
      double r = -q[j];
      if (j > 0) r -= a[j] * x[j - 1];
      if (j < n - 2) r -= c[j] * x[j + 1];
      // Solve row j for its own unknown with the newest neighbours, then clip at zero. With q =
      // -5, b = 2.1 and zero neighbours this gives 5 / 2.1 = 2.381; a positive q would give 0.
      const double v = std::fmax(0.0, r / b[j]);
      change = std::fmax(change, std::fabs(v - x[j]));
      x[j] = v;
    }
    if (change < 1e-15) break;
  }
  return x;
}

struct Lcp {
  int n;
  std::vector<double> a, b, c, q;
};

Lcp random_lcp(std::mt19937 &gen, int n) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  Lcp p{n, std::vector<double>(n - 1), std::vector<double>(n - 1), std::vector<double>(n - 1),
        std::vector<double>(n - 1)};
  for (int j = 0; j < n - 1; j++) {
    p.a[j] = -u(gen);
    p.c[j] = -u(gen);
    // b exceeds |a| + |c| by at least 0.05, which keeps the matrix strictly diagonally dominant,
    // so the reference sweep converges. For a = -0.3, c = -0.5 and a draw of 0.2, b is 1.05.
    p.b[j] = -p.a[j] - p.c[j] + 0.05 + u(gen);
    p.q[j] = 2.0 * u(gen) - 1.2 + std::sin(0.3 * j);
  }
  return p;
}

std::vector<double> solve(Lcp &p, int flag, std::vector<double> &z) {
  // Start from -1, an infeasible value, so that an entry the solver leaves unwritten shows up in
  // the comparisons.
  std::vector<double> x(p.n - 1, -1.0);
  EXPECT_EQ(
      AlgCrayer(p.n, x.data(), flag, p.a.data(), p.b.data(), p.c.data(), p.q.data(), z.data()), 0);
  return x;
}

TEST(AlgCrayer, NonNegativeQGivesZero) {
  Lcp p{6,
        std::vector<double>(5, -1),
        std::vector<double>(5, 3),
        std::vector<double>(5, -1),
        {0.5, 0.0, 1.0, 2.0, 0.1}};
  // The nonzero fill shows that a cold start ignores the incoming z and clears it.
  std::vector<double> z(5, 7.0);
  const std::vector<double> x = solve(p, 0, z);
  for (int j = 0; j < 5; j++) {
    EXPECT_EQ(x[j], 0.0);
    EXPECT_EQ(z[j], 0.0);
  }
}

TEST(AlgCrayer, AllNegativeQSolvesTheLinearSystem) {
  Lcp p{7, std::vector<double>(6, -1), std::vector<double>(6, 2.5), std::vector<double>(6, -1),
        std::vector<double>(6, -1.0)};
  std::vector<double> z(6, 0.0);
  const std::vector<double> x = solve(p, 0, z);
  for (int j = 0; j < 6; j++) {
    // Each x[j] must be at least 1 / 2.5 = 0.4, because the neighbours only add to the right-hand
    // side. With x positive everywhere, complementarity forces w = 0 in every row.
    double w = p.b[j] * x[j] + p.q[j];
    if (j > 0) w += p.a[j] * x[j - 1];
    if (j < 5) w += p.c[j] * x[j + 1];
    EXPECT_NEAR(w, 0.0, 1e-14);
    EXPECT_GT(x[j], 0.0);
  }
}

TEST(AlgCrayer, MatchesProjectedGaussSeidelColdAndWarm) {
  std::mt19937 gen(12345);
  for (int trial = 0; trial < 40; trial++) {
    // Sizes run from 2 to 31, so the single-unknown problem is covered too.
    Lcp p = random_lcp(gen, 2 + trial % 30);
    const std::vector<double> ref = pgs(p.n, p.a, p.b, p.c, p.q);
    std::vector<double> z(p.n - 1, 0.0);
    const std::vector<double> x = solve(p, 0, z);
    for (int j = 0; j < p.n - 1; j++) EXPECT_NEAR(x[j], ref[j], 1e-10) << trial << " " << j;
    // Warm start from an unrelated guess (possibly rejected) and from the solution.
    std::vector<double> guess(p.n - 1);
    for (int j = 0; j < p.n - 1; j++) guess[j] = (j % 3 == 0) ? 1.0 : 0.0;
    const std::vector<double> xw = solve(p, 1, guess);
    for (int j = 0; j < p.n - 1; j++) EXPECT_NEAR(xw[j], ref[j], 1e-10) << trial << " " << j;
    std::vector<double> zs = x;
    const std::vector<double> xs = solve(p, 1, zs);
    for (int j = 0; j < p.n - 1; j++) EXPECT_NEAR(xs[j], ref[j], 1e-10);
  }
}

TEST(AlgCrayer, RejectedWarmStartEqualsColdStart) {
  // z marks unknown 1 free, but on its own it solves to a negative value.
  Lcp p{5,
        std::vector<double>(4, -1),
        std::vector<double>(4, 3),
        std::vector<double>(4, -1),
        {1.0, -1.0, 2.0, -0.5}};
  std::vector<double> z = {1.0, 0.0, 0.0, 0.0}, z0(4, 0.0);
  // Alone, unknown 1 solves 3x + 1 = 0, giving -1/3. The comparison with the cold run is exact, so
  // both must do the same arithmetic after the rejection.
  const std::vector<double> warm = solve(p, 1, z);
  const std::vector<double> cold = solve(p, 0, z0);
  for (int j = 0; j < 4; j++) {
    EXPECT_EQ(warm[j], cold[j]);
    EXPECT_EQ(z[j], 0.0);
  }
}

TEST(AlgCrayer, TwoBlocksJoinAcrossAFailingIndex) {
  // Unknowns 1 and 3 start free; unknown 2 fails its test and joins them.
  Lcp p{4,
        std::vector<double>(3, -1),
        std::vector<double>(3, 2.1),
        std::vector<double>(3, -1),
        {-5.0, 0.1, -5.0}};
  std::vector<double> z(3, 0.0);
  // With unknowns 1 and 3 at 5 / 2.1 = 2.381, row 2 has w = 0.1 - 4.762 < 0, so unknown 2 cannot
  // stay at zero.
  const std::vector<double> x = solve(p, 0, z);
  const std::vector<double> ref = pgs(p.n, p.a, p.b, p.c, p.q);
  for (int j = 0; j < 3; j++) {
    EXPECT_GT(x[j], 0.0);
    EXPECT_NEAR(x[j], ref[j], 1e-12);
  }
}

TEST(AlgCrayer, TooSmallProblemIsRefused) {
  // n = 1 leaves no unknowns; the scalars only supply valid pointers.
  double x = 0, a = 0, b = 1, c = 0, q = 0, z = 0;
  EXPECT_EQ(AlgCrayer(1, &x, 0, &a, &b, &c, &q, &z), 1);
}

}  // namespace
