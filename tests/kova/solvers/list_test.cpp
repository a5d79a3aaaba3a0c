#include <gtest/gtest.h>

#include <string>

#include "kova/kova_list.h"
#include "kova/kova_matrix.h"
#include "kova/kova_sparse.h"
#include "kova/kova_vector.h"

namespace {

KovaObject *obj(void *p) { return static_cast<KovaObject *>(p); }

TEST(KovaList, SharedMemberSurvivesTheFirstContainer) {
  KovaVect *v = kova_vect_create_from_scalar(4, 2.0);
  KovaList *L1 = kova_list_new();
  KovaList *L2 = kova_list_new();
  EXPECT_EQ(L1->object.type, 25);
  EXPECT_STREQ(L1->object.label, "KovaList");
  kova_list_insert_last(L1, v);
  kova_list_insert_first(L2, v);
  EXPECT_EQ(v->object.nref, 2);
  kova_list_free(&L1);
  EXPECT_EQ(L1, nullptr);
  EXPECT_EQ(v->object.nref, 1);
  EXPECT_EQ(v->array[3], 2.0);  // still alive (ASan would flag a freed vector)
  KovaArray *A = kova_array_create(2);
  kova_array_set(A, 1, v);
  EXPECT_EQ(v->object.nref, 2);
  L2->object.destroy(&L2);  // through the header
  EXPECT_EQ(v->object.nref, 1);
  kova_array_free(&A);  // the last holder destroys it; LSan checks the rest
  EXPECT_EQ(A, nullptr);
}

TEST(KovaList, CursorInsertAndRemove) {
  KovaList *L = kova_list_new();
  KovaVect *v[5];
  for (int k = 0; k < 5; k++) {
    v[k] = kova_vect_create_from_scalar(1, k);
    kova_list_insert_last(L, v[k]);
  }
  for (int k = 0; k < 5; k++) EXPECT_EQ(kova_list_get(L, k), obj(v[k]));
  EXPECT_EQ(L->icurrent, 4);
  EXPECT_EQ(kova_list_get(L, 2), obj(v[2]));  // restarts from the first cell
  EXPECT_EQ(L->curcell->self, obj(v[2]));
  kova_list_remove_i(L, 4);  // the last element
  EXPECT_EQ(L->len, 4);
  EXPECT_EQ(L->last->self, obj(v[3]));
  EXPECT_EQ(L->curcell, L->first);
  KovaMat *M = kova_mat_create(2, 2);
  kova_list_insert_last(L, M);
  EXPECT_EQ(L->last->prev->self, obj(v[3]));
  kova_list_remove_i(L, 1);
  kova_list_remove_first(L);
  EXPECT_EQ(kova_list_get(L, 0), obj(v[2]));
  EXPECT_EQ(L->first->prev, nullptr);
  testing::internal::CaptureStdout();
  kova_list_print(L);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "L[0] : KovaVectorDouble\nL[1] : KovaVectorDouble\nL[2] : KovaMatrixDouble\n");
  kova_list_remove_last(L);
  kova_list_remove_last(L);
  kova_list_remove_first(L);
  EXPECT_EQ(L->len, 0);
  EXPECT_EQ(L->first, nullptr);
  EXPECT_EQ(L->last, nullptr);
  EXPECT_EQ(L->curcell, nullptr);
  kova_list_remove_first(L);  // nothing on an empty list
  kova_list_remove_last(L);
  kova_list_free(&L);
}

