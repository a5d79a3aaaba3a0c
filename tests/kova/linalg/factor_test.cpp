// Factorisations, solves and inverses: small exact cases, reconstruction of
// the matrix from its factors and residuals of random well-conditioned
// systems, real and complex.
#include <cmath>
#include <limits>

#include "tests/kova/linalg/linalg_test_util.h"

namespace {

using namespace lt;

// Exercises the Cholesky, LU, QR and triangular routines together with the solves and inverses
// built on them, first for real and then for complex matrices. A typical test makes a random
// system, factors a copy, rebuilds the matrix from the factors, then feeds the same factors to the
// solves and measures residuals against the untouched original. Copies matter because many
// routines overwrite their input, and factors and pivots must come from a successful factorisation
// before a solve uses them. Small fixed cases pin exact factors, error messages and status codes,
// where 0 is success and 1 is refusal or failure.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ‖A·x − b‖∞ relative to ‖A‖∞·‖x‖∞.
double residual(const KovaMat *A, const double *x, const double *b) {
  // mul comes from the test helpers, so the check does not depend on the library's own product.
  std::vector<double> r = mul(A, x);
  for (int i = 0; i < A->m; i++) r[i] -= b[i];
  const double scale = norm_inf(A) * norm_inf(x, A->n);
  // The scale is zero when A or x is zero. The absolute residual is returned then, so a zero x
  // with a nonzero b still shows as an error instead of dividing by zero.
  return scale > 0 ? norm_inf(r) / scale : norm_inf(r);
}
// Same measure for complex systems, with moduli in place of absolute values. A is applied without
// conjugation, so a solution of the conjugate system would fail.
double residual(const KovaMatComplex *A, const dcomplex *x, const dcomplex *b) {
  std::vector<dcomplex> r = mul(A, x);
  for (int i = 0; i < A->m; i++) r[i] = Csub(r[i], b[i]);
  const double scale = norm_inf(A) * norm_inf(x, A->n);
  return scale > 0 ? norm_inf(r.data(), A->m) / scale : norm_inf(r.data(), A->m);
}
// Relative residual of A·X = B column by column.
template <class M>
double residual_mat(const M *A, const M *X, const M *B) {
  // One maximum over the entries of A·X − B covers all columns at once. The division needs A and X
  // to be nonzero.
  auto AX = mul(A, X);
  return max_diff(AX.get(), B) / (norm_inf(A) * norm_inf(X));
}

// Bound for the relative residuals of solves. Reconstructions of a matrix from its factors are
// held to 1e-13 instead.
constexpr double kTol = 1e-10;

// ---- Cholesky ----------------------------------------------------------------------

TEST(KovaChol, TwoByTwoNeverReadsUpperTriangle) {
  // The NaN sits at (0, 1) and would spread into the result if it were read. By hand: L00 = √4 =
  // 2, L10 = 2/2 = 1, L11 = √(5 − 1²) = 2.
  Mat M = mat(2, 2, {4, kNaN, 2, 5});
  ASSERT_EQ(kova_mat_chol(M.get()), 0);
  Mat L = mat(2, 2, {2, 0, 1, 2});
  // Exact equality also requires the NaN to have been replaced by 0.
  EXPECT_EQ(kova_mat_eq(M.get(), L.get()), 1);
}

TEST(KovaChol, NotPositiveDefiniteFailsWithMessage) {
  // Symmetric but indefinite: after the first column the second pivot is 1 − 2² = −3, which has no
  // real root.
  Mat M = mat(2, 2, {1, 2, 2, 1});
  // Starting from −1 tells a status that was really assigned from the 0 and 1 the library returns.
  int res = -1;
  std::string err = stderr_of([&] { res = kova_mat_chol(M.get()); });
  EXPECT_EQ(res, 1);
  EXPECT_EQ(err, "matrix is singular in function kova_mat_chol \n");
}

TEST(KovaChol, RandomFactorsSolvesAndInverse) {
  std::mt19937 g(11);
  for (int n : orders()) {
    SCOPED_TRACE(n);
    Mat A = random_spd(n, g);
    Mat L(kova_mat_copy(A.get()));
    for (int i = 0; i < n; i++)
      for (int j = i + 1; j < n; j++) at(L.get(), i, j) = kNaN;  // upper never read
    ASSERT_EQ(kova_mat_chol(L.get()), 0);
    for (int i = 0; i < n; i++) {
      // A positive diagonal makes the Cholesky factor unique; the zeros above it let L be
      // multiplied as a full matrix below.
      EXPECT_GT(at(L.get(), i, i), 0.0);
      for (int j = i + 1; j < n; j++) EXPECT_EQ(at(L.get(), i, j), 0.0);
    }
    Mat LT = transpose(L.get());
    Mat LLt = mul(L.get(), LT.get());
    EXPECT_LT(max_diff(LLt.get(), A.get()), 1e-13 * norm_inf(A.get()));

    Vec b = random_vec(n, g);
    Vec x(kova_vect_new());
    // x starts empty, so the solve has to size it to n. L is only an input here and serves the
    // later solves too.
    ASSERT_EQ(kova_mat_chol_syslin(x.get(), L.get(), b.get()), 0);
    ASSERT_EQ(x->size, n);
    EXPECT_LT(residual(A.get(), x->array, b->array), kTol);
    // The in-place form takes the right-hand side in y and leaves the solution there, so b is kept
    // for the residual.
    Vec y(kova_vect_copy(b.get()));
    ASSERT_EQ(kova_mat_chol_syslin_inplace(L.get(), y.get()), 0);
    EXPECT_LT(residual(A.get(), y->array, b->array), kTol);

    Mat B = random_mat(n, g, 0.0);
    // Three right-hand sides make B rectangular for each tested order, so rows and columns cannot
    // be confused unnoticed.
    kova_mat_resize(B.get(), n, 3);
    Mat X(kova_mat_copy(B.get()));
    ASSERT_EQ(kova_mat_chol_syslin_mat(L.get(), X.get()), 0);
    EXPECT_LT(residual_mat(A.get(), X.get(), B.get()), kTol);

    Mat Ainv(kova_mat_new());
    // This routine takes A itself, not the factor L computed above.
    ASSERT_EQ(kova_mat_inverse_with_chol(Ainv.get(), A.get()), 0);
    Mat I = mul(A.get(), Ainv.get());
    EXPECT_LT(max_diff(I.get(), identity(n).get()), 1e-12);
    Mat AinvT = transpose(Ainv.get());
    EXPECT_EQ(kova_mat_eq(Ainv.get(), AinvT.get()), 1);  // both triangles set
  }
}

// The largest diagonal entry of M is 3² = 9 at index 2, while index 0 has just 1, so choosing
// pivots by size would reorder the rows.
TEST(KovaChol, PivotedOnSemiDefiniteRankDeficient) {
  // M = v·vᵀ + w·wᵀ in dimension 4: rank 2.
  const double v[4] = {1, 2, 0, -1}, w[4] = {0, 1, 3, 1};
  Mat M = mat_zero(4, 4);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) at(M.get(), i, j) = v[i] * v[j] + w[i] * w[j];
  Mat L(kova_mat_copy(M.get()));
  IVec p(kova_vect_int_new());
  int rank = -1;
  ASSERT_EQ(kova_mat_pchol(L.get(), -1.0, &rank, p.get()), 0);
  EXPECT_EQ(rank, 2);
  ASSERT_EQ(p->size, 4);
  std::vector<int> seen(4, 0);
  // Counting each index once proves that p is a permutation; at() throws if an index lies outside
  // 0 to 3.
  for (int j = 0; j < 4; j++) seen.at(p->array[j])++;
  for (int s : seen) EXPECT_EQ(s, 1);
  // M[p[i]][p[j]] = Σ_{k<rank} L[i][k]·L[j][k].
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      double s = 0.0;
      // The sum stops at rank, so the two found columns alone must rebuild all of M.
      for (int k = 0; k < rank; k++) s += at(L.get(), i, k) * at(L.get(), j, k);
      EXPECT_NEAR(s, at(M.get(), p->array[i], p->array[j]), 1e-12);
      if (j > i) {
        EXPECT_EQ(at(L.get(), i, j), 0.0);
      }
    }
}

