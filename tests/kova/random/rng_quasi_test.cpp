// Quasi-random generators: first points, radical inverses, Sobol direction
// tables, stratification of Sobol and Niederreiter points, QMC integration
// and discrepancy, dimension limits and refused dimensions.
#include "kova/kova_rng.h"
#include "random/kova_rng_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct Qmc {
  KovaRng *rng;
  int dim;
  Qmc(int id, int d) : rng(kova_rng_create(id)), dim(d) {
    EXPECT_NE(rng, nullptr);
    EXPECT_EQ(kova_rng_sdim(rng, d), 0);
  }
  ~Qmc() { kova_rng_free(&rng); }
  std::vector<double> next() {
    std::vector<double> x(static_cast<size_t>(dim));
    rng->Compute(rng, x.data());
    return x;
  }
  std::vector<std::vector<double>> points(int n) {
    std::vector<std::vector<double>> pts;
    for (int i = 0; i < n; ++i) pts.push_back(next());
    return pts;
  }
};

// Radical inverse computed independently: reverse the base-b digits exactly
// as a fraction num / den.
double reference_radical_inverse(long n, long b) {
  long num = 0, den = 1;
  for (; n > 0; n /= b) {
    num = num * b + n % b;
    den *= b;
  }
  return static_cast<double>(num) / static_cast<double>(den);
}

std::vector<int> primes(int n) {
  std::vector<int> p;
  for (int c = 2; static_cast<int>(p.size()) < n; ++c) {
    bool prime = true;
    for (int q : p)
      if (c % q == 0) prime = false;
    if (prime) p.push_back(c);
  }
  return p;
}

// L2-star discrepancy by Warnock's formula.
double l2_star_discrepancy(const std::vector<std::vector<double>> &pts) {
  const size_t n = pts.size(), d = pts[0].size();
  double a = 0, b = 0;
  for (size_t i = 0; i < n; ++i) {
    double p = 1;
    for (size_t k = 0; k < d; ++k) p *= (1 - pts[i][k] * pts[i][k]) / 2;
    a += p;
    for (size_t j = 0; j < n; ++j) {
      double q = 1;
      for (size_t k = 0; k < d; ++k) q *= 1 - std::fmax(pts[i][k], pts[j][k]);
      b += q;
    }
  }
  const double t = std::pow(3.0, -static_cast<double>(d)) - 2.0 * a / n + b / (double(n) * n);
  return std::sqrt(std::fmax(t, 0.0));
}

}  // namespace

TEST(Halton, PointsAreRadicalInversesInPrimeBases) {
  Qmc h(9, 2);
  const double first[3][2] = {{0.5, 1.0 / 3}, {0.25, 2.0 / 3}, {0.75, 1.0 / 9}};
  for (const auto &p : first) {
    const std::vector<double> x = h.next();
    EXPECT_DOUBLE_EQ(x[0], p[0]);
    EXPECT_DOUBLE_EQ(x[1], p[1]);
  }
  Qmc big(9, 300);
  const std::vector<int> p = primes(300);
  EXPECT_EQ(p[299], 1987);
  for (long n = 1; n <= 600; ++n) {
    const std::vector<double> x = big.next();
    for (int k : {0, 1, 2, 10, 99, 299})
      ASSERT_NEAR(x[k], reference_radical_inverse(n, p[k]), 1e-15);
  }
}

