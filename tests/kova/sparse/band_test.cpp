/*
 * Checks band matrices against dense twins and small cases worked by hand. random_band writes the
 * same values to a KovaBandMat and a Dense, and the dense_ref routines then supply the reference
 * product or solution. Comparisons are exact where the arithmetic is on small integers and use a
 * tolerance for random data. The solver tests copy a matrix before solving or factoring it,
 * because both calls overwrite their matrix argument. Other tests cover storage layout, resizing,
 * printing and the fatal exits on singular systems.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kova/kova_band.h"
#include "tests/kova/sparse/dense_ref.h"

namespace {

using dense_ref::Dense;

std::vector<double> to_std(const KovaVect *v) { return {v->array, v->array + v->size}; }

// Tells whether (i, j) may be stored: at most nu columns right of the diagonal and nl rows below
// it. Only the row is checked against the shape, so callers must keep j in range themselves.
bool in_band(int i, int j, int m, int nl, int nu) {
  return i >= 0 && i < m && j - i <= nu && i - j <= nl;
}

// Random m x n band matrix (diagonally dominant when square) and its dense twin.
KovaBandMat *random_band(int m, int n, int nl, int nu, std::mt19937 &g, Dense *A) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  KovaBandMat *BM = kova_band_mat_create(m, n, nl, nu);
  *A = Dense(m, n);
  for (int i = 0; i < m; i++)
    for (int j = 0; j < n; j++)
      if (in_band(i, j, m, nl, nu)) {
        // A row has at most nl + nu off-diagonal entries, each of magnitude at most 1, while the
        // diagonal is at least 2 (nl + nu) - 1. With nl = nu = 2 that is 7 or more against a sum
        // of at most 4.
        const double x = (i == j ? 2.0 * (nl + nu) : 0.0) + u(g);
        kova_band_mat_set(BM, i, j, x);
        (*A)(i, j) = x;
      }
  return BM;
}

TEST(KovaBand, HeaderLayoutAndAccess) {
  KovaBandMat *BM = kova_band_mat_create(4, 4, 1, 2);
  EXPECT_EQ(BM->object.type, 16);
  EXPECT_EQ(BM->object.parent_type, 15);
  EXPECT_STREQ(BM->object.label, "KovaBandMat");
  // One storage row per diagonal: nl + nu + 1 = 1 + 2 + 1 = 4.
  EXPECT_EQ(BM->m_band, 4);
  EXPECT_EQ(BM->n_band, 4);
  kova_band_mat_set_all(BM, 7.0);
  EXPECT_EQ(kova_band_mat_get(BM, 3, 0), 0.0);  // i > j + nl
  EXPECT_EQ(kova_band_mat_get(BM, 0, 3), 0.0);  // j - i > nu
  EXPECT_EQ(kova_band_mat_get(BM, 0, 2), 7.0);
  kova_band_mat_set(BM, 2, 1, -3.5);
  EXPECT_EQ(kova_band_mat_get(BM, 2, 1), -3.5);
  EXPECT_EQ(*kova_band_mat_lget(BM, 2, 1), -3.5);
  // Storage is by columns, with the diagonal at offset nu of each: entry (i, j) sits at (nu + i -
  // j) + j * m_band. Here (2, 1) maps to 3 + 4 = 7.
  EXPECT_EQ(&BM->array[(2 + 2 - 1) + 1 * 4], kova_band_mat_lget(BM, 2, 1));
  KovaBandMat *O = kova_band_mat_object_new();
  EXPECT_EQ(O->object.type, 15);
  EXPECT_STREQ(O->object.label, "KovaBandMatObject");
  EXPECT_EQ(O->object.clone, nullptr);
  O->object.destroy(&O);
  EXPECT_EQ(O, nullptr);
  kova_band_mat_free(&BM);
  EXPECT_EQ(BM, nullptr);
  EXPECT_EQ(kova_band_mat_create(3, 3, -1, 1), nullptr);
}

TEST(KovaBand, DenseRoundTripAndElementWise) {
  std::mt19937 g(3);
  // Each case is {m, n, nl, nu}: one square, one tall and one wide, with unequal bandwidths in the
  // last two so that swapping nl and nu would show.
  for (const auto &s : std::vector<std::vector<int>>{{5, 5, 1, 1}, {6, 4, 2, 1}, {4, 7, 1, 3}}) {
    const int m = s[0], n = s[1], nl = s[2], nu = s[3];
    KovaMat *A = kova_mat_create(m, n);
    for (int k = 0; k < A->mn; k++) A->array[k] = k + 1.0;
    KovaBandMat *BM = kova_band_mat_create_from_mat(A, nl, nu);
    kova_band_mat_mult_scalar(BM, 2.0);
    KovaBandMat *B2 = kova_band_mat_copy(BM);
    kova_band_mat_plus_band_mat(BM, B2);  // four times A inside the band
    KovaMat *F = kova_band_mat_to_mat(BM);
    for (int i = 0; i < m; i++)
      for (int j = 0; j < n; j++)
        EXPECT_EQ(kova_mat_get(F, i, j), in_band(i, j, m, nl, nu) ? 4 * kova_mat_get(A, i, j) : 0.0)
            << m << "x" << n << " (" << i << "," << j << ")";
    KovaBandMat *C = kova_band_mat_new();
    // The map gives B2 + 1 and the subtraction leaves 1 throughout the band, so the product with
    // B2 must give back B2 exactly.
    kova_band_mat_map(C, B2, [](double x) { return x + 1; });
    kova_band_mat_minus_band_mat(C, B2);
    kova_band_mat_map_band_mat_inplace(C, B2, [](double a, double b) { return a * b; });
    for (int i = 0; i < m; i++)
      for (int j = 0; j < n; j++)
        if (in_band(i, j, m, nl, nu)) {
          EXPECT_EQ(kova_band_mat_get(C, i, j), kova_band_mat_get(B2, i, j));
        }
    kova_band_mat_free(&C);
    kova_mat_free(&F);
    kova_band_mat_free(&B2);
    kova_band_mat_free(&BM);
    kova_mat_free(&A);
  }
}

TEST(KovaBand, ProductsAgreeWithDense) {
  std::mt19937 g(5);
  for (const auto &s : std::vector<std::vector<int>>{{8, 8, 2, 2}, {7, 5, 1, 2}, {5, 9, 3, 1}}) {
    Dense A(0, 0);
    KovaBandMat *BM = random_band(s[0], s[1], s[2], s[3], g, &A);
    // x has one value per column and y one per row, which matters because two of the shapes are
    // rectangular.
    const std::vector<double> xs = dense_ref::random_vector(s[1], g);
    const std::vector<double> ys = dense_ref::random_vector(s[0], g);
    const std::vector<double> Ax = dense_ref::mult(A, xs);
    KovaVect *x = kova_vect_create_from_ptr(s[1], xs.data());
    KovaVect *y = kova_vect_new();
    kova_band_mat_mult_vect_inplace(y, BM, x);
    EXPECT_LT(dense_ref::max_rel_diff(to_std(y), Ax), 1e-15);
    kova_vect_free(&y);
    y = kova_vect_new();  // mu = 0 needs no prior contents
    kova_band_mat_lAxpby(-2.0, BM, x, 0.0, y);
    ASSERT_EQ(y->size, s[0]);
    for (int i = 0; i < s[0]; i++) EXPECT_NEAR(y->array[i], -2.0 * Ax[i], 1e-14);
    KovaVect *w = kova_vect_create_from_ptr(s[0], ys.data());
    kova_band_mat_lAxpby(0.5, BM, x, 3.0, w);
    for (int i = 0; i < s[0]; i++) EXPECT_NEAR(w->array[i], 0.5 * Ax[i] + 3.0 * ys[i], 1e-14);
    kova_vect_free(&w);
    kova_vect_free(&y);
    kova_vect_free(&x);
    kova_band_mat_free(&BM);
  }
}

TEST(KovaBand, TwoMinusOneSystem) {
  const double rhs[] = {1, 0, 1};
  KovaVect *b = kova_vect_create_from_ptr(3, rhs);
  KovaVect *x = kova_vect_new();
  KovaBandMat *BM = kova_band_mat_create(3, 3, 1, 1);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++)
      if (in_band(i, j, 3, 1, 1)) kova_band_mat_set(BM, i, j, i == j ? 2.0 : -1.0);
  // The copy must be taken before the solve, which leaves its working form in BM. It is factored
  // separately below to compare both routes to the solution.
  KovaBandMat *keep = kova_band_mat_copy(BM);
  kova_band_mat_syslin(x, BM, b);
  // Solving widened the band from 3 storage rows to 4: row interchanges can push U out by nl
  // further diagonals, so nl = 1 more row is needed.
  EXPECT_EQ(BM->m_band, 4);
  // The exact solution is all ones: 2 - 1 = 1, -1 + 2 - 1 = 0 and -1 + 2 = 1 reproduce the
  // right-hand side.
  for (int i = 0; i < 3; i++) EXPECT_NEAR(x->array[i], 1.0, 1e-15);
  KovaVectInt *p = kova_vect_int_new();
  kova_band_mat_lu(keep, p);
  ASSERT_EQ(p->size, 3);
  for (int i = 0; i < 3; i++) {
    // Pivot indexes count rows from 1, not 0.
    EXPECT_GE(p->array[i], 1);
    EXPECT_LE(p->array[i], 3);
  }
  KovaVect *x2 = kova_vect_new();
  kova_band_mat_lu_syslin(x2, keep, p, b);
  for (int i = 0; i < 3; i++) EXPECT_NEAR(x2->array[i], 1.0, 1e-15);
  kova_vect_free(&x2);
  kova_vect_int_free(&p);
  kova_band_mat_free(&keep);
  kova_band_mat_free(&BM);
  kova_vect_free(&x);
  kova_vect_free(&b);
}

TEST(KovaBand, RandomBandedSystemsAgreeWithDenseSolve) {
  std::mt19937 g(17);
  const int n = 50;
  for (int rep = 0; rep < 3; rep++) {
    Dense A(0, 0);
    KovaBandMat *BM = random_band(n, n, 2, 2, g, &A);
    // Weaken the diagonal so that row interchanges happen.
    for (int i = 0; i < n; i++) {
      // The first round keeps the dominant diagonal. The others scale it from 7..9 down to
      // 0.35..0.45, below many off-diagonal values. Both matrices must receive the same d, or the
      // reference would solve another system.
      const double d = kova_band_mat_get(BM, i, i) * (rep == 0 ? 1.0 : 0.05);
      kova_band_mat_set(BM, i, i, d);
      A(i, i) = d;
    }
    const std::vector<double> rhs = dense_ref::random_vector(n, g);
    const std::vector<double> ref = dense_ref::solve(A, rhs);
    KovaVect *b = kova_vect_create_from_ptr(n, rhs.data());
    KovaVect *x = kova_vect_new();
    KovaBandMat *keep = kova_band_mat_copy(BM);
    kova_band_mat_syslin(x, BM, b);
    EXPECT_LT(dense_ref::max_rel_diff(to_std(x), ref), 1e-12);
    KovaVectInt *p = kova_vect_int_new();
    kova_band_mat_lu(keep, p);
    for (int k = 0; k < 2; k++) {  // factors serve repeated solves
      kova_band_mat_lu_syslin(x, keep, p, b);
      EXPECT_LT(dense_ref::max_rel_diff(to_std(x), ref), 1e-12);
    }
    kova_vect_int_free(&p);
    kova_band_mat_free(&keep);
    kova_band_mat_free(&BM);
    kova_vect_free(&x);
    kova_vect_free(&b);
  }
}

TEST(KovaBand, ResizeAndClone) {
  KovaBandMat *BM = kova_band_mat_create(5, 5, 2, 2);
  double *storage = BM->array;
  // A rejected resize returns 1 and must leave the old shape in place.
  EXPECT_EQ(kova_band_mat_resize(BM, 5, 5, -1, 0), 1);
  EXPECT_EQ(BM->nl, 2);
  // The new shape needs 3 * 4 = 12 values and the block already holds 5 * 5 = 25, so the pointer
  // must not change. The next resize needs 5 * 9 = 45.
  EXPECT_EQ(kova_band_mat_resize(BM, 4, 4, 1, 1), 0);  // smaller: storage kept
  EXPECT_EQ(BM->array, storage);
  EXPECT_EQ(BM->m_band, 3);
  EXPECT_EQ(kova_band_mat_resize(BM, 9, 9, 2, 2), 0);
  EXPECT_EQ(BM->m_band, 5);
  EXPECT_EQ(BM->n_band, 9);
  kova_band_mat_set_all(BM, 1.0);
  KovaBandMat *C = kova_band_mat_create(2, 2, 0, 0);
  kova_band_mat_clone(C, BM);
  EXPECT_EQ(C->m, 9);
  EXPECT_EQ(kova_band_mat_get(C, 8, 6), 1.0);
  // One zero dimension empties the whole matrix: n becomes 0 too, although 4 was asked for, and so
  // do both bandwidths.
  EXPECT_EQ(kova_band_mat_resize(BM, 0, 4, 1, 1), 0);
  EXPECT_EQ(BM->array, nullptr);
  EXPECT_EQ(BM->m + BM->n + BM->nl + BM->nu + BM->m_band + BM->n_band, 0);
  KovaVect *y = kova_vect_create_from_scalar(3, 1.0);
  KovaVect *x = kova_vect_new();
  kova_band_mat_mult_vect_inplace(y, BM, x);  // an empty matrix gives an empty product
  EXPECT_EQ(y->size, 0);
  kova_vect_free(&x);
  kova_vect_free(&y);
  kova_band_mat_free(&C);
  kova_band_mat_free(&BM);
}

TEST(KovaBand, PrintAsFull) {
  KovaBandMat *BM = kova_band_mat_create(2, 2, 0, 1);
  kova_band_mat_set(BM, 0, 0, 1);
  kova_band_mat_set(BM, 0, 1, 2);
  kova_band_mat_set(BM, 1, 1, 3);
  testing::internal::CaptureStdout();
  kova_band_mat_print_as_full(BM);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[ 1.000000, 2.000000;\n0.000000, 3.000000 ];\n");
  kova_band_mat_free(&BM);
}

using KovaBandDeathTest = testing::Test;

TEST_F(KovaBandDeathTest, SingularSystemIsFatal) {
  KovaBandMat *BM = kova_band_mat_create(3, 3, 1, 1);
  kova_band_mat_set_all(BM, 1.0);
  // All three entries of column 1 lie inside the band, so clearing them makes the column entirely
  // zero and the matrix singular.
  for (int i = 0; i < 3; i++) kova_band_mat_set(BM, i, 1, 0.0);  // zero column 1
  kova_band_mat_set(BM, 0, 0, 1.0);
  KovaVect *b = kova_vect_create_from_scalar(3, 1.0);
  KovaVect *x = kova_vect_new();
  // The statement runs in a child process, so BM, x and p stay unchanged here and can serve the
  // next checks.
  EXPECT_DEATH(kova_band_mat_syslin(x, BM, b), "Error code in function band_mat_lu \n");
  KovaVectInt *p = kova_vect_int_new();
  EXPECT_DEATH(kova_band_mat_lu(BM, p),
               "LU decomposition cannot be computed in function band_mat_lu");
  // Factors are required by the factored solve.
  EXPECT_DEATH(kova_band_mat_lu_syslin(x, BM, p, b), "Error code in function band_mat_lu_syslin");
  kova_vect_int_free(&p);
  kova_vect_free(&x);
  kova_vect_free(&b);
  kova_band_mat_free(&BM);
}

}  // namespace