TEST(KovaChol, PivotedFullRankReconstructs) {
  std::mt19937 g(5);
  for (int n : orders()) {
    SCOPED_TRACE(n);
    Mat A = random_spd(n, g);
    Mat L(kova_mat_copy(A.get()));
    // p starts with one element, so the factorisation has to resize it to n.
    IVec p(kova_vect_int_create(1));
    int rank = -1;
    ASSERT_EQ(kova_mat_pchol(L.get(), -1.0, &rank, p.get()), 0);
    // A positive definite matrix has no negligible pivot, so the rank must be the full order.
    EXPECT_EQ(rank, n);
    // All n columns carry information at full rank, so the whole of L can be multiplied without
    // cutting it at rank.
    Mat LLt = mul(L.get(), transpose(L.get()).get());
    double d = 0.0;
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++)
        d = std::max(d, std::fabs(at(LLt.get(), i, j) - at(A.get(), p->array[i], p->array[j])));
    EXPECT_LT(d, 1e-13 * norm_inf(A.get()));
  }
}

// ---- LU ---------------------------------------------------------------------------------

TEST(KovaLu, PermutationMatrixPivotsAndSolves) {
  Mat A = mat(2, 2, {0, 1, 1, 0});
  IVec p(kova_vect_int_new());  // empty: the factorisation sizes it
  ASSERT_EQ(kova_mat_lu(A.get(), p.get()), 0);
  ASSERT_EQ(p->size, 2);
  // p records row interchanges, not a permutation: step 0 swaps rows 0 and 1, step 1 swaps row 1
  // with itself. A permutation would read 1, 0 instead.
  EXPECT_EQ(p->array[0], 1);
  EXPECT_EQ(p->array[1], 1);
  // After the swap the matrix is the identity, so L and U are both trivial.
  EXPECT_EQ(kova_mat_eq(A.get(), identity(2).get()), 1);
  Vec b = vec({2, 3});
  Vec x(kova_vect_new());
  ASSERT_EQ(kova_mat_lu_syslin(x.get(), A.get(), p.get(), b.get()), 0);
  // The system reads x1 = 2 and x0 = 3, so the solution is b with its entries exchanged.
  EXPECT_EQ(x->array[0], 3.0);
  EXPECT_EQ(x->array[1], 2.0);
  // The solve must leave p and the factors as they were, so that they can serve another right-hand
  // side.
  EXPECT_EQ(p->array[0], 1);
  EXPECT_EQ(p->array[1], 1);
  EXPECT_EQ(kova_mat_eq(A.get(), identity(2).get()), 1);
}

