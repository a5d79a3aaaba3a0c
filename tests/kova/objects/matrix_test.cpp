/*
 * Checks dense matrix records through their fields as well as through the calls, so that results
 * and memory bookkeeping are both covered. The tests build a matrix, change it by resize, fill,
 * clone or a single set, then look at m, n, mn, mem_size and the array pointer or compare whole
 * matrices. Storage is row-major: entry (i, j) sits at array[i * n + j]. No state passes between
 * tests; each builds its own records and frees the heap ones through the address of the pointer.
 */
#include <gtest/gtest.h>

#include <limits>

#include "kova/kova_matrix.h"

namespace {

TEST(KovaMat, HeaderValues) {
  KovaMat *a = kova_mat_new();
  KovaMatInt *b = kova_mat_int_new();
  KovaMatComplex *c = kova_mat_complex_new();
  KovaMatObject *g = kova_mat_object_new();
  EXPECT_EQ(a->object.type, 8);
  EXPECT_STREQ(a->object.label, "KovaMatrixDouble");
  EXPECT_EQ(b->object.type, 9);
  EXPECT_STREQ(b->object.label, "KovaMatrixInt");
  EXPECT_EQ(c->object.type, 10);
  EXPECT_STREQ(c->object.label, "KovaMatrixComplex");
  EXPECT_EQ(g->object.type, 7);
  EXPECT_STREQ(g->object.label, "KovaMatObject");
  // The headers share one parent code and one destroy function, so a holder of the bare header can
  // release any of the four. The generic record has type 7 itself and so equals its own parent
  // code.
  for (const KovaObject *h : {&a->object, &b->object, &c->object, &g->object}) {
    EXPECT_EQ(h->parent_type, 7);
    EXPECT_EQ(h->destroy, &kova_mat_object_free);
  }
  // Type 7 names none of the three element kinds, and the resize is expected to report failure
  // with 1.
  EXPECT_EQ(kova_mat_object_resize(g, 2, 2), 1);
  kova_mat_object_free(&g);
  kova_mat_free(&a);
  kova_mat_int_free(&b);
  kova_mat_complex_free(&c);
}

TEST(KovaMat, CreateNonPositiveGivesEmpty) {
  // The bad extent appears in either position, and the good one must not survive: {0, 5} has to
  // give 0 by 0, not 0 by 5.
  const int shapes[][2] = {{0, 5}, {-1, 3}, {4, -2}};
  for (const auto &s : shapes) {
    KovaMat *M = kova_mat_create(s[0], s[1]);
    ASSERT_NE(M, nullptr);
    EXPECT_EQ(M->m, 0);
    EXPECT_EQ(M->n, 0);
    EXPECT_EQ(M->mn, 0);
    EXPECT_EQ(M->array, nullptr);
    EXPECT_EQ(M->owner, 1);
    kova_mat_free(&M);
    EXPECT_EQ(M, nullptr);
  }
}

TEST(KovaMat, ResizeSemantics) {
  const double x[6] = {1, 2, 3, 4, 5, 6};
  KovaMat *M = kova_mat_create_from_ptr(2, 3, x);
  double *arr = M->array;
  // 3 by 2 needs the same 6 elements, so the buffer stays and no value moves. Entry (2, 1) is then
  // index 2 * 2 + 1 = 5, which holds 6.
  ASSERT_EQ(kova_mat_resize(M, 3, 2), 0);
  EXPECT_EQ(M->array, arr);
  EXPECT_EQ(kova_mat_get(M, 2, 1), 6.0);
  // mem_size is the capacity and mn the count in use, so shrinking to 4 elements leaves the
  // capacity at 6.
  ASSERT_EQ(kova_mat_resize(M, 1, 4), 0);
  EXPECT_EQ(M->mem_size, 6);
  EXPECT_EQ(M->mn, 4);
  // 16 elements exceed the capacity of 6. Growth keeps values by index, not by position: array[3]
  // was entry (1, 0) of the 2 by 3 matrix and is now (0, 3).
  ASSERT_EQ(kova_mat_resize(M, 4, 4), 0);
  EXPECT_EQ(M->mem_size, 16);
  EXPECT_EQ(M->array[3], 4.0);
  // Negative extents are refused, even when their product is positive.
  EXPECT_EQ(kova_mat_resize(M, -1, 3), 1);
  EXPECT_EQ(kova_mat_resize(M, -2, -3), 1);
  // The count would be 2^40, whose low 32 bits are 0, so a wrapped product would look like a
  // request for an empty matrix.
  EXPECT_EQ(kova_mat_resize(M, 1 << 20, 1 << 20), 1);
  EXPECT_EQ(M->m, 4);
  EXPECT_EQ(M->n, 4);
  // One zero extent empties the matrix: both extents become 0 and, unlike a shrink to a positive
  // size, the buffer goes too.
  ASSERT_EQ(kova_mat_resize(M, 5, 0), 0);
  EXPECT_EQ(M->m, 0);
  EXPECT_EQ(M->n, 0);
  EXPECT_EQ(M->mem_size, 0);
  EXPECT_EQ(M->array, nullptr);
  kova_mat_free(&M);
}

TEST(KovaMat, ViewResizeChangesNothing) {
  double storage[6] = {1, 2, 3, 4, 5, 6};
  KovaMat view;
  kova_mat_init(&view);
  view.m = 2;
  view.n = 3;
  view.mn = 6;
  view.array = storage;
  view.owner = 0;
  // A resize of a view reports success although nothing changes, so the return code does not tell
  // a caller that the new shape is in place.
  EXPECT_EQ(kova_mat_resize(&view, 7, 7), 0);
  EXPECT_EQ(view.m, 2);
  EXPECT_EQ(view.n, 3);
  EXPECT_EQ(view.mn, 6);
  EXPECT_EQ(view.mem_size, 0);
  EXPECT_EQ(view.array, storage);
  EXPECT_EQ(kova_mat_resize(&view, 0, 0), 0);
  EXPECT_EQ(view.array, storage);
  KovaMat *heap_view = kova_mat_new();
  heap_view->array = storage;
  // storage is a stack array, so the free below must see owner 0 and leave it alone.
  heap_view->owner = 0;
  heap_view->m = 1;
  heap_view->n = 6;
  heap_view->mn = 6;
  kova_mat_free(&heap_view);  // releases the record only
  EXPECT_EQ(storage[5], 6.0);
}

TEST(KovaMat, DiagonalsAndIdentity) {
  KovaMat *M = kova_mat_create_from_zero(3, 3);
  // Offset k covers the entries (i, i + k), here (0, 1) and (1, 2). The sum of 2 checks that
  // nothing else was written.
  kova_mat_set_diag(M, 1.0, 1);
  EXPECT_EQ(kova_mat_get(M, 0, 1), 1.0);
  EXPECT_EQ(kova_mat_get(M, 1, 2), 1.0);
  double sum = 0;
  for (int k = 0; k < 9; k++) sum += M->array[k];
  EXPECT_EQ(sum, 2.0);
  kova_mat_set_zero(M);
  kova_mat_set_diag(M, 5.0, -2);
  EXPECT_EQ(kova_mat_get(M, 2, 0), 5.0);
  kova_mat_set_zero(M);
  // Offset 3 lies wholly outside a 3 by 3 matrix and must write nothing.
  kova_mat_set_diag(M, 5.0, 3);
  EXPECT_EQ(kova_mat_eq_all(M, 0.0), 1);
  kova_mat_set_id(M);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_EQ(kova_mat_get(M, i, j), i == j ? 1.0 : 0.0);
  kova_mat_free(&M);

  const int d[3] = {4, 5, 6};
  KovaVectInt dv = kova_vect_int_wrap_array(d, 3);
  KovaMatInt *D = kova_mat_int_create_diag(&dv);
  EXPECT_EQ(D->m, 3);
  EXPECT_EQ(kova_mat_int_get(D, 2, 2), 6);
  EXPECT_EQ(kova_mat_int_get(D, 2, 1), 0);
  kova_mat_int_free(&D);
}

TEST(KovaMat, EqualityAndCopies) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double x[6] = {1, 2, 3, 4, 5, 6};
  KovaMat *A = kova_mat_create_from_ptr(2, 3, x);
  KovaMat *B = kova_mat_create_from_ptr(3, 2, x);
  // The six values agree, but 2 by 3 and 3 by 2 are different shapes.
  EXPECT_EQ(kova_mat_eq(A, B), 0);
  KovaMat *C = kova_mat_copy(A);
  EXPECT_EQ(kova_mat_eq(A, C), 1);
  kova_mat_clone(B, A);
  EXPECT_EQ(kova_mat_eq(A, B), 1);
  // NaN differs from itself, so even an exact copy of C compares unequal to C.
  kova_mat_set(C, 1, 2, nan);
  KovaMat *D = kova_mat_copy(C);
  EXPECT_EQ(kova_mat_eq(C, D), 0);
  KovaMat *E1 = kova_mat_new(), *E2 = kova_mat_new();
  EXPECT_EQ(kova_mat_eq(E1, E2), 1);
  // With no elements to contradict it, the test holds for any value.
  EXPECT_EQ(kova_mat_eq_all(E1, 42.0), 1);
  // The gap of 1e-10 lies between the tolerances 1e-9 and 1e-11 used below.
  kova_mat_set(B, 0, 0, 1.0 + 1e-10);
  EXPECT_EQ(kova_mat_isequal(B, A, 1e-9), 1);
  EXPECT_EQ(kova_mat_isequal_abs(B, A, 1e-11), 0);
  EXPECT_EQ(kova_mat_isequal_rel(B, A, 1e-9), 1);
  for (KovaMat **p : {&A, &B, &C, &D, &E1, &E2}) kova_mat_free(p);
}

TEST(KovaMat, ComplexFromRealAndParts) {
  const double x[4] = {1, -2, 3.5, 0};
  KovaMat *R = kova_mat_create_from_ptr(2, 2, x);
  KovaMatComplex *C = kova_mat_complex_create_from_mat(R);
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(C->array[k].r, x[k]);
    EXPECT_EQ(C->array[k].i, 0.0);
  }
  kova_mat_complex_set_imag(C, 1, 0, 9);
  EXPECT_EQ(kova_mat_complex_get_imag(C, 1, 0), 9.0);
  EXPECT_EQ(kova_mat_complex_get_real(C, 1, 0), 3.5);
  KovaMatComplex *D = kova_mat_complex_copy(C);
  kova_mat_complex_set_imag(D, 1, 0, 9 + 1e-12);
  EXPECT_EQ(kova_mat_complex_eq(C, D), 0);
  EXPECT_EQ(kova_mat_complex_isequal(D, C, 1e-10), 1);
  kova_mat_complex_free(&D);
  kova_mat_complex_free(&C);
  kova_mat_free(&R);
}

}  // namespace
