/*
 * Checks the multidimensional arrays of the matrix library: headers, sizing rules, copies,
 * arithmetic, views and printed form. Entries lie in one flat block with the last index varying
 * fastest, and pdims holds the stride of each dimension, so a position is the sum of index times
 * stride. Slice and fibre views point into that same block. Printing walks the leading indices and
 * shows the last two dimensions as a matrix.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "kova/kova_hmatrix.h"
#include "kova/kova_matrix_ops.h"

namespace {

TEST(Hmatrix, HeadersAndEmptyRecords) {
  KovaHmat *a = kova_hmat_new();
  KovaHmatInt *b = kova_hmat_int_new();
  KovaHmatComplex *c = kova_hmat_complex_new();
  KovaHmatObject *g = kova_hmat_object_new();
  EXPECT_EQ(a->object.type, 18);
  EXPECT_STREQ(a->object.label, "KovaHmatrixDouble");
  EXPECT_EQ(b->object.type, 19);
  EXPECT_STREQ(b->object.label, "KovaHmatrixInt");
  EXPECT_EQ(c->object.type, 20);
  EXPECT_STREQ(c->object.label, "KovaHmatrixComplex");
  EXPECT_EQ(g->object.type, 17);
  EXPECT_STREQ(g->object.label, "KovaHmatObject");
  // The typed records and the generic one share a parent type and a destroy function, so code
  // holding only the header can release any of these four.
  for (const KovaObject *h : {&a->object, &b->object, &c->object, &g->object}) {
    EXPECT_EQ(h->parent_type, 17);
    EXPECT_EQ(h->destroy, &kova_hmat_object_free);
  }
  EXPECT_EQ(a->ndim, 0);
  EXPECT_EQ(a->mn, 0);
  EXPECT_EQ(a->dims, nullptr);
  const int d[] = {2, 2};
  EXPECT_EQ(kova_hmat_object_resize(g, 2, d), 1);  // no element kind
  // The slot takes the address of the pointer, which lets it clear the caller's pointer as well.
  g->object.destroy(&g);
  EXPECT_EQ(g, nullptr);
  // The copy slot of the header makes a real copy.
  KovaHmat *e = kova_hmat_create(0, nullptr);
  // With no dimensions the count is 0, not the empty product 1.
  EXPECT_EQ(e->mn, 0);
  kova_hmat_free(&e);
  kova_hmat_free(&e);  // null accepted
  kova_hmat_free(&a);
  kova_hmat_int_free(&b);
  kova_hmat_complex_free(&c);
}

TEST(Hmatrix, StridesEntriesAndResize) {
  const int dims[] = {2, 3, 4};
  double x[24];
  for (int k = 0; k < 24; k++) x[k] = k;
  KovaHmat *H = kova_hmat_create_from_ptr(3, dims, x);
  ASSERT_NE(H, nullptr);
  EXPECT_EQ(H->mn, 24);
  // Each stride is the product of the extents after it: 3 * 4 = 12, then 4, then 1.
  EXPECT_EQ(H->pdims[0], 12);
  EXPECT_EQ(H->pdims[1], 4);
  EXPECT_EQ(H->pdims[2], 1);
  const int t[] = {1, 2, 3};
  // 1 * 12 + 2 * 4 + 3 * 1 = 23, the last entry.
  EXPECT_EQ(kova_hmat_compute_linear_index(H, t), 23);
  EXPECT_EQ(kova_hmat_get(H, t), 23.0);
  kova_hmat_set(H, t, -1.0);
  EXPECT_EQ(H->array[23], -1.0);
  EXPECT_EQ(kova_hmat_lget(H, t), H->array + 23);

  const double *storage = H->array;
  const int flat[] = {4, 6};
  // 4 * 6 is again 24 entries, so the storage stays in place and only the shape and strides
  // change.
  ASSERT_EQ(kova_hmat_resize(H, 2, flat), 0);
  EXPECT_EQ(H->array, storage);
  EXPECT_EQ(H->ndim, 2);
  EXPECT_EQ(H->pdims[0], 6);
  EXPECT_EQ(H->pdims[1], 1);
  ASSERT_EQ(kova_hmat_resize(H, 3, dims), 0);
  EXPECT_EQ(H->array, storage);
  EXPECT_EQ(H->pdims[0], 12);
  EXPECT_EQ(H->pdims[1], 4);

  // Negative extents are refused even when their product is positive, and
  // so are counts or strides beyond the int range.
  const int neg[] = {-2, -3, 4};
  // The product is +24, equal to the current count, so a test of the product alone would let this
  // shape through.
  EXPECT_EQ(kova_hmat_resize(H, 3, neg), 1);
  // 65536 * 65536 is 2^32, which would wrap to 0 in 32 bits.
  const int big[] = {65536, 65536};
  EXPECT_EQ(kova_hmat_resize(H, 2, big), 1);
  // The count is 0 here, but the first stride would be 10^10, so strides need their own range
  // check.
  const int zero_big[] = {0, 100000, 100000};
  EXPECT_EQ(kova_hmat_resize(H, 3, zero_big), 1);
  // A refused resize leaves the shape, count and storage as they were.
  EXPECT_EQ(H->ndim, 3);
  EXPECT_EQ(H->mn, 24);
  EXPECT_EQ(H->array, storage);
  EXPECT_EQ(kova_hmat_create(3, neg), nullptr);
  EXPECT_EQ(kova_hmat_create(2, big), nullptr);

  const int grow[] = {3, 3, 4};
  // Only the first extent grows, so the strides stay 12, 4, 1 and old entries keep their indices.
  // The block may move, so the saved storage pointer is not used after this.
  ASSERT_EQ(kova_hmat_resize(H, 3, grow), 0);
  EXPECT_EQ(H->mn, 36);
  EXPECT_EQ(H->array[5], 5.0);  // kept entries
  const int none[] = {5, 0};
  // One zero extent empties the whole record: the number of dimensions drops to 0 as well, and the
  // array pointer becomes null.
  ASSERT_EQ(kova_hmat_resize(H, 2, none), 0);
  EXPECT_EQ(H->mn, 0);
  EXPECT_EQ(H->ndim, 0);
  EXPECT_EQ(H->array, nullptr);
  kova_hmat_free(&H);
  EXPECT_EQ(H, nullptr);
}

TEST(Hmatrix, CopyCloneAndArithmetic) {
  const int dims[] = {2, 2, 2};
  KovaHmatInt *A = kova_hmat_int_create_from_scalar(3, dims, 3);
  KovaHmatInt *B = kova_hmat_int_copy(A);
  // B is a separate copy, so A becomes 3 + 3 = 6 and then -12.
  kova_hmat_int_plus_hmat(A, B);
  kova_hmat_int_mult_scalar(A, -2);
  for (int k = 0; k < 8; k++) EXPECT_EQ(A->array[k], -12);
  KovaHmatInt *C = kova_hmat_int_new();
  kova_hmat_int_clone(C, A);
  EXPECT_EQ(C->ndim, 3);
  EXPECT_EQ(C->mn, 8);
  EXPECT_EQ(C->array[7], -12);
  const dcomplex z{1, 1};
  KovaHmatComplex *Z = kova_hmat_complex_create_from_scalar(3, dims, z);
  kova_hmat_complex_mult_scalar(Z, dcomplex{0, 1});
  EXPECT_EQ(Z->array[0].r, -1.0);
  EXPECT_EQ(Z->array[0].i, 1.0);
  kova_hmat_int_free(&A);
  kova_hmat_int_free(&B);
  kova_hmat_int_free(&C);
  kova_hmat_complex_free(&Z);
}

TEST(Hmatrix, SliceAndFibreViews) {
  const int dims[] = {2, 3, 4};
  KovaHmat *H = kova_hmat_create_from_scalar(3, dims, 0.0);
  for (int k = 0; k < 24; k++) H->array[k] = k;
  const int t1[] = {1};
  // Fixing the first index at 1 leaves a 3 x 4 matrix that starts at entry 1 * 12. The view owns
  // no memory (owner and mem_size are 0), so it is not freed and must not be used after H is
  // freed.
  KovaMat M = kova_mat_wrap_hmat(H, t1);
  EXPECT_EQ(M.m, 3);
  EXPECT_EQ(M.n, 4);
  EXPECT_EQ(M.mn, 12);
  EXPECT_EQ(M.owner, 0);
  EXPECT_EQ(M.mem_size, 0);
  EXPECT_EQ(M.object.type, KOVA_MAT_TYPE);
  EXPECT_EQ(M.array, H->array + 12);
  // Writing through the view changes H itself.
  kova_mat_set(&M, 0, 0, -7);
  const int t100[] = {1, 0, 0};
  EXPECT_EQ(kova_hmat_get(H, t100), -7.0);
  const int t12[] = {1, 2};
  // Two fixed indices leave a run along the last dimension, starting at 1 * 12 + 2 * 4 = 20.
  KovaVect v = kova_vect_wrap_hmat(H, t12);
  EXPECT_EQ(v.size, 4);
  EXPECT_EQ(v.array, H->array + 20);
  const int d2[] = {3, 4};
  KovaHmatInt *I = kova_hmat_int_create_from_scalar(2, d2, 1);
  // Two dimensions leave no leading index to fix, so null is accepted and the view covers
  // everything.
  KovaMatInt Mi = kova_mat_int_wrap_hmat(I, nullptr);
  EXPECT_EQ(Mi.m, 3);
  EXPECT_EQ(Mi.n, 4);
  EXPECT_EQ(kova_mat_int_sum(&Mi), 12);
  kova_hmat_free(&H);
  kova_hmat_int_free(&I);
}

TEST(Hmatrix, PrintsSliceBySlice) {
  const int dims[] = {2, 2, 3};
  double x[12];
  for (int k = 0; k < 12; k++) x[k] = k;
  KovaHmat *H = kova_hmat_create_from_ptr(3, dims, x);
  testing::internal::CaptureStdout();
  kova_hmat_print(H);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "cell=[ 0 ]\n0.000000 1.000000 2.000000 \n3.000000 4.000000 5.000000 \n"
            "cell=[ 1 ]\n6.000000 7.000000 8.000000 \n9.000000 10.000000 11.000000 \n");
  const int d2[] = {1, 2};
  const dcomplex z[] = {{1, 2}, {3, -1}};
  KovaHmatComplex *Z = kova_hmat_complex_create_from_ptr(2, d2, z);
  testing::internal::CaptureStdout();
  // Two dimensions give one cell with an empty index list. The plus sign is fixed text, so a
  // negative imaginary part prints as "+ -1.000000i".
  kova_hmat_complex_print(Z);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "cell=[ ]\n1.000000 + 2.000000i 3.000000 + -1.000000i \n");
  const int d4[] = {2, 2, 1, 2};
  KovaHmatInt *I = kova_hmat_int_create_from_scalar(4, d4, 5);
  testing::internal::CaptureStdout();
  // Four dimensions give two leading indices, the second one varying faster.
  kova_hmat_int_print(I);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "cell=[ 0 0 ]\n5 5 \ncell=[ 0 1 ]\n5 5 \ncell=[ 1 0 ]\n5 5 \ncell=[ 1 1 ]\n5 5 \n");
  kova_hmat_free(&H);
  kova_hmat_complex_free(&Z);
  kova_hmat_int_free(&I);
}

}  // namespace