TEST(KovaLu, ZeroColumnFailsAndSyslinKeepsA) {
  // The middle column is zero and stays zero under elimination, so step 1 finds no pivot in any
  // remaining row.
  Mat A = mat(3, 3, {1, 0, 2, 3, 0, 4, 5, 0, 6});
  Mat A0(kova_mat_copy(A.get()));
  Vec b = vec({1, 2, 3});
  Vec x(kova_vect_new());
  int res = -1;
  std::string err = stderr_of([&] { res = kova_mat_syslin(x.get(), A.get(), b.get()); });
  EXPECT_EQ(res, 1);
  // The message names kova_mat_lu although kova_mat_syslin was called: the failure is reported by
  // the inner factorisation.
  EXPECT_EQ(err, "LU decomposition cannot be computed in function kova_mat_lu \n");
  // A must survive a failed solve as well as a successful one.
  EXPECT_EQ(kova_mat_eq(A.get(), A0.get()), 1);
  IVec p(kova_vect_int_new());
  EXPECT_EQ(kova_mat_lu(A.get(), p.get()), 1);
}

// P·A = L·U with P applying the interchanges of p in order.
void check_lu_reconstruction(const KovaMat *A, const KovaMat *LU, const KovaVectInt *p) {
  const int n = A->n;
  // Both factors share one array. The unit diagonal of L is not stored, so L starts as the
  // identity and receives the entries below the diagonal; the rest belongs to U.
  Mat L = identity(n), U = mat_zero(n, n);
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      if (j < i) {
        at(L.get(), i, j) = LU->array[i * n + j];
      } else {
        at(U.get(), i, j) = LU->array[i * n + j];
      }
    }
  Mat PA(kova_mat_copy(A));
  // The swaps must run in increasing i, since each acts on rows already moved by earlier ones.
  for (int i = 0; i < n; i++) {
    const int r = p->array[i];
    // Step i may exchange row i with itself or a later row; earlier rows are already final. A
    // failed assertion here leaves this helper, not the calling test.
    ASSERT_GE(r, i);
    ASSERT_LT(r, n);
    for (int j = 0; j < n; j++) std::swap(at(PA.get(), i, j), at(PA.get(), r, j));
  }
  Mat LUp = mul(L.get(), U.get());
  EXPECT_LT(max_diff(LUp.get(), PA.get()), 1e-13 * norm_inf(A));
}

