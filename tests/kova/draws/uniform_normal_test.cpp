// Uniform and normal draws: the Box-Muller pairs and their spare, the normal
// fills, quasi-random inversion and the dimension guard.
#include "kova/kova_normal.h"
#include "tests/kova/draws/draws_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(Draws, TwoNormalsUseExactlyTwoUniforms) {
  for (int id : {KOVA_RNG_KNUTH, KOVA_RNG_LECUYER, KOVA_RNG_TAUSWORTHE, KOVA_RNG_MERSENNE}) {
    RngPtr g = make_pseudo(id, 4357);
    RngPtr ref(kova_rng_copy(g.get()));
    double u1, u2;
    ref->Compute(ref.get(), &u1);
    ref->Compute(ref.get(), &u2);
    ASSERT_NE(u1, 0.0);
    const double R = std::sqrt(-2.0 * std::log(u1));
    const double th = 6.283185307179586 * u2;
    const int c0 = g->counter;
    EXPECT_DOUBLE_EQ(kova_rng_normal(g.get()), R * std::cos(th)) << id;
    EXPECT_EQ(g->has_gauss, 1);
    EXPECT_DOUBLE_EQ(kova_rng_normal(g.get()), R * std::sin(th)) << id;
    EXPECT_EQ(g->has_gauss, 0);
    EXPECT_EQ(g->counter - c0, 2) << id;
    // The next draws continue the same stream.
    double u3;
    ref->Compute(ref.get(), &u3);
    EXPECT_EQ(kova_rng_uni_ab(0.0, 1.0, g.get()), u3);
  }
}

TEST(Draws, VectorFillLeavesSpareForNextDraw) {
  RngPtr g = make_pseudo(KOVA_RNG_MERSENNE, 17);
  RngPtr ref(kova_rng_copy(g.get()));
  KovaVect *V = kova_vect_create(0);
  kova_vect_rng_normal(V, 3, g.get());
  ASSERT_EQ(V->size, 3);
  std::vector<double> expect(4);
  for (double &z : expect) z = kova_rng_normal(ref.get());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(V->array[i], expect[i]);
  const int c = g->counter;
  EXPECT_EQ(g->has_gauss, 1);
  EXPECT_EQ(kova_rng_normal(g.get()), expect[3]);
  EXPECT_EQ(g->counter, c);  // no step taken

  // A fill starting with a held spare takes it first; the matrix fill runs
  // over the entries in row order and shares the same stream.
  kova_rng_normal(g.get());  // leaves a spare
  kova_rng_normal(ref.get());
  KovaMat *M = kova_mat_create(0, 0);
  kova_mat_rng_normal(M, 3, 3, g.get());
  ASSERT_EQ(M->m, 3);
  ASSERT_EQ(M->n, 3);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(M->array[k], kova_rng_normal(ref.get())) << k;
  EXPECT_EQ(g->has_gauss, ref->has_gauss);
  kova_vect_rng_normal_d(V, 2, g.get());
  for (int i = 0; i < 2; ++i) EXPECT_EQ(V->array[i], kova_rng_normal(ref.get()));
  kova_mat_free(&M);
  kova_vect_free(&V);
}