TEST(KovaList, ResizeConcatAndClone) {
  KovaList *L = kova_list_new();
  kova_list_insert_last(L, kova_vect_create_from_scalar(3, 1.0));
  kova_list_insert_last(L, kova_vect_create_from_scalar(3, 2.0));
  kova_list_resize(L, 5);
  EXPECT_EQ(L->len, 5);
  EXPECT_EQ(kova_list_get(L, 4), nullptr);
  kova_list_resize(L, 0);  // releases every member
  EXPECT_EQ(L->len, 0);
  // Concatenation with empty lists on either side.
  KovaList *E = kova_list_new();
  kova_list_concat(L, E);
  EXPECT_EQ(L->len, 0);
  KovaList *L2 = kova_list_new();
  kova_list_insert_last(L2, kova_vect_create_from_scalar(2, 5.0));
  kova_list_insert_last(L2, kova_mat_create_from_scalar(2, 2, 7.0));
  kova_list_concat(L, L2);
  EXPECT_EQ(L->len, 2);
  EXPECT_EQ(L->last->self->type, KOVA_MAT_TYPE);
  // Clone into a list of two vectors: the first is cloned in place, the
  // second replaced by a copy of the matrix.
  KovaList *D = kova_list_new();
  KovaVect *d0 = kova_vect_create_from_scalar(9, 0.0);
  kova_list_insert_last(D, d0);
  kova_list_insert_last(D, kova_vect_create(1));
  kova_list_clone(D, L);
  EXPECT_EQ(kova_list_get(D, 0), obj(d0));
  EXPECT_EQ(d0->size, 2);
  EXPECT_EQ(d0->array[1], 5.0);
  KovaMat *m1 = reinterpret_cast<KovaMat *>(kova_list_get(D, 1));
  EXPECT_EQ(m1->object.type, KOVA_MAT_TYPE);
  EXPECT_NE(obj(m1), kova_list_get(L, 1));
  EXPECT_EQ(m1->array[3], 7.0);
  EXPECT_EQ(m1->object.nref, 1);
  // A member shared by both lists is replaced by a copy in the destination.
  KovaList *S = kova_list_copy(L);
  KovaObject *shared = kova_list_get(L, 0);
  kova_list_insert_first(S, shared);
  kova_list_resize(S, 1);
  EXPECT_EQ(shared->nref, 2);
  KovaList *one = kova_list_new();
  kova_list_insert_last(one, shared);  // nref 3
  kova_list_clone(S, one);
  EXPECT_EQ(shared->nref, 2);
  EXPECT_NE(kova_list_get(S, 0), shared);
  kova_list_free(&one);
  kova_list_free(&S);
  kova_list_free(&D);
  kova_list_free(&L);
}

TEST(KovaArray, SlotsReleaseTheirMembersOnce) {
  KovaArray *A = kova_array_create(3);
  EXPECT_EQ(A->object.type, 26);
  EXPECT_EQ(A->object.copy, nullptr);
  EXPECT_EQ(kova_array_get(A, 1), nullptr);
  KovaVect *a = kova_vect_create_from_scalar(2, 1.0);
  KovaVect *b = kova_vect_create_from_scalar(2, 2.0);
  KovaSpMat *c = kova_sp_mat_create(2, 2, 1);
  kova_array_set(A, 0, a);
  kova_array_set(A, 1, b);
  kova_array_set(A, 2, c);
  kova_array_set(A, 0, a);  // the same member again keeps it
  EXPECT_EQ(a->object.nref, 1);
  KovaList *keep = kova_list_new();
  kova_list_insert_last(keep, b);
  kova_array_set(A, 1, kova_vect_create_from_scalar(1, 9.0));  // replacing releases b once
  EXPECT_EQ(b->object.nref, 1);
  // Shrinking within the capacity keeps the members; growing brings them back.
  EXPECT_EQ(kova_array_resize(A, 2), 0);
  EXPECT_EQ(kova_array_resize(A, 3), 0);
  EXPECT_EQ(kova_array_get(A, 2), obj(c));
  EXPECT_EQ(kova_array_resize(A, -1), 1);
  // Shrink, then grow past the capacity: the hidden member is released.
  EXPECT_EQ(kova_array_resize(A, 2), 0);
  EXPECT_EQ(kova_array_resize(A, 6), 0);
  EXPECT_EQ(kova_array_get(A, 2), nullptr);
  EXPECT_EQ(A->mem_size, 6);
  testing::internal::CaptureStdout();
  kova_array_print(A);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "T[0] : KovaVectorDouble\nT[1] : KovaVectorDouble\nT[2] : null\nT[3] : null\n"
            "T[4] : null\nT[5] : null\n");
  KovaArray *C = kova_array_copy(A);
  EXPECT_NE(kova_array_get(C, 0), obj(a));
  EXPECT_EQ(reinterpret_cast<KovaVect *>(kova_array_get(C, 0))->array[1], 1.0);
  KovaArray *D = kova_array_new();
  kova_array_clone(D, A);
  EXPECT_EQ(D->size, 6);
  KovaObject *d0 = kova_array_get(D, 0);
  kova_array_clone(D, C);  // same types: cloned in place
  EXPECT_EQ(kova_array_get(D, 0), d0);
  KovaArray *E = kova_array_new();
  kova_array_clone(D, E);  // an empty source empties the destination
  EXPECT_EQ(D->size, 0);
  kova_array_free(&E);
  kova_array_free(&D);
  kova_array_free(&C);
  EXPECT_EQ(kova_array_resize(A, 0), 0);  // releases the members
  EXPECT_EQ(A->array, nullptr);
  kova_array_free(&A);
  kova_list_free(&keep);
}

}  // namespace