TEST(KovaLu, RandomFactorsAndSolves) {
  std::mt19937 g(7);
  for (int n : orders()) {
    SCOPED_TRACE(n);
    Mat A = random_mat(n, g, 2.0);
    Mat LU(kova_mat_copy(A.get()));
    IVec p(kova_vect_int_create(n + 3));  // wrong size on entry: resized
    ASSERT_EQ(kova_mat_lu(LU.get(), p.get()), 0);
    ASSERT_EQ(p->size, n);
    check_lu_reconstruction(A.get(), LU.get(), p.get());

    // Snapshots of the factors and pivots, compared after the solves to show that these treat both
    // as read-only.
    Mat LU0(kova_mat_copy(LU.get()));
    IVec p0(kova_vect_int_copy(p.get()));
    Vec b = random_vec(n, g);
    Vec x(kova_vect_new());
    ASSERT_EQ(kova_mat_lu_syslin(x.get(), LU.get(), p.get(), b.get()), 0);
    EXPECT_LT(residual(A.get(), x->array, b->array), kTol);
    EXPECT_EQ(kova_mat_eq(LU.get(), LU0.get()), 1);
    EXPECT_EQ(kova_vect_int_eq(p.get(), p0.get()), 1);
    Vec y(kova_vect_copy(b.get()));
    ASSERT_EQ(kova_mat_lu_syslin_inplace(LU.get(), p.get(), y.get()), 0);
    EXPECT_LT(residual(A.get(), y->array, b->array), kTol);

    Mat B = random_mat(n, g, 0.0);
    kova_mat_resize(B.get(), n, 4);
    Mat X(kova_mat_copy(B.get()));
    ASSERT_EQ(kova_mat_lu_syslin_mat(LU.get(), p.get(), X.get()), 0);
    EXPECT_LT(residual_mat(A.get(), X.get(), B.get()), kTol);
    EXPECT_EQ(kova_mat_eq(LU.get(), LU0.get()), 1);
    EXPECT_EQ(kova_vect_int_eq(p.get(), p0.get()), 1);

    // Factorising on the fly: syslin keeps A, the in-place forms leave LU.
    Mat A1(kova_mat_copy(A.get()));
    // A1 must still equal A after this call, because the in-place solve below factors the same
    // copy.
    ASSERT_EQ(kova_mat_syslin(x.get(), A1.get(), b.get()), 0);
    EXPECT_EQ(kova_mat_eq(A1.get(), A.get()), 1);
    EXPECT_LT(residual(A.get(), x->array, b->array), kTol);
    Vec z(kova_vect_copy(b.get()));
    ASSERT_EQ(kova_mat_syslin_inplace(A1.get(), z.get()), 0);
    // Exact equality holds because both paths factor the same entries; a different order of
    // operations in one of them could break it by rounding.
    EXPECT_EQ(kova_mat_eq(A1.get(), LU0.get()), 1);
    EXPECT_LT(residual(A.get(), z->array, b->array), kTol);
    // A fresh copy is needed: A1 now holds its factors and is no longer the matrix of the system.
    Mat A2(kova_mat_copy(A.get()));
    Mat X2(kova_mat_copy(B.get()));
    ASSERT_EQ(kova_mat_syslin_mat(A2.get(), X2.get()), 0);
    EXPECT_LT(residual_mat(A.get(), X2.get(), B.get()), kTol);
  }
}

// ---- Triangular solves and inverses --------------------------------------------------

