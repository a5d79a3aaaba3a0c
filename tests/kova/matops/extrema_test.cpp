/*
 * Checks the minimum and maximum searches, with and without the position of the value found. The
 * direction picks the groups: '*' takes the whole matrix, 'r' one group per column and 'c' one
 * group per row. Output vectors are reused and resized from call to call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/kova/matops/kinds.h"

using namespace matops_test;

namespace {

TEST(Search, ExtremaByDirection) {
  const double a[] = {1, 5, 5, 2};
  KovaMat *A = kova_mat_create_from_ptr(2, 2, a);
  KovaVect *out = kova_vect_new(), *lo = kova_vect_new();
  KovaVectInt *idx = kova_vect_int_new(), *ilo = kova_vect_int_new();
  // The value 5 sits at flat positions 1 and 2; on a tie the first one is reported.
  kova_mat_max_index(out, idx, A, '*');
  ASSERT_EQ(out->size, 1);
  EXPECT_EQ(out->array[0], 5);
  EXPECT_EQ(idx->array[0], 1);
  // Indices count within the group: column 0 has its 5 in row 1, column 1 in row 0.
  kova_mat_max_index(out, idx, A, 'r');
  ASSERT_EQ(out->size, 2);
  EXPECT_EQ(out->array[0], 5);
  EXPECT_EQ(out->array[1], 5);
  EXPECT_EQ(idx->array[0], 1);
  EXPECT_EQ(idx->array[1], 0);
  kova_mat_max_index(out, idx, A, 'c');
  EXPECT_EQ(idx->array[0], 1);
  EXPECT_EQ(idx->array[1], 0);
  kova_mat_minmax_index(lo, out, ilo, idx, A, 'c');
  EXPECT_EQ(lo->array[0], 1);
  EXPECT_EQ(lo->array[1], 2);
  EXPECT_EQ(ilo->array[0], 0);
  EXPECT_EQ(ilo->array[1], 1);
  kova_mat_min(lo, A, '*');
  ASSERT_EQ(lo->size, 1);
  EXPECT_EQ(lo->array[0], 1);
  // A NaN in a group is that group's result.
  kova_mat_set(A, 1, 0, std::numeric_limits<double>::quiet_NaN());
  // Column 0 now holds 1 and NaN, and the index gives the NaN's row; column 1 is unaffected.
  kova_mat_max_index(out, idx, A, 'r');
  EXPECT_TRUE(std::isnan(out->array[0]));
  EXPECT_EQ(idx->array[0], 1);
  EXPECT_EQ(out->array[1], 5);
  const int ia[] = {4, -1, 7, 0, 9, 3};
  KovaMatInt *I = kova_mat_int_create_from_ptr(2, 3, ia);
  KovaVectInt *imin = kova_vect_int_new(), *imax = kova_vect_int_new();
  kova_mat_int_minmax(imin, imax, I, 'r');
  ASSERT_EQ(imin->size, 3);
  EXPECT_EQ(imin->array[0], 0);
  EXPECT_EQ(imax->array[1], 9);
  EXPECT_EQ(imax->array[2], 7);
  kova_mat_free(&A);
  kova_mat_int_free(&I);
  kova_vect_free(&out);
  kova_vect_free(&lo);
  kova_vect_int_free(&idx);
  kova_vect_int_free(&ilo);
  kova_vect_int_free(&imin);
  kova_vect_int_free(&imax);
}

TEST(ExtremaDeathTest, InvalidDirectionOrEmptyGroupIsFatal) {
  KovaMat *A = kova_mat_create_from_scalar(2, 2, 1.0);
  KovaVect *out = kova_vect_create(3);
  // The plain search reports an error under the name of the indexed one.
  EXPECT_DEATH(kova_mat_max(out, A, 'x'), "unknow direction in function kova_mat_max_index");
  EXPECT_DEATH(kova_mat_minmax(out, out, A, 'x'),
               "unknow direction in function kova_mat_minmax_index");
  KovaMatInt *I = kova_mat_int_create_from_scalar(2, 2, 1);
  KovaVectInt *io = kova_vect_int_new();
  EXPECT_DEATH(kova_mat_int_min(io, I, 'q'), "unknow direction in function kova_mat_min_index");
  KovaMat *E = kova_mat_new();
  // An empty group has no extreme value, so this is fatal, unlike the sum of an empty matrix.
  EXPECT_DEATH(kova_mat_max(out, E, '*'), "empty matrix");
  EXPECT_EQ(out->size, 3);
  kova_mat_free(&A);
  kova_mat_free(&E);
  kova_mat_int_free(&I);
  kova_vect_int_free(&io);
  kova_vect_free(&out);
}

}  // namespace
