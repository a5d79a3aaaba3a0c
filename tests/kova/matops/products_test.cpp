/*
 * Compares matrix products, matrix-vector products, Kronecker products, rank-one updates and axpy
 * with independently computed values. The typed tests run one body for the real, integer and
 * complex kinds through the K traits of kinds.h and compare entries with same(), while the plain
 * tests call the kova functions directly. For dgemm the expected values come from reference_gemm,
 * which follows a fixed order of operations, and then from the reference BLAS within a tolerance.
 * Expected values that depend on a destination's old contents have to be taken before the call
 * that overwrites it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/kova/matops/kinds.h"

using namespace matops_test;

// Fortran calling convention: each argument is passed by address, matrices are column-major, and
// the two trailing size_t values are the hidden lengths of the character arguments, given as 1 and
// 1 by the callers below.
extern "C" void dgemm_(const char *transa, const char *transb, const int *m, const int *n,
                       const int *k, const double *alpha, const double *a, const int *lda,
                       const double *b, const int *ldb, const double *beta, double *c,
                       const int *ldc, std::size_t, std::size_t);

// Same convention as dgemm_, with the extra demand that dcomplex is laid out like a Fortran double
// complex, real part first and imaginary part next.
extern "C" void zgemm_(const char *transa, const char *transb, const int *m, const int *n,
                       const int *k, const dcomplex *alpha, const dcomplex *a, const int *lda,
                       const dcomplex *b, const int *ldb, const dcomplex *beta, dcomplex *c,
                       const int *ldc, std::size_t, std::size_t);

namespace {

// The fixture holds no state; it exists because TYPED_TEST needs a class template to instantiate
// for each kind.
template <class K>
class Products : public ::testing::Test {};
using Kinds = ::testing::Types<RealKind, IntKind, ComplexKind>;
// Each TYPED_TEST below is compiled once per kind with TypeParam naming it, so a body has to be
// valid for all three or select its kind-specific calls with if constexpr.
TYPED_TEST_SUITE(Products, Kinds);

// Reference C := alpha op(A) op(B) + beta C by plain loops in the documented
// accumulation order: row updates C(i,k) += (op(A)(i,j) alpha) B(j,k) when B
// is not transposed, dot products s = sum_k op(A)(i,k) B(j,k) otherwise.
template <class K>
std::vector<typename K::T> reference_gemm(bool ta, bool tb, typename K::T alpha,
                                          const typename K::Mat *A, const typename K::Mat *B,
                                          typename K::T beta, const typename K::Mat *C) {
  using T = typename K::T;
  // The inner size is taken from A alone, so the caller has to supply a B whose op(B) has that
  // many rows. For a 2 x 3 A with ta set, rows is 3 and inner is 2.
  const int rows = ta ? A->n : A->m, cols = tb ? B->m : B->n, inner = ta ? A->m : A->n;
  // Both lambdas take indices of the transposed view and map them to row-major storage. For a
  // transposed 2 x 3 A, a(2, 1) reads array[1 * 3 + 2], the last stored entry.
  auto a = [&](int i, int j) { return ta ? A->array[j * A->n + i] : A->array[i * A->n + j]; };
  auto b = [&](int i, int j) { return tb ? B->array[j * B->n + i] : B->array[i * B->n + j]; };
  // Starting from zeros means C is not read when beta is zero, so C may then have any shape, even
  // empty. With any other beta it must already hold rows * cols entries.
  std::vector<T> c(static_cast<std::size_t>(rows) * cols, K::val(0));
  const bool beta_zero = same(beta, K::val(0)), beta_one = same(beta, K::val(1));
  // A beta of one copies C without a multiplication; other nonzero values scale each entry once,
  // before any product term is added.
  if (!beta_zero)
    for (int k = 0; k < rows * cols; k++) c[k] = beta_one ? C->array[k] : rmul(C->array[k], beta);
  // With alpha zero the answer is beta C, and the entries of A and B are not read.
  if (same(alpha, K::val(0))) return c;
  for (int i = 0; i < rows; i++) {
    if (!tb) {
      for (int j = 0; j < inner; j++) {
        // Here alpha is folded into the A entry before B is touched. Floating-point rounding
        // depends on this grouping, so moving alpha elsewhere could break the comparison through
        // same().
        const T w = rmul(a(i, j), alpha);
        for (int k = 0; k < cols; k++) c[i * cols + k] = radd(rmul(b(j, k), w), c[i * cols + k]);
      }
    } else {
      for (int j = 0; j < cols; j++) {
        // In this branch alpha multiplies the finished sum instead of each term. The two groupings
        // are equal on paper but may round differently, which is why the branch is chosen by tb.
        T s = K::val(0);
        for (int k = 0; k < inner; k++) s = radd(s, rmul(a(i, k), b(k, j)));
        c[i * cols + j] = radd(rmul(s, alpha), c[i * cols + j]);
      }
    }
  }
  return c;
}

// Runs 7 x 3 shapes with 4 transposition pairs and 9 scalar pairs, 756 products per kind, each on
// freshly drawn operands.
TYPED_TEST(Products, DgemmMatchesPlainLoopsForAllTranspositionsAndScalars) {
  using K = TypeParam;
  Gen g(7);
  // Zero, one and a general value reach the separate paths for skipping, copying and scaling.
  const double scalars[] = {0.0, 1.0, -2.5};
  // The letters mix upper and lower case so that both spellings are accepted as arguments. The
  // booleans tA and tB compare with exactly 't' and 'T', so changing these arrays means changing
  // those tests too.
  const char transA[] = {'N', 't'}, transB[] = {'n', 'T'};
  for (int m = 1; m <= 7; m++)
    for (int n : {1, 3, 4}) {
      // Keeps the inner size between 1 and 5 while varying it with the shape: m = 1, n = 3 gives
      // 5, and m = 7, n = 3 gives 1.
      const int inner = (m + n) % 5 + 1;
      for (char ta : transA)
        for (char tb : transB)
          for (double al : scalars)
            for (double be : scalars) {
              const bool tA = ta == 't', tB = tb == 'T';
              // The stored shape is swapped for a transposed operand, so that op(A) is m x inner
              // and op(B) is inner x n in every combination.
              auto *A = random_mat<K>(tA ? inner : m, tA ? m : inner, g);
              auto *B = random_mat<K>(tB ? n : inner, tB ? inner : n, g);
              auto *C = random_mat<K>(m, n, g);
              // Has to run before K::dgemm, which overwrites the C that the beta term needs.
              const auto expect = reference_gemm<K>(tA, tB, K::val(al), A, B, K::val(be), C);
              K::dgemm(ta, tb, K::val(al), A, B, K::val(be), C);
              // The shape is asserted first because the loop below indexes m * n entries of C.
              ASSERT_EQ(C->m, m);
              ASSERT_EQ(C->n, n);
              for (int k = 0; k < m * n; k++)
                ASSERT_TRUE(same(C->array[k], expect[k]))
                    << "m=" << m << " n=" << n << " trans=" << ta << tb << " alpha=" << al
                    << " beta=" << be << " k=" << k;
              K::free(&A);
              K::free(&B);
              K::free(&C);
            }
    }
}

TYPED_TEST(Products, DgemmBetaZeroResizesAndAlphaZeroSkipsTheProduct) {
  using K = TypeParam;
  Gen g(3);
  auto *A = random_mat<K>(2, 3, g);
  auto *B = random_mat<K>(3, 4, g);
  // C starts out empty, so the 2 x 4 shape asserted below can only come from the call resizing it.
  auto *C = K::mat_new();
  // 'x' is no transposition; beta 0 and alpha 0 give a zero rows x cols matrix.
  K::dgemm('x', 'N', K::val(0), A, B, K::val(0), C);
  ASSERT_EQ(C->m, 2);
  ASSERT_EQ(C->n, 4);
  for (int k = 0; k < C->mn; k++) EXPECT_TRUE(same(C->array[k], K::val(0)));
  // The transposed operand is copied: A is unchanged afterwards.
  auto *At = random_mat<K>(3, 2, g);
  // A separate copy of the contents is needed, since comparing At with itself after the call would
  // prove nothing.
  std::vector<typename K::T> before(At->array, At->array + At->mn);
  // The 3 x 2 At becomes 2 x 3 once transposed, which fits the 3 x 4 B and leaves C at 2 x 4.
  K::dgemm('T', 'N', K::val(1), At, B, K::val(0), C);
  for (int k = 0; k < At->mn; k++) EXPECT_TRUE(same(At->array[k], before[k]));
  K::free(&A);
  K::free(&At);
  K::free(&B);
  K::free(&C);
}

// With the destination also an operand, writing results directly would corrupt entries still to be
// read. Square 4 x 4 operands keep the destination's size unchanged, so only the values are at
// stake.
TYPED_TEST(Products, ResultSharingAnOperandIsComputedFromItsOldValue) {
  using K = TypeParam;
  Gen g(11);
  auto *A = random_mat<K>(4, 4, g);
  auto *B = random_mat<K>(4, 4, g);
  // Computed into a separate matrix while A still holds its old entries.
  auto *expect = K::mult_mat(A, B);
  K::dgemm('N', 'N', K::val(1), A, B, K::val(0), A);  // A := A B
  for (int k = 0; k < 16; k++) EXPECT_TRUE(same(A->array[k], expect->array[k]));
  K::free(&expect);
  // B was only read by the first call, so its original values are still available for the square.
  expect = K::mult_mat(B, B);
  K::dgemm('N', 'N', K::val(1), B, B, K::val(0), B);  // B := B B
  for (int k = 0; k < 16; k++) EXPECT_TRUE(same(B->array[k], expect->array[k]));
  K::free(&expect);
  K::free(&A);
  K::free(&B);
}

// Entry (i, j) of A scales a whole 4 x 5 copy of B, whose top left corner sits at row i * 4 and
// column j * 5 of the result.
TYPED_TEST(Products, KroneckerProductLayout) {
  using K = TypeParam;
  Gen g(5);
  auto *A = random_mat<K>(2, 3, g);
  auto *B = random_mat<K>(4, 5, g);
  auto *R = K::kron(A, B);
  ASSERT_EQ(R->m, 8);
  ASSERT_EQ(R->n, 15);
  // At the last step i = 1, j = 2, k = 3, l = 4 the position is row 7, column 14, thus index 7 *
  // 15 + 14 = 119, the last of 120, and it must equal A entry 5 times B entry 19.
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 3; j++)
      for (int k = 0; k < 4; k++)
        for (int l = 0; l < 5; l++)
          EXPECT_TRUE(same(R->array[(i * 4 + k) * 15 + j * 5 + l],
                           rmul(A->array[i * 3 + j], B->array[k * 5 + l])));
  K::free(&A);
  K::free(&B);
  K::free(&R);
}

// Follows y := lambda op(A) x + mu y through a chain of calls on one y, so each step relies on the
// value left by the one before. The initial size 5 fits neither 2 nor 3, which makes both resizes
// visible.
TYPED_TEST(Products, DgemvScalingSteps) {
  using K = TypeParam;
  Gen g(9);
  auto *A = random_mat<K>(3, 2, g);
  auto *x = random_vec<K>(2, g);
  auto *y = random_vec<K>(5, g);
  // mu 0 resizes and clears y even when lambda is 0; an invalid trans is
  // then never examined and counts as transposed for the size.
  K::dgemv('x', K::val(0), A, x, K::val(0), y);
  // The size 2 is the column count of A. An x of 2 entries would not fit a transposed product, yet
  // the call succeeds because lambda 0 leaves no product to form.
  ASSERT_EQ(y->size, 2);
  for (int k = 0; k < 2; k++) EXPECT_TRUE(same(y->array[k], K::val(0)));
  K::dgemv('N', K::val(0), A, x, K::val(0), y);
  ASSERT_EQ(y->size, 3);
  // y := A x, then y := A x + 2 y = 3 A x (exact in every kind for these sums).
  K::dgemv('N', K::val(1), A, x, K::val(0), y);
  // Keeps A x, since y is overwritten by the next call and later expectations are built from this
  // copy.
  std::vector<typename K::T> ax(y->array, y->array + 3);
  K::dgemv('N', K::val(1), A, x, K::val(2), y);
  for (int i = 0; i < 3; i++) EXPECT_TRUE(same(y->array[i], radd(ax[i], rmul(K::val(2), ax[i]))));
  // mu 1 adds to the old y.
  K::dgemv('n', K::val(-1), A, x, K::val(1), y);
  for (int i = 0; i < 3; i++) {
    typename K::T s = K::val(0);
    for (int j = 0; j < 2; j++) s = radd(s, rmul(A->array[i * 2 + j], x->array[j]));
    // Rebuilds the old y, which the call has replaced. The expected entry is then -A x + 3 A x,
    // formed in the same grouping as the update.
    const typename K::T prev = radd(ax[i], rmul(K::val(2), ax[i]));
    EXPECT_TRUE(same(y->array[i], radd(rmul(s, K::val(-1)), prev)));
  }
  K::free(&A);
  K::vfree(&x);
  K::vfree(&y);
}

// The shorthands return a new vector that the caller frees; each must match dgemv with scalars 1
// and 0.
TYPED_TEST(Products, MatrixVectorShorthandsAgreeWithDgemv) {
  using K = TypeParam;
  Gen g(13);
  auto *A = random_mat<K>(4, 3, g);
  auto *x3 = random_vec<K>(3, g);
  auto *x4 = random_vec<K>(4, g);
  auto *y = K::vnew();
  K::dgemv('N', K::val(1), A, x3, K::val(0), y);
  typename K::Vec *p = nullptr;
  // The C functions take kind-specific pointer types, so the branches not chosen must be discarded
  // at compile time; an ordinary if would not compile.
  if constexpr (std::is_same_v<K, RealKind>)
    p = kova_mat_mult_vect(A, x3);
  else if constexpr (std::is_same_v<K, IntKind>)
    p = kova_mat_int_mult_vect(A, x3);
  else
    p = kova_mat_complex_mult_vect(A, x3);
  ASSERT_EQ(p->size, 4);
  for (int i = 0; i < 4; i++) EXPECT_TRUE(same(p->array[i], y->array[i]));
  // Released here because p is about to be reused for the transposed result.
  K::vfree(&p);
  K::dgemv('T', K::val(1), A, x4, K::val(0), y);
  if constexpr (std::is_same_v<K, RealKind>)
    p = kova_mat_mult_vect_transpose(A, x4);
  else if constexpr (std::is_same_v<K, IntKind>)
    p = kova_mat_int_mult_vect_transpose(A, x4);
  else
    p = kova_mat_complex_mult_vect_transpose(A, x4);
  ASSERT_EQ(p->size, 3);
  for (int i = 0; i < 3; i++) EXPECT_TRUE(same(p->array[i], y->array[i]));
  // Aᵀx4 equals the plain transposed loop.
  for (int j = 0; j < 3; j++) {
    typename K::T s = K::val(0);
    for (int i = 0; i < 4; i++) s = radd(s, rmul(A->array[i * 3 + j], x4->array[i]));
    // Integer sums do not depend on the order of addition, so they can be compared exactly with
    // this loop; rounded sums in the other kinds could differ in the last bits.
    if constexpr (std::is_same_v<K, IntKind>) {
      EXPECT_EQ(p->array[j], s);
    }
  }
  K::vfree(&p);
  K::free(&A);
  K::vfree(&x3);
  K::vfree(&x4);
  K::vfree(&y);
}

// EXPECT_DEATH runs its statement in a child process, so the operands survive in the parent and
// still have to be freed at the end.
TEST(ProductsDeathTest, DgemvInvalidTransAborts) {
  KovaMat *A = kova_mat_create_from_scalar(2, 2, 1.0);
  KovaVect *x = kova_vect_create_from_scalar(2, 1.0);
  KovaVect *y = kova_vect_new();
  // Lambda is nonzero here, so trans is really examined, unlike the call with both scalars zero in
  // DgemvScalingSteps.
  EXPECT_DEATH(kova_mat_dgemv('x', 1.0, A, x, 0.0, y),
               "invalid value for trans in function kova_mat_dgemv \n");
  KovaMatInt *Ai = kova_mat_int_create_from_scalar(2, 2, 1);
  KovaVectInt *xi = kova_vect_int_create_from_scalar(2, 1);
  KovaVectInt *yi = kova_vect_int_new();
  EXPECT_DEATH(kova_mat_int_dgemv('q', 2, Ai, xi, 0, yi),
               "invalid value for trans in function kova_mat_dgemv");
  // A product whose inner dimensions differ would read past B.
  KovaMat *B = kova_mat_create_from_scalar(3, 2, 1.0);
  KovaMat *C = kova_mat_new();
  // A has 2 columns but B has 3 rows, so the call must stop before multiplying.
  EXPECT_DEATH(kova_mat_dgemm('N', 'N', 1.0, A, B, 0.0, C), "dimension mismatch");
  kova_mat_free(&A);
  kova_mat_free(&B);
  kova_mat_free(&C);
  kova_vect_free(&x);
  kova_vect_free(&y);
  kova_mat_int_free(&Ai);
  kova_vect_int_free(&xi);
  kova_vect_int_free(&yi);
}

// Independent check of the real product against the reference BLAS, on
// column-major data obtained by swapping the roles of the factors.
TEST(Products, RealDgemmAgreesWithReferenceBlas) {
  Gen g(17);
  for (int m : {1, 5, 9})
    for (int n : {2, 7})
      for (int k : {1, 6}) {
        // The order of the loops fixes which random draws go to which operand, so reordering them
        // changes the data of each case.
        for (char ta : {'N', 'T'})
          for (char tb : {'N', 'T'}) {
            KovaMat *A = random_mat<RealKind>(ta == 'N' ? m : k, ta == 'N' ? k : m, g);
            KovaMat *B = random_mat<RealKind>(tb == 'N' ? k : n, tb == 'N' ? n : k, g);
            KovaMat *C = random_mat<RealKind>(m, n, g);
            // The BLAS updates this copy of C in place. Its n x m column-major view with leading
            // dimension n is the same memory as the m x n row-major C. Likewise a 5 x 6 row-major
            // A passes as 6 x 5 with leading dimension 6, already transposed, so ta and tb are
            // handed over unchanged.
            std::vector<double> ref(C->array, C->array + C->mn);
            const double alpha = 0.75, beta = -1.25;
            // Row-major C = op(A) op(B) is column-major Cᵀ = op(B)ᵀ op(A)ᵀ.
            dgemm_(&tb, &ta, &n, &m, &k, &alpha, B->array, &B->n, A->array, &A->n, &beta,
                   ref.data(), &n, 1, 1);
            kova_mat_dgemm(ta, tb, alpha, A, B, beta, C);
            // The tolerance is absolute and allows for a different summation order, so it suits
            // only entries of modest size.
            for (int q = 0; q < m * n; q++) EXPECT_NEAR(C->array[q], ref[q], 1e-14);
            kova_mat_free(&A);
            kova_mat_free(&B);
            kova_mat_free(&C);
          }
      }
}

TEST(Products, ComplexDgemmAgreesWithReferenceBlasWithoutConjugation) {
  Gen g(19);
  // Three different sizes make any mix-up of dimensions show.
  const int m = 5, n = 4, k = 3;
  for (char ta : {'N', 'T'})
    for (char tb : {'N', 'T'}) {
      KovaMatComplex *A = random_mat<ComplexKind>(ta == 'N' ? m : k, ta == 'N' ? k : m, g);
      KovaMatComplex *B = random_mat<ComplexKind>(tb == 'N' ? k : n, tb == 'N' ? n : k, g);
      KovaMatComplex *C = random_mat<ComplexKind>(m, n, g);
      std::vector<dcomplex> ref(C->array, C->array + C->mn);
      // Both scalars have an imaginary part, so a conjugated factor or a wrong sign in the complex
      // product would alter the result.
      const dcomplex alpha{0.5, -1.5}, beta{2.0, 0.25};
      zgemm_(&tb, &ta, &n, &m, &k, &alpha, B->array, &B->n, A->array, &A->n, &beta, ref.data(), &n,
             1, 1);
      kova_mat_complex_dgemm(ta, tb, alpha, A, B, beta, C);
      for (int q = 0; q < m * n; q++) {
        EXPECT_NEAR(C->array[q].r, ref[q].r, 1e-14);
        EXPECT_NEAR(C->array[q].i, ref[q].i, 1e-14);
      }
      kova_mat_complex_free(&A);
      kova_mat_complex_free(&B);
      kova_mat_complex_free(&C);
    }
}

// Mixed-product identity (A ⊗ B)(C ⊗ D) = (A C) ⊗ (B D), exact on integers.
TEST(Products, KroneckerMixedProductIdentity) {
  Gen g(29);
  KovaMatInt *A = random_mat<IntKind>(2, 3, g), *C = random_mat<IntKind>(3, 2, g);
  KovaMatInt *B = random_mat<IntKind>(3, 4, g), *D = random_mat<IntKind>(4, 1, g);
  // AB is 6 x 12 and CD is 12 x 2, giving a 6 x 2 left side. On the right, AC is 2 x 2 and BD is 3
  // x 1, which gives 6 x 2 again.
  KovaMatInt *AB = kova_mat_int_kron(A, B), *CD = kova_mat_int_kron(C, D);
  KovaMatInt *lhs = kova_mat_int_mult_mat(AB, CD);
  // These start empty and take their shape from the inplace calls, whose first argument is the
  // destination; AC and BD must be filled before rhs.
  KovaMatInt *AC = kova_mat_int_new(), *BD = kova_mat_int_new(), *rhs = kova_mat_int_new();
  kova_mat_int_mult_mat_inplace(AC, A, C);
  kova_mat_int_mult_mat_inplace(BD, B, D);
  kova_mat_int_kron_inplace(rhs, AC, BD);
  EXPECT_EQ(kova_mat_int_eq(lhs, rhs), 1);
  EXPECT_EQ(lhs->m, 6);
  EXPECT_EQ(lhs->n, 2);
  for (KovaMatInt **p : {&A, &B, &C, &D, &AB, &CD, &lhs, &AC, &BD, &rhs}) kova_mat_int_free(p);
}

TEST(Products, RankOneUpdateAxpyAndBilinearForm) {
  KovaMat *A = kova_mat_create_from_zero(3, 4);
  const double xv[] = {1, 2}, yv[] = {3, 4, 5};
  KovaVect *x = kova_vect_create_from_ptr(2, xv);
  KovaVect *y = kova_vect_create_from_ptr(3, yv);
  kova_mat_dger(0.0, x, y, A);
  EXPECT_EQ(kova_mat_eq_all(A, 0.0), 1);
  kova_mat_dger(2.0, x, y, A);  // leading 2 x 3 block only
  // Each entry is 2 x_i y_j: index 6 is row 1, column 2, so 2 * 2 * 5 = 20. Column 3 and row 2 lie
  // outside the sizes of y and x and stay zero.
  const double expect[] = {6, 8, 10, 0, 12, 16, 20, 0, 0, 0, 0, 0};
  for (int k = 0; k < 12; k++) EXPECT_EQ(A->array[k], expect[k]);

  // xᵀ A y with x of size 2 reads the first two rows only.
  const double a9[] = {1, 2, 3, 4, 5, 6, 7, 8, 9}, y3[] = {1, 0, -1};
  KovaMat *S = kova_mat_create_from_ptr(3, 3, a9);
  KovaVect *y2 = kova_vect_create_from_ptr(3, y3);
  // Rows 0 and 1 of S each give -2 against y2, so the result is 1 * -2 + 2 * -2 = -6.
  EXPECT_EQ(kova_mat_scalar_prod(S, x, y2), 1.0 * (1 - 3) + 2.0 * (4 - 6));
  const dcomplex ca[] = {{0, 1}}, cx[] = {{0, 1}}, cy[] = {{0, 1}};
  KovaMatComplex *CA = kova_mat_complex_create_from_ptr(1, 1, ca);
  KovaVectComplex *CX = kova_vect_complex_create_from_ptr(1, cx);
  KovaVectComplex *CY = kova_vect_complex_create_from_ptr(1, cy);
  const dcomplex z = kova_mat_complex_scalar_prod(CA, CX, CY);  // i*i*i, no conjugation
  // The product i * i * i is -i; conjugating one factor would give +i.
  EXPECT_EQ(z.r, 0.0);
  EXPECT_EQ(z.i, -1.0);

  // axpy: a = 0 leaves Y alone even with NaN in X; a = 1 adds.
  KovaMat *X = kova_mat_create_from_scalar(3, 3, std::numeric_limits<double>::quiet_NaN());
  KovaMat *Y = kova_mat_create_from_ptr(3, 3, a9);
  // Multiplying NaN by zero would give NaN, so an unchanged Y shows that X does not enter the
  // result.
  kova_mat_axpy(0.0, X, Y);
  for (int k = 0; k < 9; k++) EXPECT_EQ(Y->array[k], a9[k]);
  kova_mat_axpy(1.0, S, Y);
  kova_mat_axpy(-0.5, S, Y);
  // Y went from a9 to 2 a9 and then lost half of S. These small multiples of one half are exact in
  // binary, which permits EXPECT_EQ.
  for (int k = 0; k < 9; k++) EXPECT_EQ(Y->array[k], 1.5 * a9[k]);

  kova_mat_free(&A);
  kova_mat_free(&S);
  kova_mat_free(&X);
  kova_mat_free(&Y);
  kova_vect_free(&x);
  kova_vect_free(&y);
  kova_vect_free(&y2);
  kova_mat_complex_free(&CA);
  kova_vect_complex_free(&CX);
  kova_vect_complex_free(&CY);
}

// The shorthands must return a real vector of size 0 for empty input, not a null pointer, so
// callers can read its size and free it as usual.
TEST(Products, EmptyOperands) {
  KovaMat *E = kova_mat_new();
  KovaVect *x = kova_vect_new();
  KovaVect *p = kova_mat_mult_vect(E, x);
  KovaVect *q = kova_mat_mult_vect_transpose(E, x);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(p->size, 0);
  EXPECT_EQ(q->size, 0);
  KovaMat *K = kova_mat_kron(E, E);
  EXPECT_EQ(K->mn, 0);
  KovaMat *A = kova_mat_new(), *B = kova_mat_new();
  // C begins with 6 entries so that the product of two empty matrices has to shrink it.
  KovaMat *C = kova_mat_create_from_scalar(3, 2, 5.0);
  kova_mat_dgemm('N', 'N', 1.0, A, B, 0.0, C);
  EXPECT_EQ(C->mn, 0);
  kova_mat_free(&E);
  kova_mat_free(&K);
  kova_mat_free(&A);
  kova_mat_free(&B);
  kova_mat_free(&C);
  kova_vect_free(&x);
  kova_vect_free(&p);
  kova_vect_free(&q);
}

}  // namespace