TEST(Draws, UniformNeverZeroAndFills) {
  RngPtr g = make_pseudo(KOVA_RNG_MRGK5, 99);
  RngPtr ref(kova_rng_copy(g.get()));
  for (int i = 0; i < 1000; ++i) {
    double u;
    do ref->Compute(ref.get(), &u);
    while (u == 0.0);
    const double x = kova_rng_uni(g.get());
    ASSERT_EQ(x, u);
    ASSERT_GT(x, 0.0);
    ASSERT_LE(x, 1.0);
  }
  KovaVect *V = kova_vect_create(0);
  kova_vect_rng_uni(V, 5, -1.0, 3.0, g.get());
  ASSERT_EQ(V->size, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(V->array[i], kova_rng_uni_ab(-1.0, 3.0, ref.get()));
  kova_vect_rng_uni_d(V, 4, 2.0, 4.0, g.get());
  ASSERT_EQ(V->size, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(V->array[i], kova_rng_uni_ab(2.0, 4.0, ref.get()));

  KovaVect *a = kova_vect_create_from_scalar(2, 0.0);
  KovaVect *b = kova_vect_create_from_scalar(2, 1.0);
  b->array[1] = 10.0;
  KovaMat *M = kova_mat_create(0, 0);
  kova_mat_rng_uni(M, 3, 2, a, b, g.get());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(M->array[2 * i], kova_rng_uni_ab(0.0, 1.0, ref.get()));
    EXPECT_EQ(M->array[2 * i + 1], kova_rng_uni_ab(0.0, 10.0, ref.get()));
  }
  kova_mat_rng_uni2(M, 2, 3, 5.0, 6.0, g.get());
  for (int k = 0; k < 6; ++k) EXPECT_EQ(M->array[k], kova_rng_uni_ab(5.0, 6.0, ref.get()));
  // A parameter vector shorter than the dimension is refused, nothing drawn.
  const int c = g->counter;
  kova_mat_rng_uni(M, 3, 4, a, b, g.get());
  EXPECT_EQ(g->counter, c);
  kova_mat_free(&M);
  kova_vect_free(&a);
  kova_vect_free(&b);
  kova_vect_free(&V);
}

TEST(Draws, UniformAndNormalGoodnessOfFit) {
  const int n = 200000;
  for (int id : {KOVA_RNG_KNUTH, KOVA_RNG_SHUFL, KOVA_RNG_MERSENNE}) {
    RngPtr g = make_pseudo(id, 2024);
    std::vector<double> u(n), z(n);
    for (int i = 0; i < n; ++i) u[i] = kova_rng_uni(g.get());
    KovaVect *V = kova_vect_create(0);
    kova_vect_rng_normal(V, n / 2 + 1, g.get());  // odd count: ends on a spare
    for (int i = 0; i < n / 2 + 1; ++i) z[i] = V->array[i];
    for (int i = n / 2 + 1; i < n; ++i) z[i] = kova_rng_normal(g.get());
    kova_vect_free(&V);
    EXPECT_LT(ks_statistic(u, [](double x) { return x; }), KS_LIMIT) << id;
    EXPECT_LT(ks_statistic(z, cdf_nor), KS_LIMIT) << id;
    double m, v;
    moments(z, &m, &v);
    EXPECT_LT(std::fabs(m), 5.0 / std::sqrt(n)) << id;
    EXPECT_LT(std::fabs(v - 1.0), 5.0 * std::sqrt(2.0 / n)) << id;
    // Pairs are independent: correlation of consecutive normals.
    double c = 0.0;
    for (int i = 0; i + 1 < n; i += 2) c += z[i] * z[i + 1];
    EXPECT_LT(std::fabs(c / (n / 2)), 5.0 / std::sqrt(n / 2)) << id;
  }
}

TEST(Draws, QuasiRandomUniformAndNormalPoints) {
  // HALTON in two dimensions: first point (1/2, 1/3).
  RngPtr h = make_quasi(KOVA_RNG_HALTON, 2);
  KovaVect *V = kova_vect_create(0);
  kova_vect_rng_uni_d(V, 2, 0.0, 2.0, h.get());
  ASSERT_EQ(V->size, 2);
  EXPECT_DOUBLE_EQ(V->array[0], 1.0);
  EXPECT_DOUBLE_EQ(V->array[1], 2.0 / 3.0);
  // Second point (1/4, 2/3) through the normal fill.
  kova_vect_rng_normal_d(V, 2, h.get());
  EXPECT_DOUBLE_EQ(V->array[0], kova_inv_cdfnor(0.25));
  EXPECT_DOUBLE_EQ(V->array[1], kova_inv_cdfnor(2.0 / 3.0));
  // Matrix rows are consecutive points.
  KovaMat *M = kova_mat_create(0, 0);
  kova_mat_rng_uni2(M, 2, 2, 0.0, 1.0, h.get());
  EXPECT_DOUBLE_EQ(M->array[0], 0.75);
  EXPECT_DOUBLE_EQ(M->array[1], 1.0 / 9.0);
  EXPECT_DOUBLE_EQ(M->array[2], 0.125);
  EXPECT_DOUBLE_EQ(M->array[3], 4.0 / 9.0);
  // Zero rows with a mismatched dimension: no abort, nothing drawn.
  const int c = h->counter;
  kova_mat_rng_uni2(M, 0, 3, 0.0, 1.0, h.get());
  kova_mat_rng_normal(M, 0, 3, h.get());
  EXPECT_EQ(h->counter, c);

  // One-dimensional: scalar normal draws invert the van der Corput points.
  RngPtr h1 = make_quasi(KOVA_RNG_HALTON, 1);
  EXPECT_EQ(kova_rng_normal(h1.get()), 0.0);
  EXPECT_DOUBLE_EQ(kova_rng_normal(h1.get()), kova_inv_cdfnor(0.25));
  EXPECT_EQ(h1->has_gauss, 0);
  kova_vect_rng_normal(V, 2, h1.get());
  EXPECT_DOUBLE_EQ(V->array[0], kova_inv_cdfnor(0.75));
  EXPECT_DOUBLE_EQ(V->array[1], kova_inv_cdfnor(0.125));
  kova_mat_free(&M);
  kova_vect_free(&V);
}

TEST(DrawsDeathTest, QuasiRandomDimensionMismatchAborts) {
  const char *msg = "dimension cannot be changed for KOVA_QMC";
  EXPECT_DEATH(
      {
        RngPtr h = make_quasi(KOVA_RNG_HALTON, 2);
        kova_rng_normal(h.get());
      },
      msg);
  // Single-value draws of every kind refuse a point of several coordinates.
  EXPECT_DEATH(
      {
        RngPtr h = make_quasi(KOVA_RNG_SOBOL_I4, 3);
        kova_rng_uni(h.get());
      },
      msg);
  EXPECT_DEATH(
      {
        RngPtr h = make_quasi(KOVA_RNG_HALTON, 2);
        KovaVect *V = kova_vect_create(0);
        kova_vect_rng_normal(V, 4, h.get());
      },
      msg);
  EXPECT_DEATH(
      {
        RngPtr h = make_quasi(KOVA_RNG_HALTON, 2);
        KovaVect *V = kova_vect_create(0);
        kova_vect_rng_uni_d(V, 3, 0.0, 1.0, h.get());
      },
      msg);
  // kova_mat_rng_uni tests before any row, so even zero rows abort.
  EXPECT_DEATH(
      {
        RngPtr h = make_quasi(KOVA_RNG_HALTON, 2);
        KovaVect *a = kova_vect_create_from_scalar(3, 0.0);
        KovaMat *M = kova_mat_create(0, 0);
        kova_mat_rng_uni(M, 0, 3, a, a, h.get());
      },
      msg);
}

}  // namespace
