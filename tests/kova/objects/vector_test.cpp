/*
 * Checks how vectors of double, int and complex elements keep track of their storage. An owning
 * record grows and shrinks its own buffer, while a view (owner 0) borrows an array that it must
 * neither resize nor free. Size, mem_size, owner and array are read directly, since a wrong
 * reallocation could still give the right element values. Views over stack arrays need no free;
 * heap records are freed through the address of their pointer. Further tests cover the generic
 * header slots, equality, picks by index and fills.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

namespace {

TEST(KovaVect, HeaderValues) {
  KovaVect *v = kova_vect_create(3);
  KovaVectInt *vi = kova_vect_int_create(3);
  KovaVectComplex *vc = kova_vect_complex_create(3);
  EXPECT_STREQ(v->object.label, "KovaVectorDouble");
  EXPECT_EQ(v->object.type, 4);
  EXPECT_EQ(vi->object.type, 5);
  EXPECT_STREQ(vi->object.label, "KovaVectorInt");
  EXPECT_EQ(vc->object.type, 6);
  EXPECT_STREQ(vc->object.label, "KovaVectorComplex");
  for (const KovaObject *h : {&v->object, &vi->object, &vc->object}) {
    EXPECT_EQ(h->parent_type, 2);
    // A fresh record starts with a reference count of 0, not 1.
    EXPECT_EQ(h->nref, 0);
    EXPECT_EQ(h->destroy, &kova_vect_object_free);
    EXPECT_NE(h->constructor, nullptr);
    EXPECT_NE(h->copy, nullptr);
    EXPECT_NE(h->clone, nullptr);
  }
  // The header operations work through the generic slots.
  kova_vect_set_all(v, 2.5);
  // The slots work on untyped records, so each result is cast back to the concrete type.
  KovaVect *c = reinterpret_cast<KovaVect *>(v->object.copy(v));
  EXPECT_EQ(kova_vect_eq(c, v), 1);
  KovaVect *e = reinterpret_cast<KovaVect *>(v->object.constructor());
  EXPECT_EQ(e->size, 0);
  // The destination comes first. It starts empty, so the clone must also give it the size of v.
  v->object.clone(e, v);
  EXPECT_EQ(kova_vect_eq(e, v), 1);
  // After this call e still holds the address of a released record, so it must be neither read
  // through nor freed again. The typed free calls null the pointer instead.
  e->object.destroy(&e);
  EXPECT_NE(e, nullptr);  // destroy leaves the caller's pointer
  kova_vect_free(&c);
  kova_vect_free(&v);
  kova_vect_int_free(&vi);
  kova_vect_complex_free(&vc);
  KovaVectObject *g = kova_vect_object_new();
  EXPECT_EQ(g->object.type, 2);
  EXPECT_STREQ(g->object.label, "KovaVectObject");
  // The generic vector has no element type and leaves these slots null, so code that holds only a
  // header must test them before calling.
  EXPECT_EQ(g->object.copy, nullptr);
  EXPECT_EQ(g->object.clone, nullptr);
  kova_vect_object_free(&g);
}

TEST(KovaVect, NonPositiveSizeGivesEmptyOwningVector) {
  for (int n : {0, -3}) {
    KovaVect *v = kova_vect_create(n);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->size, 0);
    EXPECT_EQ(v->mem_size, 0);
    EXPECT_EQ(v->array, nullptr);
    EXPECT_EQ(v->owner, 1);
    kova_vect_free(&v);
    EXPECT_EQ(v, nullptr);
  }
  KovaVect *null_v = nullptr;
  // Freeing a null pointer is allowed and does nothing.
  kova_vect_free(&null_v);
  EXPECT_EQ(null_v, nullptr);
}

TEST(KovaVect, ResizeKeepsCapacity) {
  KovaVect *v = kova_vect_create_from_scalar(4, 1.0);
  for (int k = 0; k < 4; k++) kova_vect_set(v, k, k + 1.0);
  // Capacity follows the largest size so far: 4 grows to 10, and going back to 4 keeps 10. The
  // later resize to 8 then fits and must not move the buffer.
  ASSERT_EQ(kova_vect_resize(v, 10), 0);
  EXPECT_EQ(v->mem_size, 10);
  ASSERT_EQ(kova_vect_resize(v, 4), 0);
  EXPECT_EQ(v->mem_size, 10);
  EXPECT_EQ(v->size, 4);
  for (int k = 0; k < 4; k++) EXPECT_EQ(kova_vect_get(v, k), k + 1.0);
  double *before = v->array;
  ASSERT_EQ(kova_vect_resize(v, 8), 0);
  EXPECT_EQ(v->array, before);
  // A refused resize returns 1 and leaves the size at 8.
  EXPECT_EQ(kova_vect_resize(v, -1), 1);
  EXPECT_EQ(v->size, 8);
  // Size 0 is the exception to keeping capacity: the buffer is released.
  ASSERT_EQ(kova_vect_resize(v, 0), 0);
  EXPECT_EQ(v->mem_size, 0);
  EXPECT_EQ(v->array, nullptr);
  kova_vect_free(&v);
}

TEST(KovaVect, ResizeFromScalarAndPtr) {
  KovaVect *v = kova_vect_create_from_scalar(3, 1.0);
  // Just the added elements, 3 to 5, take the scalar; the first three keep their 1.
  ASSERT_EQ(kova_vect_resize_from_scalar(v, 6, 7.0), 0);
  EXPECT_EQ(v->mem_size, 6);
  const double want[] = {1, 1, 1, 7, 7, 7};
  for (int k = 0; k < 6; k++) EXPECT_EQ(v->array[k], want[k]);
  ASSERT_EQ(kova_vect_resize_from_scalar(v, 2, 9.0), 0);
  EXPECT_EQ(v->size, 2);
  EXPECT_EQ(v->mem_size, 6);
  const double x[] = {4, 5, 6, 7, 8, 9, 10};
  // 7 elements exceed the capacity of 6, so the buffer grows. All values come from x, including
  // the two that were already there.
  ASSERT_EQ(kova_vect_resize_from_ptr(v, 7, x), 0);
  EXPECT_EQ(v->size, 7);
  for (int k = 0; k < 7; k++) EXPECT_EQ(v->array[k], x[k]);
  kova_vect_free(&v);

  // Size 0 means there is no buffer yet, so the filling resize has to allocate one.
  KovaVectComplex *c = kova_vect_complex_create(0);
  ASSERT_EQ(kova_vect_complex_resize_from_scalar(c, 2, Complex(1, -1)), 0);
  EXPECT_EQ(c->array[1].i, -1.0);
  kova_vect_complex_free(&c);
}

TEST(KovaVect, ViewsAreNeverResizedOrReallocated) {
  double storage[5] = {0, 1, 2, 3, 4};
  KovaVect view = kova_vect_wrap_array(storage, 5);
  EXPECT_EQ(view.owner, 0);
  // mem_size counts owned capacity, so it is 0 for a view even with 5 elements visible.
  EXPECT_EQ(view.mem_size, 0);
  // A plain resize of a view reports 0 and does nothing, whereas the filling resize below reports
  // 1. Only the second tells the caller that the size was not reached.
  EXPECT_EQ(kova_vect_resize(&view, 100), 0);
  EXPECT_EQ(view.size, 5);
  EXPECT_EQ(view.array, storage);
  EXPECT_EQ(kova_vect_resize_from_scalar(&view, 7, 1.0), 1);
  EXPECT_EQ(view.size, 5);

  // An empty view over foreign storage takes fresh storage of its own and
  // leaves the foreign array untouched.
  KovaVect empty = kova_vect_wrap_array(storage, 0);
  ASSERT_EQ(kova_vect_resize_from_scalar(&empty, 3, 8.0), 0);
  EXPECT_NE(empty.array, storage);
  EXPECT_EQ(empty.owner, 1);
  EXPECT_EQ(empty.mem_size, 3);
  EXPECT_EQ(empty.array[2], 8.0);
  EXPECT_EQ(storage[0], 0.0);
  // The view has become an owner, but its record is on the stack. Resizing to 0 gives back the
  // buffer without trying to free the record.
  kova_vect_resize(&empty, 0);

  // The last index is inclusive, so 2 to 2 is one element.
  KovaVect sub = kova_vect_wrap_subvect_with_last(&view, 2, 2);
  EXPECT_EQ(sub.size, 1);
  EXPECT_EQ(sub.array, storage + 2);
  KovaVect sub2 = kova_vect_wrap_subvect(&view, 1, 3);
  // The subvector starts at offset 1 and shares the storage, so its element 0 is storage[1].
  kova_vect_set(&sub2, 0, 42.0);
  EXPECT_EQ(storage[1], 42.0);
}

TEST(KovaVect, CloneIntoViewsAndOwners) {
  double src_data[5] = {1, 2, 3, 4, 5};
  KovaVect *src = kova_vect_create_from_ptr(5, src_data);
  double dst_data[5] = {};
  KovaVect view = kova_vect_wrap_array(dst_data, 5);
  // Cloning into a view works because both sizes are 5; the values are written into dst_data in
  // place.
  kova_vect_clone(&view, src);
  EXPECT_EQ(dst_data[4], 5.0);
  KovaVect *owner = kova_vect_create(4);
  // An owner may change size, so this one goes from 4 to 5 to match the source.
  kova_vect_clone(owner, src);
  EXPECT_EQ(owner->size, 5);
  EXPECT_EQ(kova_vect_eq(owner, src), 1);
  kova_vect_free(&owner);
  kova_vect_free(&src);
}

TEST(KovaVectDeathTest, CloneIntoViewOfOtherSizeIsFatal) {
  double src_data[5] = {1, 2, 3, 4, 5};
  double dst_data[4] = {};
  KovaVect src = kova_vect_wrap_array(src_data, 5);
  KovaVect view = kova_vect_wrap_array(dst_data, 4);
  // A view cannot grow from 4 to 5, and the clone ends the process rather than return a code.
  EXPECT_DEATH(kova_vect_clone(&view, &src),
               "owner == 0 and size mismatch in function kova_vect_clone \n");
}

TEST(KovaVect, Equality) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  double a[2] = {1, nan}, b[2] = {1, nan}, z[1] = {0.0}, nz[1] = {-0.0};
  KovaVect va = kova_vect_wrap_array(a, 2), vb = kova_vect_wrap_array(b, 2);
  // The arrays hold the same values, but the NaN in each makes them unequal.
  EXPECT_EQ(kova_vect_eq(&va, &vb), 0);
  KovaVect vz = kova_vect_wrap_array(z, 1), vnz = kova_vect_wrap_array(nz, 1);
  // Elements are compared by value, not by bits, so the two zeros match.
  EXPECT_EQ(kova_vect_eq(&vz, &vnz), 1);
  // Two empty vectors are equal whatever arrays they point to.
  KovaVect e1 = kova_vect_wrap_array(a, 0), e2 = kova_vect_wrap_array(b, 0);
  EXPECT_EQ(kova_vect_eq(&e1, &e2), 1);
  EXPECT_EQ(kova_vect_eq(&va, &vz), 0);
  EXPECT_EQ(kova_vect_eq_all(&e1, 3.0), 1);
  EXPECT_EQ(kova_vect_eq_all(&vz, -0.0), 1);
  dcomplex c1[1] = {{1, 2}}, c2[1] = {{1, 3}};
  KovaVectComplex vc1 = kova_vect_complex_wrap_array(c1, 1),
                  vc2 = kova_vect_complex_wrap_array(c2, 1);
  // The elements differ in the imaginary part alone, so both parts must be compared.
  EXPECT_EQ(kova_vect_complex_eq(&vc1, &vc2), 0);
  EXPECT_EQ(kova_vect_complex_eq(&vc1, &vc1), 1);
}

TEST(KovaVect, SubvectorsAndPicks) {
  KovaVectInt *v = kova_vect_int_create(6);
  for (int k = 0; k < 6; k++) kova_vect_int_set(v, k, 10 * k);
  // The arguments are offset and size: 3 elements from index 2 are 20, 30 and 40.
  KovaVectInt *sub = kova_vect_int_create_subvect(v, 2, 3);
  EXPECT_EQ(sub->size, 3);
  EXPECT_EQ(sub->array[0], 20);
  EXPECT_EQ(sub->array[2], 40);
  int idx[3] = {5, 0, 3};
  KovaVectInt ind = kova_vect_int_wrap_array(idx, 3);
  // sub already has the size of ind. Elements arrive in index order, so 5, 0, 3 gives 50, 0, 30.
  kova_vect_int_extract_subvect_with_ind(sub, v, &ind);
  EXPECT_EQ(sub->array[0], 50);
  EXPECT_EQ(sub->array[1], 0);
  EXPECT_EQ(sub->array[2], 30);
  KovaVectInt *picked = kova_vect_int_create_subvect_with_ind(v, &ind);
  EXPECT_EQ(kova_vect_int_eq(picked, sub), 1);
  // The same idx array now supplies values: its first two entries, 5 and 0, are written to
  // positions 4 and 5 of v.
  KovaVectInt w = kova_vect_int_wrap_array(idx, 2);
  kova_vect_int_set_subblock(v, &w, 4);
  EXPECT_EQ(v->array[4], 5);
  EXPECT_EQ(v->array[5], 0);

  KovaMat *M = kova_mat_create(2, 3);
  // Each element equals its own storage index, so the picks below show which index was read.
  for (int k = 0; k < 6; k++) M->array[k] = k;
  int ri[2] = {1, 0}, cj[2] = {2, 1};
  KovaVectInt indi = kova_vect_int_wrap_array(ri, 2), indj = kova_vect_int_wrap_array(cj, 2);
  // The index vectors are read in pairs, not as rows times columns. (1, 2) is index 1 * 3 + 2 = 5
  // and (0, 1) is index 1.
  KovaVect *sm = kova_vect_create_submat(M, &indi, &indj);
  EXPECT_EQ(sm->array[0], 5.0);
  EXPECT_EQ(sm->array[1], 1.0);
  KovaVect *all = kova_vect_create_from_mat(M);
  EXPECT_EQ(all->size, 6);
  EXPECT_EQ(all->array[5], 5.0);
  // wm shares the buffer of M and is valid only as long as M keeps it, whereas all has its own
  // storage.
  KovaVect wm = kova_vect_wrap_mat(M);
  EXPECT_EQ(wm.size, 6);
  EXPECT_EQ(wm.array, M->array);
  kova_vect_free(&sm);
  kova_vect_free(&all);
  kova_mat_free(&M);
  kova_vect_int_free(&picked);
  kova_vect_int_free(&sub);
  kova_vect_int_free(&v);
}

TEST(KovaVect, FillsAndComplexParts) {
  KovaVectComplex *c = kova_vect_complex_create_from_scalar(3, Complex(1, 2));
  kova_vect_complex_set_real(c, 1, 5);
  kova_vect_complex_set_imag(c, 2, -7);
  EXPECT_EQ(kova_vect_complex_get_real(c, 1), 5.0);
  EXPECT_EQ(kova_vect_complex_get_imag(c, 2), -7.0);
  // This call returns a pointer to the imaginary part rather than its value.
  EXPECT_EQ(*kova_vect_complex_lget_imag(c, 0), 2.0);
  kova_vect_complex_set_zero(c);
  EXPECT_EQ(kova_vect_complex_eq_all(c, Complex(0, 0)), 1);
  KovaVectComplex *z = kova_vect_complex_create_from_zero(3);
  EXPECT_EQ(kova_vect_complex_eq(z, c), 1);
  kova_vect_complex_free(&z);
  kova_vect_complex_free(&c);

  KovaVect rec;
  // A record on the stack needs this before use: it sets the header and makes an empty owner. The
  // resize to 0 at the end releases the buffer.
  kova_vect_init(&rec);
  EXPECT_EQ(rec.owner, 1);
  EXPECT_EQ(rec.size, 0);
  EXPECT_EQ(rec.object.type, 4);
  kova_vect_resize(&rec, 5);
  kova_vect_set_all(&rec, 3.0);
  EXPECT_EQ(kova_vect_eq_all(&rec, 3.0), 1);
  kova_vect_resize(&rec, 0);
}

TEST(KovaVect, ObjectFreeLeavesPointerAndGenericResizeRefusesUnknownType) {
  KovaVect *v = kova_vect_create(3);
  KovaVect *alias = v;
  // alias and v name the same record, so this one call releases it for both. Only the pointer
  // values are compared afterwards.
  kova_vect_object_free(&alias);
  EXPECT_EQ(alias, v);
  KovaVectObject *g = kova_vect_object_new();
  // The unknown element type matters only when storage is needed, so size 3 is refused while size
  // 0 succeeds.
  EXPECT_EQ(kova_vect_object_resize(g, 3), 1);
  EXPECT_EQ(kova_vect_object_resize(g, 0), 0);
  kova_vect_object_free(&g);
}

}  // namespace