TEST(KovaTriangular, RandomSolvesAndInverses) {
  std::mt19937 g(3);
  for (int n : orders()) {
    SCOPED_TRACE(n);
    Mat U = random_mat(n, g, 3.0), L = random_mat(n, g, 3.0);
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) {
        // The shift of 3 puts the diagonal between 2 and 4, so clearing one side leaves an
        // invertible triangular matrix.
        if (j < i) at(U.get(), i, j) = 0.0;
        if (j > i) at(L.get(), i, j) = 0.0;
      }
    Vec b = random_vec(n, g);
    Vec x(kova_vect_new());
    ASSERT_EQ(kova_mat_upper_syslin(x.get(), U.get(), b.get()), 0);
    EXPECT_LT(residual(U.get(), x->array, b->array), kTol);
    ASSERT_EQ(kova_mat_lower_syslin(x.get(), L.get(), b.get()), 0);
    EXPECT_LT(residual(L.get(), x->array, b->array), kTol);

    Mat Ui(kova_mat_new()), Li(kova_mat_new());
    ASSERT_EQ(kova_mat_upper_inverse(Ui.get(), U.get()), 0);
    ASSERT_EQ(kova_mat_lower_inverse(Li.get(), L.get()), 0);
    EXPECT_LT(max_diff(mul(U.get(), Ui.get()).get(), identity(n).get()), 1e-12);
    EXPECT_LT(max_diff(mul(L.get(), Li.get()).get(), identity(n).get()), 1e-12);
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) {
        if (j < i) {
          // The inverse of a triangular matrix has the same triangle empty, and these entries must
          // be exact zeros, not small rounding residues.
          EXPECT_EQ(at(Ui.get(), i, j), 0.0);
        }
        if (j > i) {
          EXPECT_EQ(at(Li.get(), i, j), 0.0);
        }
      }
  }
}

TEST(KovaTriangular, ZeroDiagonalIsSingular) {
  // The determinant of a triangular matrix is the product of its diagonal, here 1·0 = 0.
  Mat U = mat(2, 2, {1, 2, 0, 0});
  Vec b = vec({1, 1});
  Vec x(kova_vect_new());
  int res = -1;
  std::string err = stderr_of([&] { res = kova_mat_upper_syslin(x.get(), U.get(), b.get()); });
  EXPECT_EQ(res, 1);
  EXPECT_EQ(err, "Matrix is singular in function kova_mat_upper_syslin \n");
  Mat Ui(kova_mat_new());
  EXPECT_EQ(kova_mat_upper_inverse(Ui.get(), U.get()), 1);
}

TEST(KovaInverse, RandomAndSingular) {
  std::mt19937 g(13);
  for (int n : orders()) {
    SCOPED_TRACE(n);
    Mat A = random_mat(n, g, 2.0);
    Mat Ai(kova_mat_new());
    ASSERT_EQ(kova_mat_inverse(Ai.get(), A.get()), 0);
    EXPECT_LT(max_diff(mul(A.get(), Ai.get()).get(), identity(n).get()), 1e-12);
    // The product is checked in both orders, since a computed inverse can be closer from one side
    // than from the other.
    EXPECT_LT(max_diff(mul(Ai.get(), A.get()).get(), identity(n).get()), 1e-12);
  }
  // The rows are proportional. Pivoting on 2 gives a multiplier of 1/2 and leaves 2 − 4/2 = 0
  // exactly, so rounding cannot hide the singularity.
  Mat S = mat(2, 2, {1, 2, 2, 4});
  Mat Si(kova_mat_new());
  int res = -1;
  std::string err = stderr_of([&] { res = kova_mat_inverse(Si.get(), S.get()); });
  EXPECT_EQ(res, 1);
  EXPECT_EQ(err, "matrix is singular in function kova_mat_inverse \n");
}

// ---- QR -------------------------------------------------------------------------------------