TEST(SqrtAndFaure, FirstPoints) {
  Qmc s(8, 3);
  std::vector<double> x = s.next();
  EXPECT_NEAR(x[0], std::sqrt(2.0) - 1, 1e-15);
  EXPECT_NEAR(x[1], std::sqrt(3.0) - 1, 1e-15);
  EXPECT_NEAR(x[2], std::sqrt(5.0) - 2, 1e-15);
  x = s.next();
  EXPECT_NEAR(x[0], 2 * std::sqrt(2.0) - 2, 1e-15);

  Qmc f2(10, 2);  // base 3
  x = f2.next();
  EXPECT_DOUBLE_EQ(x[0], 1.0 / 3);
  EXPECT_DOUBLE_EQ(x[1], 1.0 / 3);
  Qmc f4(10, 4);  // base 5
  EXPECT_EQ(static_cast<FaureState *>(f4.rng->state)->base, 5);
  x = f4.next();
  for (double v : x) EXPECT_DOUBLE_EQ(v, 0.2);
  Qmc f10(10, 10);
  EXPECT_EQ(static_cast<FaureState *>(f10.rng->state)->base, 11);
  // Faure points in base b: every block of b^2 consecutive points from 0
  // (the origin is point 0) puts one point in each interval of length b^-2,
  // in every coordinate.
  Qmc f(10, 5);
  const int b = 5, n = b * b * b;
  std::vector<std::vector<int>> seen(5, std::vector<int>(n, 0));
  for (int k = 0; k < 5; ++k) seen[k][0] = 1;  // the origin
  for (int i = 1; i < n; ++i) {
    x = f.next();
    for (int k = 0; k < 5; ++k) ++seen[k][static_cast<int>(x[k] * n + 1e-9)];
  }
  for (int k = 0; k < 5; ++k)
    for (int c : seen[k]) EXPECT_EQ(c, 1) << "coordinate " << k;
}

TEST(Niederreiter, FirstPointAndStratification) {
  Qmc nd(13, 12);
  std::vector<double> x = nd.next();
  EXPECT_EQ(x[0], 786432 * std::ldexp(1.0, -31));
  EXPECT_EQ(x[0], 0.0003662109375);
  // Coordinate d comes from an irreducible polynomial of degree e_d, which
  // makes it a (e_d - 1, 1)-sequence: starting at point 4096, every aligned
  // block of 2^k points (k <= 12) has 2^(e_d - 1) points in each interval of
  // length 2^-(k - e_d + 1).
  const int degree[12] = {1, 1, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5};
  const int k = 10, block = 1 << k;
  std::vector<std::vector<double>> pts{x};
  for (int i = 1; i < 4 * block; ++i) pts.push_back(nd.next());
  for (int j = 0; j < 4; ++j)
    for (int d = 0; d < 12; ++d) {
      const int cells = 1 << (k - degree[d] + 1);
      std::vector<int> seen(static_cast<size_t>(cells), 0);
      for (int i = j * block; i < (j + 1) * block; ++i) ++seen[static_cast<int>(pts[i][d] * cells)];
      for (int c : seen) ASSERT_EQ(c, 1 << (degree[d] - 1)) << "block " << j << " coordinate " << d;
    }
}

TEST(Sobol, FirstPointsBothWidths) {
  const double dim4[8][4] = {{0.5, 0.5, 0.5, 0.5},         {0.75, 0.25, 0.75, 0.25},
                             {0.25, 0.75, 0.25, 0.75},     {0.375, 0.375, 0.625, 0.125},
                             {0.875, 0.875, 0.125, 0.625}, {0.625, 0.125, 0.375, 0.375},
                             {0.125, 0.625, 0.875, 0.875}, {0.1875, 0.3125, 0.3125, 0.6875}};
  const double dim1[8] = {0.5, 0.75, 0.25, 0.375, 0.875, 0.625, 0.125, 0.1875};
  for (int id : {11, 12}) {
    Qmc s4(id, 4);
    for (const auto &p : dim4) {
      const std::vector<double> x = s4.next();
      for (int k = 0; k < 4; ++k) EXPECT_EQ(x[k], p[k]);
    }
    Qmc s1(id, 1);
    for (double v : dim1) EXPECT_EQ(s1.next()[0], v);
    Qmc s5(id, 5);
    EXPECT_EQ(s5.next(), std::vector<double>(5, 0.5));
    EXPECT_EQ(s5.next(), (std::vector<double>{0.75, 0.25, 0.75, 0.25, 0.75}));
    EXPECT_EQ(s5.next(), (std::vector<double>{0.25, 0.75, 0.25, 0.75, 0.25}));
    EXPECT_EQ(s5.next(), (std::vector<double>{0.375, 0.375, 0.625, 0.125, 0.875}));
    // Last two coordinates of the full dimension.
    Qmc s(id, 1111);
    const double c1111[8] = {0.5, 0.75, 0.25, 0.125, 0.625, 0.875, 0.375, 0.5625};
    const double c1110[8] = {0.5, 0.25, 0.75, 0.625, 0.125, 0.875, 0.375, 0.3125};
    for (int i = 0; i < 8; ++i) {
      const std::vector<double> x = s.next();
      EXPECT_EQ(x[1110], c1111[i]);
      EXPECT_EQ(x[1109], c1110[i]);
    }
  }
}

