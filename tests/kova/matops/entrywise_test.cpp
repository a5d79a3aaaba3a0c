/*
 * Checks the elementwise arithmetic, callback maps, sums, products and running totals of the
 * matrix library against small results worked out by hand. Matrices are filled row by row, so
 * entry (i, j) sits at array[i * n + j]. Many of the operations overwrite their first argument, so
 * an expectation often depends on the calls before it in the same test. Fatal errors are tested in
 * a child process, which leaves the parent's matrices valid and still to be freed.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "tests/kova/matops/kinds.h"

using namespace matops_test;

namespace {

// Counts the calls of twice. The Maps test must reset it before the map it measures, since the
// later in-place map adds to it too.
int calls = 0;
double twice(double x) {
  calls++;
  return 2 * x;
}
// Not commutative, so a map that swapped its two arguments would give a different result.
double minus(double a, double b) { return a - b; }
dcomplex csq(dcomplex z) { return Cmul(z, z); }

TEST(Entrywise, ScalarAndTermwiseArithmetic) {
  const double a[] = {1, -2, 3, 0};
  KovaMat *A = kova_mat_create_from_ptr(2, 2, a);
  // The three scalar steps add up in place: -2 becomes -1, then -3, then -3.5.
  kova_mat_plus_scalar(A, 1);
  kova_mat_mult_scalar(A, 3);
  kova_mat_minus_scalar(A, 0.5);
  const double e1[] = {5.5, -3.5, 11.5, 2.5};
  for (int k = 0; k < 4; k++) EXPECT_EQ(A->array[k], e1[k]);
  KovaMat *B = kova_mat_create_from_ptr(2, 2, a);
  kova_mat_div_scalar(B, 0.0);  // IEEE: +inf, -inf, +inf, NaN
  EXPECT_TRUE(std::isinf(B->array[0]) && B->array[0] > 0);
  EXPECT_TRUE(std::isinf(B->array[1]) && B->array[1] < 0);
  EXPECT_TRUE(std::isnan(B->array[3]));
  KovaMat *C = kova_mat_create_from_ptr(2, 2, a);
  KovaMat *D = kova_mat_create_from_scalar(2, 2, 4.0);
  // For the entry -2 the steps give -8, -4, -1 and -5. Scaling by 4 is exact in binary, so plain
  // equality is enough.
  kova_mat_mult_mat_term(C, D);
  kova_mat_plus_mat(C, D);
  kova_mat_div_mat_term(C, D);
  kova_mat_minus_mat(C, D);
  for (int k = 0; k < 4; k++) EXPECT_EQ(C->array[k], (a[k] * 4 + 4) / 4 - 4);

  const int ia[] = {-3, 7, INT_MAX, 5};
  KovaMatInt *I = kova_mat_int_create_from_ptr(2, 2, ia);
  kova_mat_int_div_scalar(I, 2);  // truncates toward zero
  EXPECT_EQ(I->array[0], -1);
  EXPECT_EQ(I->array[1], 3);
  kova_mat_int_plus_scalar(I, INT_MAX);  // wraps, no undefined behaviour
  // The expected value is formed in unsigned arithmetic, where wrapping is defined: 3 + INT_MAX
  // becomes INT_MIN + 2 after the cast.
  EXPECT_EQ(I->array[1], static_cast<int>(3u + static_cast<unsigned>(INT_MAX)));

  const dcomplex ca[] = {{1, 1}, {0, 2}};
  KovaMatComplex *Z = kova_mat_complex_create_from_ptr(1, 2, ca);
  // Dividing by i turns 1 + i into 1 - i, and 2i into 2.
  kova_mat_complex_div_scalar(Z, dcomplex{0, 1});
  EXPECT_EQ(Z->array[0].r, 1.0);
  EXPECT_EQ(Z->array[0].i, -1.0);
  EXPECT_EQ(Z->array[1].r, 2.0);

  const int hd[] = {2, 3};
  for (KovaMat **p : {&A, &B, &C, &D}) kova_mat_free(p);
  kova_mat_int_free(&I);
  kova_mat_complex_free(&Z);
  (void)hd;
}

TEST(EntrywiseDeathTest, IntegerDivisionByZeroIsReported) {
  KovaMatInt *I = kova_mat_int_create_from_scalar(2, 2, 3);
  EXPECT_DEATH(kova_mat_int_div_scalar(I, 0),
               "division by zero in function kova_mat_int_div_scalar");
  kova_mat_int_free(&I);
}

TEST(Entrywise, Maps) {
  const double a[] = {1, 2, 3, 4, 5, 6};
  KovaMat *src = kova_mat_create_from_ptr(2, 3, a);
  KovaMat *dst = kova_mat_new();
  calls = 0;
  kova_mat_map(dst, src, twice);
  EXPECT_EQ(calls, 6);
  ASSERT_EQ(dst->m, 2);
  ASSERT_EQ(dst->n, 3);
  for (int k = 0; k < 6; k++) EXPECT_EQ(dst->array[k], 2 * a[k]);
  // dst holds 2a and src holds a, so lhs minus rhs gives a; the reverse order would give -a.
  kova_mat_map_mat_inplace(dst, src, minus);  // first argument from lhs
  for (int k = 0; k < 6; k++) EXPECT_EQ(dst->array[k], a[k]);
  KovaMat *out = kova_mat_new();
  // dst now equals src, so the difference is zero in every entry.
  kova_mat_map_mat(out, dst, src, minus);
  EXPECT_EQ(kova_mat_eq_all(out, 0.0), 1);
  kova_mat_map_inplace(src, twice);
  EXPECT_EQ(src->array[5], 12);
  const dcomplex z[] = {{0, 1}};
  KovaMatComplex *Z = kova_mat_complex_create_from_ptr(1, 1, z);
  kova_mat_complex_map_inplace(Z, csq);
  EXPECT_EQ(Z->array[0].r, -1.0);
  kova_mat_complex_free(&Z);
  kova_mat_free(&src);
  kova_mat_free(&dst);
  kova_mat_free(&out);
}

TEST(Entrywise, Reductions) {
  KovaMat *E = kova_mat_new();
  // An empty matrix yields the neutral element: 0 for a sum and 1 for a product.
  EXPECT_EQ(kova_mat_sum(E), 0.0);
  EXPECT_EQ(kova_mat_prod(E), 1.0);
  KovaMatComplex *EC = kova_mat_complex_new();
  EXPECT_EQ(kova_mat_complex_prod(EC).r, 1.0);
  EXPECT_EQ(kova_mat_complex_prod(EC).i, 0.0);

  const double a[] = {1, 2, 3, 4, 5, 6};
  KovaMat *A = kova_mat_create_from_ptr(2, 3, a);
  EXPECT_EQ(kova_mat_sum(A), 21.0);
  EXPECT_EQ(kova_mat_prod(A), 720.0);
  KovaVect *y = kova_vect_new();
  // 'r' runs down the rows and leaves one result per column, here 1 + 4 = 5 and 3 + 6 = 9. 'c'
  // runs across the columns and leaves one per row, here 4 + 5 + 6 = 15. The output vector is
  // resized to match.
  kova_mat_sum_vect(y, A, 'r');
  ASSERT_EQ(y->size, 3);
  EXPECT_EQ(y->array[0], 5);
  EXPECT_EQ(y->array[2], 9);
  kova_mat_sum_vect(y, A, 'c');
  ASSERT_EQ(y->size, 2);
  EXPECT_EQ(y->array[1], 15);
  kova_mat_prod_vect(y, A, 'r');
  ASSERT_EQ(y->size, 3);
  EXPECT_EQ(y->array[1], 10);
  kova_mat_prod_vect(y, A, 'c');
  EXPECT_EQ(y->array[0], 6);
  EXPECT_EQ(y->array[1], 120);

  const int row[] = {1, 2, 3, 4};
  KovaMatInt *R = kova_mat_int_create_from_ptr(1, 4, row);
  kova_mat_int_cumprod(R, 'c');
  const int e[] = {1, 2, 6, 24};
  for (int k = 0; k < 4; k++) EXPECT_EQ(R->array[k], e[k]);
  kova_mat_int_cumsum(R, 'r');  // a single row: nothing changes
  for (int k = 0; k < 4; k++) EXPECT_EQ(R->array[k], e[k]);
  kova_mat_cumsum(A, 'r');
  const double cs[] = {1, 2, 3, 5, 7, 9};
  for (int k = 0; k < 6; k++) EXPECT_EQ(A->array[k], cs[k]);
  // Works on the result of the previous call, not on the original entries: the second row 5, 7, 9
  // becomes 5, 12, 21.
  kova_mat_cumsum(A, 'c');
  const double cc[] = {1, 3, 6, 5, 12, 21};
  for (int k = 0; k < 6; k++) EXPECT_EQ(A->array[k], cc[k]);

  kova_mat_free(&E);
  kova_mat_free(&A);
  kova_mat_complex_free(&EC);
  kova_mat_int_free(&R);
  kova_vect_free(&y);
}

TEST(EntrywiseDeathTest, InvalidDirectionIsFatalBeforeAnyChange) {
  KovaMat *A = kova_mat_create_from_scalar(2, 3, 1.0);
  KovaVect *y = kova_vect_create(5);
  EXPECT_DEATH(kova_mat_sum_vect(y, A, 'x'),
               "wrong char arg \\('c' or 'r'\\) in function kova_mat_sum_vect");
  EXPECT_EQ(y->size, 5);
  KovaMatInt *I = kova_mat_int_create_from_scalar(2, 2, 1);
  // The integer variant reports the function name without "int", so the pattern must leave it out
  // too.
  EXPECT_DEATH(kova_mat_int_cumsum(I, '*'),
               "wrong char arg \\('c' or 'r'\\) in function kova_mat_cumsum");
  // The direction letter is case-sensitive: 'C' is refused although 'c' is valid.
  EXPECT_DEATH(kova_mat_prod_vect(y, A, 'C'), "in function kova_mat_prod_vect");
  EXPECT_DEATH(kova_mat_cumprod(A, 0), "in function kova_mat_cumprod");
  kova_mat_free(&A);
  kova_mat_int_free(&I);
  kova_vect_free(&y);
}

}  // namespace