TEST(KovaQr, FactorsWithAndWithoutPivoting) {
  std::mt19937 g(17);
  for (int n : orders()) {
    SCOPED_TRACE(n);
    Mat A = random_mat(n, g, 0.5);
    Mat A0(kova_mat_copy(A.get()));
    for (bool pivot : {false, true}) {
      SCOPED_TRACE(pivot);
      Mat Q(kova_mat_new()), R(kova_mat_new());
      IVec p(kova_vect_int_new());
      // A null p asks for the factorisation without column pivoting, so one call covers both
      // modes.
      ASSERT_EQ(kova_mat_qr(Q.get(), R.get(), pivot ? p.get() : nullptr, A.get()), 0);
      EXPECT_EQ(kova_mat_eq(A.get(), A0.get()), 1);
      EXPECT_LT(max_diff(mul(transpose(Q.get()).get(), Q.get()).get(), identity(n).get()), 1e-13);
      for (int i = 0; i < n; i++)
        for (int j = 0; j < i; j++) EXPECT_EQ(at(R.get(), i, j), 0.0);
      // A·P: column j is column p[j] of A.
      Mat AP(kova_mat_copy(A.get()));
      // Without pivoting AP stays a plain copy of A, so the same comparison serves both modes.
      if (pivot) {
        ASSERT_EQ(p->size, n);
        std::vector<int> seen(n, 0);
        for (int j = 0; j < n; j++) seen.at(p->array[j])++;
        for (int s : seen) EXPECT_EQ(s, 1);
        for (int i = 0; i < n; i++)
          for (int j = 0; j < n; j++) at(AP.get(), i, j) = at(A.get(), i, p->array[j]);
      }
      EXPECT_LT(max_diff(mul(Q.get(), R.get()).get(), AP.get()), 1e-13 * norm_inf(A.get()));

      Vec b = random_vec(n, g);
      Vec x(kova_vect_new());
      // The p given here must be the one from the factorisation, or null in both calls, because it
      // maps the solution back to the original column order.
      ASSERT_EQ(kova_mat_qr_syslin(x.get(), Q.get(), R.get(), pivot ? p.get() : nullptr, b.get()),
                0);
      // The residual uses A with its columns unpermuted, so a solution left in pivoted order would
      // fail.
      EXPECT_LT(residual(A.get(), x->array, b->array), kTol);
    }
  }
}

TEST(KovaQr, SingularRIsReportedBySolve) {
  Mat A = mat(2, 2, {1, 2, 2, 4});
  Mat Q(kova_mat_new()), R(kova_mat_new());
  // The factorisation succeeds on a singular matrix; the defect shows up as a zero on the diagonal
  // of R and stops the solve.
  ASSERT_EQ(kova_mat_qr(Q.get(), R.get(), nullptr, A.get()), 0);
  at(R.get(), 1, 1) = 0.0;  // rounding may leave a tiny entry: make it exact
  Vec b = vec({1, 1});
  Vec x(kova_vect_new());
  EXPECT_EQ(kova_mat_qr_syslin(x.get(), Q.get(), R.get(), nullptr, b.get()), 1);
}

// ---- Complex twins ---------------------------------------------------------------------------

