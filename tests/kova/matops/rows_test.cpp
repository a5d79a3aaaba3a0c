/*
 * Exercises row, column and block access, non-owning views, row insertion and deletion,
 * transposition and trace on small matrices. Most inputs come from iota, whose entries equal their
 * storage index, so an expected number tells which cell it came from. The tests change one matrix
 * step by step, and later expectations depend on the earlier calls; views write into the storage
 * of the matrix they wrap, so that matrix has to outlive them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/kova/matops/kinds.h"

using namespace matops_test;

namespace {

// Entry (i, j) is i * n + j, for example 6 at (1, 2) of a 3 x 4 matrix. The caller frees the
// result.
KovaMat *iota(int m, int n) {
  KovaMat *M = kova_mat_create(m, n);
  for (int k = 0; k < M->mn; k++) M->array[k] = k;
  return M;
}

TEST(Rows, RowAndColumnCopies) {
  KovaMat *M = iota(3, 4);
  KovaVect *v = kova_vect_new();
  kova_mat_get_row(v, M, 1);
  ASSERT_EQ(v->size, 4);
  for (int j = 0; j < 4; j++) EXPECT_EQ(v->array[j], 4 + j);
  // Reuses v, which held 4 entries, so the call has to resize it to the 3 rows of M.
  kova_mat_get_col(v, M, 2);
  ASSERT_EQ(v->size, 3);
  for (int i = 0; i < 3; i++) EXPECT_EQ(v->array[i], 4 * i + 2);
  const double r[] = {-1, -2};
  KovaVect *two = kova_vect_create_from_ptr(2, r);
  kova_mat_set_row(M, two, 2);  // only the first two columns of row 2
  EXPECT_EQ(kova_mat_get(M, 2, 0), -1);
  EXPECT_EQ(kova_mat_get(M, 2, 1), -2);
  // Still 2 * 4 + 2 = 10, as the two-entry vector must not touch the rest of the row.
  EXPECT_EQ(kova_mat_get(M, 2, 2), 10);
  const double c[] = {7, 8, 9};
  kova_mat_set_col_from_ptr(M, c, 3);
  for (int i = 0; i < 3; i++) EXPECT_EQ(kova_mat_get(M, i, 3), c[i]);
  // Swapping a row with itself must leave it intact.
  kova_mat_swap_rows(M, 0, 0);
  EXPECT_EQ(kova_mat_get(M, 0, 1), 1);
  kova_mat_swap_rows(M, 0, 2);
  EXPECT_EQ(kova_mat_get(M, 0, 0), -1);
  // The former row 0 is now row 2, still holding 1 in column 1.
  EXPECT_EQ(kova_mat_get(M, 2, 1), 1);
  kova_mat_free(&M);
  kova_vect_free(&v);
  kova_vect_free(&two);
}

TEST(Rows, ViewsWriteThrough) {
  KovaMat *M = iota(3, 4);
  // The view is a plain value with owner 0 and no capacity of its own, so it is not freed. It
  // points into M and is valid only while that storage stays in place.
  KovaVect row = kova_vect_wrap_mat_row(M, 1);
  EXPECT_EQ(row.size, 4);
  EXPECT_EQ(row.owner, 0);
  EXPECT_EQ(row.mem_size, 0);
  EXPECT_EQ(row.object.type, KOVA_VECT_TYPE);
  row.array[2] = 99;
  EXPECT_EQ(kova_mat_get(M, 1, 2), 99);

  KovaMat *N = iota(4, 3);
  KovaMat rows = kova_mat_wrap_mat_rows(N, 1, 2);
  EXPECT_EQ(rows.m, 2);
  EXPECT_EQ(rows.n, 3);
  EXPECT_EQ(rows.mn, 6);
  EXPECT_EQ(rows.object.type, KOVA_MAT_TYPE);
  EXPECT_EQ(kova_mat_get(&rows, 0, 0), 3);
  // A view of a view, then written through.
  KovaMat inner = kova_mat_wrap_mat_rows(&rows, 1, 1);
  // Row 0 of inner is row 1 of rows and so row 2 of N; the write has to pass through both views.
  kova_mat_set(&inner, 0, 0, -5);
  EXPECT_EQ(kova_mat_get(N, 2, 0), -5);

  KovaVect *v = kova_vect_create_from_scalar(5, 1.0);
  KovaMat col = kova_mat_wrap_vect(v);
  EXPECT_EQ(col.m, 5);
  EXPECT_EQ(col.n, 1);
  // A view refuses the new shape even though 1 x 5 has the same number of entries: the call
  // returns 0 and the shape stays as it was.
  EXPECT_EQ(kova_mat_resize(&col, 1, 5), 0);
  EXPECT_EQ(col.m, 5);
  EXPECT_EQ(col.n, 1);
  double buf[6] = {0, 1, 2, 3, 4, 5};
  KovaMat w = kova_mat_wrap_array(buf, 2, 3);
  EXPECT_EQ(w.mn, 6);
  EXPECT_EQ(w.owner, 0);
  EXPECT_EQ(kova_mat_get(&w, 1, 0), 3);
  // A matrix product into a row view of the right size is fine.
  KovaMat *I = kova_mat_create_from_zero(4, 4);
  kova_mat_set_id(I);
  // Takes only the first four of the six values in buf, to match the order of I.
  KovaVect x = kova_vect_wrap_array(buf, 4);
  // Writes 2 x = {0, 2, 4, 6} into row 1 of M, replacing the 99 stored earlier. No resize is
  // needed because the view already has 4 entries.
  kova_mat_dgemv('N', 2.0, I, &x, 0.0, &row);
  EXPECT_EQ(kova_mat_get(M, 1, 2), 4);
  kova_mat_free(&I);
  kova_mat_free(&M);
  kova_mat_free(&N);
  kova_vect_free(&v);
}

TEST(Rows, AddAndDeleteRows) {
  KovaMat *M = iota(2, 3);
  const double r[] = {7, 8, 9};
  KovaVect *v = kova_vect_create_from_ptr(3, r);
  // An index equal to the row count is allowed and appends; the capacity grows to 9.
  kova_mat_add_row(M, 2, v);  // append
  ASSERT_EQ(M->m, 3);
  EXPECT_EQ(M->mn, 9);
  EXPECT_EQ(M->mem_size, 9);
  EXPECT_EQ(kova_mat_get(M, 2, 1), 8);
  kova_mat_del_row(M, 2);  // the last row: only m shrinks
  EXPECT_EQ(M->m, 2);
  // Capacity outlives the deletion, and this is what lets the next insertion keep the same
  // storage.
  EXPECT_EQ(M->mem_size, 9);
  EXPECT_EQ(kova_mat_get(M, 1, 2), 5);
  // Insertion at 0 within capacity: no reallocation, every row shifts down.
  const double *storage = M->array;
  kova_mat_add_row(M, 0, v);
  EXPECT_EQ(M->array, storage);
  const double expect[] = {7, 8, 9, 0, 1, 2, 3, 4, 5};
  for (int k = 0; k < 9; k++) EXPECT_EQ(M->array[k], expect[k]);
  // Deleting a middle row moves the later rows up, so {3, 4, 5} follows {7, 8, 9}.
  kova_mat_del_row(M, 1);
  const double after[] = {7, 8, 9, 3, 4, 5};
  ASSERT_EQ(M->mn, 6);
  for (int k = 0; k < 6; k++) EXPECT_EQ(M->array[k], after[k]);
  EXPECT_EQ(M->mem_size, 9);
  // Without a vector the new row repeats the row it was inserted before.
  kova_mat_add_row(M, 1, nullptr);
  // The old row 1 has moved to row 2, and the new row 1 holds the same values.
  for (int j = 0; j < 3; j++) EXPECT_EQ(kova_mat_get(M, 1, j), kova_mat_get(M, 2, j));
  KovaMat *E = kova_mat_new();
  kova_mat_add_row(E, 0, nullptr);
  EXPECT_EQ(E->m, 1);
  // A row added to an empty matrix has no columns, giving a 1 x 0 matrix.
  EXPECT_EQ(E->n, 0);
  kova_mat_free(&E);
  kova_mat_free(&M);
  kova_vect_free(&v);
}

TEST(RowsDeathTest, ViewsCannotGrowAndDestinationsMustFit) {
  KovaMat *M = iota(2, 3);
  KovaMat view = kova_mat_wrap_mat_rows(M, 0, 0);
  EXPECT_DEATH(kova_mat_add_row(&view, 0, nullptr), "a view cannot grow");
  KovaVect v = kova_vect_wrap_mat_row(M, 0);
  // Column 0 has 2 entries but the view has 3, and a view cannot be resized to fit.
  EXPECT_DEATH(kova_mat_get_col(&v, M, 0), "owner == 0 and size mismatch");
  // Valid indices are 0 and 1, so the row count itself is already out of range for deletion.
  EXPECT_DEATH(kova_mat_del_row(M, 2), "row index out of range");
  kova_mat_free(&M);
}

TEST(Rows, BlocksTransposesAndTrace) {
  KovaMat *M = iota(3, 3);
  KovaMat *S = kova_mat_new();
  // The four numbers are first row, row count, first column and column count: 2 rows from row 1
  // and 2 columns from column 0.
  kova_mat_extract_subblock(S, M, 1, 2, 0, 2);
  ASSERT_EQ(S->m, 2);
  ASSERT_EQ(S->n, 2);
  const double blk[] = {3, 4, 6, 7};
  for (int k = 0; k < 4; k++) EXPECT_EQ(S->array[k], blk[k]);
  // Places the block with its corner at (0, 1), so its last entry 7 lands at (1, 2), while column
  // 0 keeps its old values.
  kova_mat_set_subblock(M, S, 0, 1);
  EXPECT_EQ(kova_mat_get(M, 0, 1), 3);
  EXPECT_EQ(kova_mat_get(M, 1, 2), 7);
  EXPECT_EQ(kova_mat_get(M, 2, 0), 6);

  KovaMat *A = iota(2, 3);
  KovaMat *T = kova_mat_new();
  kova_mat_tr(T, A);
  ASSERT_EQ(T->m, 3);
  ASSERT_EQ(T->n, 2);
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 2; c++) EXPECT_EQ(kova_mat_get(T, r, c), kova_mat_get(A, c, r));
  KovaMat *T2 = kova_mat_transpose(T);
  EXPECT_EQ(kova_mat_eq(T2, A), 1);
  // In place, rectangular: through a copy.
  kova_mat_tr(A, A);
  // T was built from A before the in-place call, so it serves as the expected value.
  EXPECT_EQ(kova_mat_eq(A, T), 1);

  KovaMat *Q = iota(4, 4);
  KovaMat *Q0 = kova_mat_copy(Q);
  kova_mat_sq_transpose(Q);
  EXPECT_EQ(kova_mat_get(Q, 1, 3), kova_mat_get(Q0, 3, 1));
  // A second transposition must restore the original exactly.
  kova_mat_sq_transpose(Q);
  EXPECT_EQ(kova_mat_eq(Q, Q0), 1);

  KovaMat *E = kova_mat_new();
  EXPECT_EQ(kova_mat_trace(E), 0.0);
  KovaMat *I = kova_mat_create_from_zero(3, 3);
  kova_mat_set_id(I);
  EXPECT_EQ(kova_mat_trace(I), 3.0);
  KovaMatComplex *C = kova_mat_complex_create_from_zero(2, 2);
  kova_mat_complex_set(C, 0, 0, dcomplex{1, 2});
  kova_mat_complex_set(C, 1, 1, dcomplex{3, -1});
  kova_mat_complex_set(C, 0, 1, dcomplex{0, 5});
  const dcomplex tr = kova_mat_complex_trace(C);
  // Only the diagonal counts: 1 + 3 = 4 and 2 - 1 = 1, without the 5 stored off the diagonal.
  EXPECT_EQ(tr.r, 4.0);
  EXPECT_EQ(tr.i, 1.0);
  // The complex transpose does not conjugate.
  KovaMatComplex *Ct = kova_mat_complex_transpose(C);
  EXPECT_EQ(kova_mat_complex_get(Ct, 1, 0).i, 5.0);
  KovaMatInt *Ii = kova_mat_int_create_from_scalar(2, 2, 3);
  EXPECT_EQ(kova_mat_int_trace(Ii), 6);

  for (KovaMat **p : {&M, &S, &A, &T, &T2, &Q, &Q0, &E, &I}) kova_mat_free(p);
  kova_mat_complex_free(&C);
  kova_mat_complex_free(&Ct);
  kova_mat_int_free(&Ii);
}

}  // namespace