TEST(Sobol, DirectionNumbersOfTheFirstRows) {
  KovaRng *rng = kova_rng_create(11);
  ASSERT_EQ(kova_rng_sdim(rng, 5), 0);
  const SobolI4State *s = static_cast<const SobolI4State *>(rng->state);
  const int row1[8] = {1, 3, 5, 15, 17, 51, 85, 255};
  const int row2[8] = {1, 1, 7, 11, 13, 61, 67, 79};
  for (int j = 0; j < 8; ++j) {
    EXPECT_EQ(s->dirnum[0][j], 1 << (29 - j));
    EXPECT_EQ(s->dirnum[1][j], row1[j] << (29 - j));
    EXPECT_EQ(s->dirnum[2][j], row2[j] << (29 - j));
  }
  EXPECT_EQ(s->maxcol, 30);
  EXPECT_EQ(s->recip, std::ldexp(1.0f, -30));
  // Rows above the dimension keep their raw initial numbers (row 5: 1 3 1 1).
  EXPECT_EQ(s->dirnum[5][0], 1);
  EXPECT_EQ(s->dirnum[5][1], 3);
  EXPECT_EQ(s->dirnum[5][4], 0);
  kova_rng_free(&rng);
}

// The 32- and 64-bit generators deliver the same points (all exact), and in
// each coordinate every aligned block of 2^k points, with the never-delivered
// origin counted in the first block, has one point per dyadic interval.
TEST(Sobol, WidthsAgreeAndPointsAreStratified) {
  const int dim = 1111, k = 9, block = 1 << k;
  Qmc s4(11, dim), s8(12, dim);
  std::vector<std::vector<int>> seen(dim, std::vector<int>(block, 0));
  for (int d = 0; d < dim; ++d) seen[d][0] = 1;  // the origin, point 0
  for (int n = 1; n < 2 * block; ++n) {
    const std::vector<double> a = s4.next(), b = s8.next();
    ASSERT_EQ(a, b) << "point " << n;
    if (n == block)
      for (int d = 0; d < dim; ++d) {
        for (int c : seen[d]) ASSERT_EQ(c, 1) << "coordinate " << d;
        seen[d].assign(block, 0);
      }
    for (int d = 0; d < dim; ++d) {
      ASSERT_GT(a[d], 0.0);
      ASSERT_LT(a[d], 1.0);
      ++seen[d][static_cast<int>(a[d] * block)];
    }
  }
  for (int d = 0; d < dim; ++d)
    for (int c : seen[d]) ASSERT_EQ(c, 1) << "coordinate " << d;
}