TEST(KovaComplexChol, HermitianFactorsSolvesAndInverse) {
  std::mt19937 g(19);
  for (int n : orders()) {
    SCOPED_TRACE(n);
    CMat A = random_hpd(n, g);
    CMat L(kova_mat_complex_copy(A.get()));
    ASSERT_EQ(kova_mat_complex_chol(L.get()), 0);
    // The complex factor satisfies A = L·Lᴴ, so the adjoint is used here and not the plain
    // transpose.
    CMat LLh = mul(L.get(), adjoint(L.get()).get());
    EXPECT_LT(max_diff(LLh.get(), A.get()), 1e-13 * norm_inf(A.get()));

    // The solves give the solution of A·x = b itself, not of its conjugate.
    CVec b = random_cvec(n, g);
    CVec x(kova_vect_complex_new());
    ASSERT_EQ(kova_mat_complex_chol_syslin(x.get(), L.get(), b.get()), 0);
    EXPECT_LT(residual(A.get(), x->array, b->array), kTol);
    CVec y(kova_vect_complex_copy(b.get()));
    ASSERT_EQ(kova_mat_complex_chol_syslin_inplace(L.get(), y.get()), 0);
    EXPECT_LT(residual(A.get(), y->array, b->array), kTol);
    CMat B = random_cmat(n, g, 0.0);
    kova_mat_complex_resize(B.get(), n, 2);
    CMat X(kova_mat_complex_copy(B.get()));
    ASSERT_EQ(kova_mat_complex_chol_syslin_mat(L.get(), X.get()), 0);
    EXPECT_LT(residual_mat(A.get(), X.get(), B.get()), kTol);

    // The inverse is the Hermitian inverse.
    CMat Ai(kova_mat_complex_new());
    ASSERT_EQ(kova_mat_complex_inverse_with_chol(Ai.get(), A.get()), 0);
    EXPECT_LT(max_diff(mul(A.get(), Ai.get()).get(), cidentity(n).get()), 1e-12);
    // The real test demands exact symmetry; here the two triangles may differ by up to 1e-15.
    EXPECT_LT(max_diff(adjoint(Ai.get()).get(), Ai.get()), 1e-15);

    // The pivoted factorisation overwrites its input, so it works on its own copy and leaves A for
    // the comparison.
    CMat P(kova_mat_complex_copy(A.get()));
    IVec p(kova_vect_int_new());
    int rank = -1;
    ASSERT_EQ(kova_mat_complex_pchol(P.get(), -1.0, &rank, p.get()), 0);
    EXPECT_EQ(rank, n);
    CMat PPh = mul(P.get(), adjoint(P.get()).get());
    double d = 0.0;
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++)
        d = std::max(d, Cabs(Csub(at(PPh.get(), i, j), at(A.get(), p->array[i], p->array[j]))));
    EXPECT_LT(d, 1e-13 * norm_inf(A.get()));
  }
}

TEST(KovaComplexLu, FactorsSolvesInverses) {
  std::mt19937 g(23);
  for (int n : orders()) {
    SCOPED_TRACE(n);
    CMat A = random_cmat(n, g, 3.0);
    CVec b = random_cvec(n, g);
    CVec x(kova_vect_complex_new());
    CMat A0(kova_mat_complex_copy(A.get()));
    ASSERT_EQ(kova_mat_complex_syslin(x.get(), A.get(), b.get()), 0);
    // This check has to precede the in-place solve further down, which is given A0 and may
    // overwrite it.
    EXPECT_EQ(kova_mat_complex_eq(A.get(), A0.get()), 1);
    EXPECT_LT(residual(A.get(), x->array, b->array), kTol);

    CMat LU(kova_mat_complex_copy(A.get()));
    IVec p(kova_vect_int_new());
    ASSERT_EQ(kova_mat_complex_lu(LU.get(), p.get()), 0);
    CVec y(kova_vect_complex_new());
    ASSERT_EQ(kova_mat_complex_lu_syslin(y.get(), LU.get(), p.get(), b.get()), 0);
    EXPECT_LT(residual(A.get(), y->array, b->array), kTol);
    CVec z(kova_vect_complex_copy(b.get()));
    ASSERT_EQ(kova_mat_complex_syslin_inplace(A0.get(), z.get()), 0);
    EXPECT_LT(residual(A.get(), z->array, b->array), kTol);

    CMat B = random_cmat(n, g, 0.0);
    CMat X(kova_mat_complex_copy(B.get()));
    CMat A1(kova_mat_complex_copy(A.get()));
    // The right-hand side is square here, n columns at once, and both arguments are copies so that
    // A and B remain for the residual.
    ASSERT_EQ(kova_mat_complex_syslin_mat(A1.get(), X.get()), 0);
    EXPECT_LT(residual_mat(A.get(), X.get(), B.get()), kTol);

    CMat Ai(kova_mat_complex_new());
    ASSERT_EQ(kova_mat_complex_inverse(Ai.get(), A.get()), 0);
    EXPECT_LT(max_diff(mul(A.get(), Ai.get()).get(), cidentity(n).get()), 1e-12);

    // Both triangles are cut from A, whose diagonal has real parts between 2 and 4, so neither has
    // a zero on its diagonal.
    CMat U(kova_mat_complex_copy(A.get())), L(kova_mat_complex_copy(A.get()));
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) {
        if (j < i) at(U.get(), i, j) = dcomplex{0, 0};
        if (j > i) at(L.get(), i, j) = dcomplex{0, 0};
      }
    ASSERT_EQ(kova_mat_complex_upper_syslin(x.get(), U.get(), b.get()), 0);
    EXPECT_LT(residual(U.get(), x->array, b->array), kTol);
    ASSERT_EQ(kova_mat_complex_lower_syslin(x.get(), L.get(), b.get()), 0);
    EXPECT_LT(residual(L.get(), x->array, b->array), kTol);
    CMat Ui(kova_mat_complex_new()), Li(kova_mat_complex_new());
    ASSERT_EQ(kova_mat_complex_upper_inverse(Ui.get(), U.get()), 0);
    ASSERT_EQ(kova_mat_complex_lower_inverse(Li.get(), L.get()), 0);
    // Each triangular inverse is checked against its own triangle, not against A.
    EXPECT_LT(max_diff(mul(U.get(), Ui.get()).get(), cidentity(n).get()), 1e-12);
    EXPECT_LT(max_diff(mul(L.get(), Li.get()).get(), cidentity(n).get()), 1e-12);
  }
}

