/*
 * Checks predicate searches, sorting with a recorded permutation, and integer matrix equality. A
 * find call takes a string describing its operands, gathers their values at each position into an
 * array and passes it to a predicate; the matching positions land in one or two index vectors.
 * Sorting works in place, so the tests keep or restore the unsorted data to check the permutation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "tests/kova/matops/kinds.h"

using namespace matops_test;

namespace {

// Predicates receive one value per operand, in the order of the descriptor string. With "mr", t[0]
// is the matrix entry and t[1] the scalar.
int greater(const double *t) { return t[0] > t[1] ? 1 : 0; }
// Returns a nonzero value other than 1, to show that nonzero alone does not select.
int returns_two(const double *) { return 2; }
int both_positive(const double *t) { return t[0] > 0 && t[1] > 0; }
int int_even(const int *t) { return t[0] % 2 == 0; }
int imag_is(const dcomplex *t) { return t[0].i == t[1].i; }

TEST(Search, FindRowsColumnsAndPositions) {
  const double a[] = {0.1, 0.9, 0.5, 0.7, 0.2, 0.6};
  KovaMat *A = kova_mat_create_from_ptr(2, 3, a);
  KovaVectInt *indi = kova_vect_int_new(), *indj = kova_vect_int_new();
  // Selects 0.9, 0.7 and 0.6 in row-major order; 0.5 is left out because the comparison is strict.
  ASSERT_EQ(kova_mat_find(indi, indj, "mr", greater, A, 0.5), 0);
  const int ei[] = {0, 1, 1}, ej[] = {1, 0, 2};
  ASSERT_EQ(indi->size, 3);
  ASSERT_EQ(indj->size, 3);
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(indi->array[k], ei[k]);
    EXPECT_EQ(indj->array[k], ej[k]);
  }
  ASSERT_EQ(kova_mat_find(indi, nullptr, "mr", greater, A, 0.5), 0);
  // Without indj the results are storage positions i * 3 + j, so (1, 2) becomes 5.
  const int ep[] = {1, 3, 5};
  ASSERT_EQ(indi->size, 3);
  for (int k = 0; k < 3; k++) EXPECT_EQ(indi->array[k], ep[k]);
  // Only a return of exactly 1 selects.
  ASSERT_EQ(kova_mat_find(indi, nullptr, "m", returns_two, A), 0);
  EXPECT_EQ(indi->size, 0);
  // Two matrices read at the same positions.
  KovaMat *B = kova_mat_create_from_scalar(2, 3, -1.0);
  // All of A is positive, so the only match is where B is positive too.
  kova_mat_set(B, 1, 2, 1.0);
  ASSERT_EQ(kova_mat_find(indi, indj, "mm", both_positive, A, B), 0);
  ASSERT_EQ(indi->size, 1);
  EXPECT_EQ(indi->array[0], 1);
  EXPECT_EQ(indj->array[0], 2);

  // Invalid characters and mismatched shapes fail and leave indi alone.
  const int before = indi->size;
  EXPECT_EQ(kova_mat_find(indi, nullptr, "mx", greater, A, 0.5), 1);
  EXPECT_EQ(indi->size, before);
  KovaMat *C = kova_mat_create_from_scalar(3, 2, 1.0);
  // Both matrices have 6 entries, but 2 x 3 and 3 x 2 count as different shapes.
  EXPECT_EQ(kova_mat_find(indi, indj, "mm", both_positive, A, C), 1);
  EXPECT_EQ(indi->size, before);
  // Without a matrix nothing is searched.
  EXPECT_EQ(kova_mat_find(indi, indj, "r", greater, 0.5), 0);
  // Unlike a failed call, a search without a matrix succeeds and empties both vectors, which held
  // one entry each.
  EXPECT_EQ(indi->size, 0);
  EXPECT_EQ(indj->size, 0);

  const int ia[] = {1, 2, 3, 4};
  KovaMatInt *I = kova_mat_int_create_from_ptr(2, 2, ia);
  ASSERT_EQ(kova_mat_int_find(indi, nullptr, "m", int_even, I), 0);
  ASSERT_EQ(indi->size, 2);
  EXPECT_EQ(indi->array[1], 3);
  const dcomplex za[] = {{1, 2}, {3, 4}};
  KovaMatComplex *Z = kova_mat_complex_create_from_ptr(1, 2, za);
  // Only imaginary parts are compared, so the scalar with real part 0 still matches 3 + 4i in
  // column 1.
  ASSERT_EQ(kova_mat_complex_find(indi, indj, "mr", imag_is, Z, dcomplex{0, 4}), 0);
  ASSERT_EQ(indi->size, 1);
  EXPECT_EQ(indj->array[0], 1);

  kova_mat_free(&A);
  kova_mat_free(&B);
  kova_mat_free(&C);
  kova_mat_int_free(&I);
  kova_mat_complex_free(&Z);
  kova_vect_int_free(&indi);
  kova_vect_int_free(&indj);
}

TEST(SearchDeathTest, InvalidDirectionOrOrderIsFatal) {
  KovaMat *A = kova_mat_create_from_scalar(2, 2, 1.0);
  EXPECT_DEATH(kova_mat_qsort(A, 'c', 'x'), "unknow order in function kova_mat_qsort");
  EXPECT_DEATH(kova_mat_qsort(A, 'x', 'i'), "unknown direction in function kova_mat_qsort_aux");
  kova_mat_free(&A);
}

TEST(Search, RowAndColumnSortsWithPermutation) {
  const double row[] = {3, 1, 2};
  KovaMat *A = kova_mat_create_from_ptr(1, 3, row);
  KovaMatInt *t = kova_mat_int_new();
  // Direction 'c' orders the entries within each row, and t records the original column: the
  // smallest value, 1, came from column 1.
  kova_mat_qsort_index(A, t, 'c', 'i');
  const double inc[] = {1, 2, 3};
  const int tin[] = {1, 2, 0};
  ASSERT_EQ(t->m, 1);
  ASSERT_EQ(t->n, 3);
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(A->array[k], inc[k]);
    EXPECT_EQ(t->array[k], tin[k]);
  }
  // The first sort changed A, so the row has to be restored before the descending sort.
  kova_mat_set_from_ptr(A, row);
  kova_mat_qsort_index(A, t, 'c', 'd');
  const double dec[] = {3, 2, 1};
  const int tde[] = {0, 2, 1};
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(A->array[k], dec[k]);
    EXPECT_EQ(t->array[k], tde[k]);
  }

  // Columns of a larger matrix: each sorted, and t maps back to the
  // original rows; the other columns' entries stay in their columns.
  Gen g(23);
  KovaMat *B = random_mat<RealKind>(50, 4, g);
  KovaMat *B0 = kova_mat_copy(B);
  // Direction 'r' orders each column by itself, and t, last 1 x 3, must be resized to match B.
  kova_mat_qsort_index(B, t, 'r', 'd');
  ASSERT_EQ(t->m, 50);
  for (int j = 0; j < 4; j++) {
    for (int i = 0; i < 50; i++) {
      // Looks up the original row in t and reads the untouched copy, which holds for ties in any
      // order.
      EXPECT_EQ(kova_mat_get(B, i, j), kova_mat_get(B0, kova_mat_int_get(t, i, j), j));
      if (i > 0) {
        EXPECT_GE(kova_mat_get(B, i - 1, j), kova_mat_get(B, i, j));
      }
    }
  }
  KovaMatInt *I = random_mat<IntKind>(5, 40, g);
  kova_mat_int_qsort(I, 'c', 'i');
  // Row i occupies 40 consecutive entries from i * 40, so each row can be checked as a plain
  // range.
  for (int i = 0; i < 5; i++)
    EXPECT_TRUE(std::is_sorted(I->array + i * 40, I->array + (i + 1) * 40));
  kova_mat_free(&A);
  kova_mat_free(&B);
  kova_mat_free(&B0);
  kova_mat_int_free(&t);
  kova_mat_int_free(&I);
}

TEST(Search, IntegerEquality) {
  const int a[] = {1, 2, 3, 4, 5, 6};
  KovaMatInt *A = kova_mat_int_create_from_ptr(2, 3, a);
  KovaMatInt *B = kova_mat_int_create_from_ptr(3, 2, a);
  KovaMatInt *C = kova_mat_int_create_from_ptr(2, 3, a);
  // A and B share the same six stored values; the shape alone must make them unequal.
  EXPECT_EQ(kova_mat_int_isequal(A, B), 0);
  EXPECT_EQ(kova_mat_int_isequal(A, C), 1);
  C->array[5] = 0;
  EXPECT_EQ(kova_mat_int_isequal(A, C), 0);
  KovaMatInt *E1 = kova_mat_int_new(), *E2 = kova_mat_int_new();
  EXPECT_EQ(kova_mat_int_isequal(E1, E2), 1);
  for (KovaMatInt **p : {&A, &B, &C, &E1, &E2}) kova_mat_int_free(p);
}

}  // namespace