TEST(Sobol, CoordinateNeverOneAndExhaustionIsReported) {
  KovaRng *rng = kova_rng_create(11);
  ASSERT_EQ(kova_rng_sdim(rng, 1), 0);
  double x;
  rng->Compute(rng, &x);
  // Jump to the last point of the 30-bit sequence with the largest integer.
  SobolI4State *s = static_cast<SobolI4State *>(rng->state);
  rng->counter = (1 << 30) - 2;
  s->last_point[0] = (1 << 30) - 1;
  rng->Compute(rng, &x);
  EXPECT_LT(x, 1.0);
  EXPECT_EQ(x, 1.0 - std::ldexp(1.0, -30));
  testing::internal::CaptureStdout();
  rng->Compute(rng, &x);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "\nI4_SOBOL - Fatal error!\n  The value of SEED seems to be too large!\n"
            "  MAXCOL = 30\n  L =      31\n");
  EXPECT_TRUE(std::isnan(x));
  EXPECT_EQ(rng->counter, (1 << 30) - 1);  // nothing advanced
  kova_rng_free(&rng);

  // Drawing before any table build is reported the same way.
  KovaRng *fresh = kova_rng_create(12);
  fresh->dimension = 2;
  double y[2];
  testing::internal::CaptureStdout();
  fresh->Compute(fresh, y);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\ni8_SOBOL - Fatal error!\n  The value of SEED seems to be too large!\n"
            "  MAXCOL = 0\n  L =      1\n");
  EXPECT_TRUE(std::isnan(y[0]) && std::isnan(y[1]));
  kova_rng_free(&fresh);
}

TEST(QuasiRandom, DimensionLimits) {
  const struct {
    int id, limit;
  } table[] = {{8, 300}, {9, 300}, {10, 300}, {11, 1111}, {12, 1111}, {13, 12}};
  for (const auto &row : table) {
    KovaRng *rng = kova_rng_create(row.id);
    EXPECT_EQ(kova_rng_max_dim(row.id), row.limit);
    EXPECT_EQ(kova_rng_sdim(rng, row.limit + 1), 1) << row.id;
    EXPECT_EQ(kova_rng_sdim(rng, 0), 1);
    EXPECT_EQ(kova_rng_sdim(rng, -3), 1);
    EXPECT_EQ(kova_rng_sdim(rng, row.limit), 0) << row.id;
    EXPECT_EQ(rng->dimension, row.limit);
    EXPECT_EQ(rng->counter, 1);
    kova_rng_free(&rng);
  }
}

// A generator whose dimension was refused, or changed behind its tables,
// writes not-a-number coordinates instead of reading or writing past its
// tables (the sanitizer checks the memory side).
TEST(QuasiRandom, RefusedDimensionNeverOverruns) {
  for (int id = 8; id <= 13; ++id) {
    const int over = kova_rng_max_dim(id) + 50;
    // A block of the static size: the refused dimension must not be read
    // beyond the tables, whatever the caller's buffer holds.
    KovaRng *rng = kova_rng_create(id);
    ASSERT_EQ(kova_rng_sdim(rng, 3), 0);
    EXPECT_EQ(kova_rng_sdim(rng, over), 1);
    std::vector<double> x(static_cast<size_t>(over), 0.25);
    rng->Compute(rng, x.data());
    for (double v : x) ASSERT_TRUE(std::isnan(v)) << id;
    // Tables built for 3 coordinates, dimension raised to 10 by hand.
    ASSERT_EQ(kova_rng_sdim(rng, 3), 0);
    rng->dimension = 10;
    std::vector<double> y(10, 0.25);
    rng->Compute(rng, y.data());
    if (id != 13) {  // NIEDERREITER builds all 12 coordinates at once
      for (double v : y) EXPECT_TRUE(std::isnan(v)) << id;
    }
    // A fresh generator never dimensioned.
    KovaRng *fresh = kova_rng_create(id);
    fresh->dimension = 2;
    fresh->counter = 1;
    double z[2] = {0.25, 0.25};
    testing::internal::CaptureStdout();
    fresh->Compute(fresh, z);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::isnan(z[0]) && std::isnan(z[1])) << id;
    kova_rng_free(&fresh);
    kova_rng_free(&rng);
  }
}