// ---- Input outside the contract ----------------------------------------------------------

TEST(KovaFactorInput, MismatchedShapesAreRefused) {
  // R is 2 x 3, which rules it out for Cholesky, LU and inversion, all of which need a square
  // matrix.
  Mat R = mat(2, 3, {1, 2, 3, 4, 5, 6});
  Mat A = mat(2, 2, {2, 1, 1, 2});
  Vec b3 = vec({1, 2, 3});
  Vec x(kova_vect_new());
  IVec p(kova_vect_int_new());
  EXPECT_EQ(kova_mat_chol(R.get()), 1);
  EXPECT_EQ(kova_mat_lu(R.get(), p.get()), 1);
  EXPECT_EQ(kova_mat_syslin(x.get(), A.get(), b3.get()), 1);
  // A has a nonzero diagonal, so the refusal comes from the three entries of b3 and not from
  // singularity.
  EXPECT_EQ(kova_mat_upper_syslin(x.get(), A.get(), b3.get()), 1);
  Mat Ai(kova_mat_new());
  EXPECT_EQ(kova_mat_inverse(Ai.get(), R.get()), 1);
  // An LU solve with a pivot vector of another size.
  Mat LU(kova_mat_copy(A.get()));
  ASSERT_EQ(kova_mat_lu(LU.get(), p.get()), 0);
  // The factors have order 2 but q has one entry, so the second interchange would have no index to
  // read.
  IVec q(kova_vect_int_create_from_zero(1));
  Vec b2 = vec({1, 2});
  EXPECT_EQ(kova_mat_lu_syslin(x.get(), LU.get(), q.get(), b2.get()), 1);
  // Cholesky solve with B of the wrong row count leaves it alone.
  Mat L(kova_mat_copy(A.get()));
  // The factorisation must succeed for the next check to mean anything: the pivots are 2 and 2 −
  // 1/2 = 1.5, both positive.
  ASSERT_EQ(kova_mat_chol(L.get()), 0);
  Mat B(kova_mat_copy(R.get()));
  kova_mat_resize(B.get(), 3, 2);
  // L has order 2 while B has three rows, so the sizes cannot match.
  EXPECT_EQ(kova_mat_chol_syslin_mat(L.get(), B.get()), 1);
}

TEST(KovaFactorInput, EmptyMatricesSucceed) {
  Mat E(kova_mat_new());
  Vec b(kova_vect_new()), x(kova_vect_new());
  IVec p(kova_vect_int_new());
  // Order zero counts as a valid, trivially solved problem: status 0, not the refusal used for
  // mismatched shapes.
  EXPECT_EQ(kova_mat_chol(E.get()), 0);
  EXPECT_EQ(kova_mat_lu(E.get(), p.get()), 0);
  EXPECT_EQ(kova_mat_syslin(x.get(), E.get(), b.get()), 0);
  Mat Ei(kova_mat_new());
  EXPECT_EQ(kova_mat_inverse(Ei.get(), E.get()), 0);
  Mat Q(kova_mat_new()), R(kova_mat_new());
  // A non-null p requests pivoting, so the pivoted path is the one tested on the empty matrix.
  EXPECT_EQ(kova_mat_qr(Q.get(), R.get(), p.get(), E.get()), 0);
}

}  // namespace
