/*
 * Exercises a vector that is stored either as one value standing for all entries (convert 'd',
 * array null) or as explicit entries (convert 'a'). Creating from a size and a value, set_all and
 * resize lead to the constant form, while set_ptr and create_from_ptr lead to the explicit one.
 * The tests move one object between the two and check size, val and array after the moves, then
 * check that complex vectors split into their real and imaginary parts. Vectors made here are
 * released by the test that made them, through free calls that take the address of the pointer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kova/kova_object.h"
#include "kova/kova_vect_compact.h"
#include "kova/kova_vector.h"

namespace {

TEST(KovaVectCompact, HeaderAndConstantForm) {
  KovaVectCompact *v = kova_vect_compact_new();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->object.type, 3);
  EXPECT_EQ(v->object.parent_type, 1);
  EXPECT_STREQ(v->object.label, "KovaVectCompact");
  EXPECT_EQ(v->object.nref, 0);
  EXPECT_EQ(v->object.destroy, nullptr);
  EXPECT_EQ(v->object.constructor, nullptr);
  EXPECT_EQ(v->object.copy, nullptr);
  EXPECT_EQ(v->object.clone, nullptr);
  EXPECT_EQ(v->size, 0);
  EXPECT_EQ(v->val, 0);
  EXPECT_EQ(v->array, nullptr);
  EXPECT_EQ(v->convert, 'd');
  kova_vect_compact_free(&v);
  EXPECT_EQ(v, nullptr);
  kova_vect_compact_free(&v);  // a null pointer is fine

  KovaVectCompact *c = kova_vect_compact_create(4, 2.0);
  EXPECT_EQ(kova_vect_compact_get(c, 0), 2.0);
  EXPECT_EQ(kova_vect_compact_get(c, 100), 2.0);  // any index in the constant form
  KovaVect *full = kova_vect_compact_to_kova_vect(c);
  EXPECT_EQ(std::vector<double>(full->array, full->array + full->size),
            (std::vector<double>{2, 2, 2, 2}));
  kova_vect_free(&full);
  // Resizing does not keep old values: index 1 was already inside the old size 4 and read 2.0, yet
  // it reads -1.0 afterwards.
  EXPECT_EQ(kova_vect_compact_resize(c, 2, -1.0), 0);
  EXPECT_EQ(c->size, 2);
  EXPECT_EQ(kova_vect_compact_get(c, 1), -1.0);
  kova_vect_compact_free(&c);
}

TEST(KovaVectCompact, ExplicitFormAndSwitching) {
  KovaVectCompact *c = kova_vect_compact_create(3, 5.0);
  const double x[3] = {1, 2, 3};
  kova_vect_compact_set_ptr(c, x);
  EXPECT_EQ(c->convert, 'a');
  ASSERT_NE(c->array, nullptr);
  // A different address shows the entries were copied, so x stays the caller's own.
  EXPECT_NE(c->array, x);
  EXPECT_EQ(kova_vect_compact_get(c, 2), 3.0);
  const double y[3] = {7, 8, 9};
  double *kept = c->array;
  kova_vect_compact_set_ptr(c, y);  // reuses its array
  EXPECT_EQ(c->array, kept);
  EXPECT_EQ(kova_vect_compact_get(c, 0), 7.0);

  KovaVectCompact *copy = kova_vect_compact_copy(c);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->convert, 'a');
  EXPECT_NE(copy->array, c->array);
  // Writing through the copy and then reading c catches a copy that shares its array.
  copy->array[0] = -1;
  EXPECT_EQ(kova_vect_compact_get(c, 0), 7.0);
  KovaVect *full = kova_vect_compact_to_kova_vect(copy);
  EXPECT_EQ(std::vector<double>(full->array, full->array + 3), (std::vector<double>{-1, 8, 9}));
  kova_vect_free(&full);

  kova_vect_compact_set_all(c, 4.5);  // releases the entries
  EXPECT_EQ(c->convert, 'd');
  EXPECT_EQ(c->array, nullptr);
  EXPECT_EQ(c->size, 3);
  EXPECT_EQ(kova_vect_compact_get(c, 1), 4.5);
  KovaVectCompact *copy2 = kova_vect_compact_copy(c);
  EXPECT_EQ(copy2->val, 4.5);
  EXPECT_EQ(copy2->array, nullptr);

  // The copy goes back to explicit entries first, so the resize starts from an allocated array.
  kova_vect_compact_set_ptr(copy, y);
  kova_vect_compact_resize(copy, 1, 0.0);  // releases the entries
  EXPECT_EQ(copy->convert, 'd');

  KovaVectCompact *e = kova_vect_compact_create_from_ptr(2, x);
  EXPECT_EQ(e->convert, 'a');
  EXPECT_EQ(kova_vect_compact_get(e, 1), 2.0);
  for (KovaVectCompact **p : {&c, &copy, &copy2, &e}) kova_vect_compact_free(p);
}

TEST(KovaVectCompact, ComplexConversions) {
  const double re[2] = {1, 2}, im[2] = {3, 4};
  KovaVectComplex *v = kova_vect_complex_create_from_array(2, re, im);
  ASSERT_EQ(v->size, 2);
  EXPECT_EQ(v->array[0].r, 1);
  EXPECT_EQ(v->array[0].i, 3);
  EXPECT_EQ(v->array[1].r, 2);
  EXPECT_EQ(v->array[1].i, 4);
  // The outputs start with sizes 0 and 7, so the split has to both grow and shrink them to the 2
  // entries of v.
  KovaVect *r = kova_vect_new(), *i = kova_vect_create(7);
  kova_vect_complex_split_in_vect(v, r, i);
  EXPECT_EQ(std::vector<double>(r->array, r->array + r->size), (std::vector<double>{1, 2}));
  EXPECT_EQ(std::vector<double>(i->array, i->array + i->size), (std::vector<double>{3, 4}));
  kova_vect_complex_mult_double(v, -1);
  double r2[2], i2[2];
  kova_vect_complex_split_in_array(v, r2, i2);
  EXPECT_EQ(r2[0], -1);
  EXPECT_EQ(i2[0], -3);
  EXPECT_EQ(i2[1], -4);
  // With a size of 0, null input arrays are accepted and the result is an empty vector, not null.
  KovaVectComplex *e = kova_vect_complex_create_from_array(0, nullptr, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->size, 0);
  // r still holds 2 entries from the first split, so a size of 0 shows they were dropped.
  kova_vect_complex_split_in_vect(e, r, i);
  EXPECT_EQ(r->size, 0);
  kova_vect_complex_free(&e);
  kova_vect_complex_free(&v);
  kova_vect_free(&r);
  kova_vect_free(&i);
}

}  // namespace