TEST(QuasiRandom, RedimensionRestartsAndTablesDependOnlyOnDim) {
  Qmc s(11, 7);
  const std::vector<std::vector<double>> first = s.points(20);
  ASSERT_EQ(kova_rng_sdim(s.rng, 300), 0);
  ASSERT_EQ(kova_rng_sdim(s.rng, 7), 0);
  EXPECT_EQ(s.points(20), first);
  testing::internal::CaptureStdout();
  kova_rng_sseed(s.rng, 42);  // only restarts the sequence
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(s.points(20), first);
  Qmc n(13, 4);
  const std::vector<std::vector<double>> nfirst = n.points(5);
  ASSERT_EQ(kova_rng_sdim(n.rng, 4), 0);
  EXPECT_EQ(n.points(5), nfirst);
}

// Moments of the coordinates and a 10-dimensional product integral.
TEST(QuasiRandom, UniformMomentsAndProductIntegral) {
  for (int id : {8, 9, 10, 11, 12, 13}) {
    const int dim = 10, n = 1 << 14;
    Qmc q(id, dim);
    std::vector<double> sum(dim, 0), sum2(dim, 0);
    double integral = 0;
    for (int i = 0; i < n; ++i) {
      const std::vector<double> x = q.next();
      double f = 1;
      for (int k = 0; k < dim; ++k) {
        sum[k] += x[k];
        sum2[k] += x[k] * x[k];
        f *= 1 + (x[k] - 0.5);
      }
      integral += f;
    }
    integral /= n;
    for (int k = 0; k < dim; ++k) {
      EXPECT_NEAR(sum[k] / n, 0.5, 2e-3) << id << " " << k;
      EXPECT_NEAR(sum2[k] / n, 1.0 / 3, 2e-3) << id << " " << k;
    }
    if (id == 11 || id == 12 || id == 13)
      EXPECT_NEAR(integral, 1.0, 1e-3) << id;
    else
      EXPECT_NEAR(integral, 1.0, 2e-2) << id;
  }
}

TEST(QuasiRandom, DiscrepancyDecreasesWithN) {
  for (int id : {9, 10, 11, 13}) {
    Qmc q(id, 3);
    std::vector<std::vector<double>> pts = q.points(1024);
    const std::vector<std::vector<double>> small(pts.begin(), pts.begin() + 128);
    const double d128 = l2_star_discrepancy(small), d1024 = l2_star_discrepancy(pts);
    // Independent uniform points have an expected L2 discrepancy of about
    // sqrt((2^-3 - 3^-3) / N): 0.0277 at 128 and 0.0098 at 1024.
    EXPECT_LT(d128, 0.015) << id;
    EXPECT_LT(d1024, 0.003) << id;
    EXPECT_LT(d1024, 0.5 * d128) << id;
  }
}

TEST(QuasiRandomGuard, CheckAndAbort) {
  KovaRng *h = kova_rng_create(9);
  ASSERT_EQ(kova_rng_sdim(h, 3), 0);
  EXPECT_EQ(kova_rng_check_dim(h, 3), 0);
  EXPECT_EQ(kova_rng_check_dim(h, 2), 1);
  EXPECT_EQ(kova_rng_check_dim(h, 4), 1);
  kova_rng_dim_guard(h, 3);  // returns
  KovaRng *m = kova_rng_create(6);
  m->dimension = 17;  // pseudo-random generators never go through the guard
  EXPECT_EQ(kova_rng_check_dim(m, 1), 0);
  kova_rng_dim_guard(m, 5);
  kova_rng_free(&m);
  kova_rng_free(&h);
}

TEST(QuasiRandomGuardDeathTest, MismatchAborts) {
  KovaRng *h = kova_rng_create(9);
  ASSERT_EQ(kova_rng_sdim(h, 3), 0);
  EXPECT_DEATH(kova_rng_dim_guard(h, 2), "^dimension cannot be changed for KOVA_QMC\n$");
  EXPECT_DEATH(kova_rng_dim_guard(h, 4), "dimension cannot be changed for KOVA_QMC");
  kova_rng_free(&h);
}
