/*
 * Exercises allocators whose vectors, matrices and 3-D tensors are indexed over inclusive ranges
 * chosen by the caller, negative ones included. Each block is filled or read at its limits and
 * then released by the matching free function with the bounds it is indexed by. The pointer
 * comparisons pin down that rows lie back to back, which lets a whole matrix be walked from its
 * first row.
 */
#include <gtest/gtest.h>

#include "common/math/utilities/index_range_arrays.h"

TEST(IndexRangeArraysTest, VectorsCoverTheirRangeZeroFilled) {
  const int n = 7;
  double *v = dvector(1, n);
  ASSERT_NE(v, nullptr);
  for (int i = 1; i <= n; i++) EXPECT_EQ(v[i], 0.0);
  for (int i = 1; i <= n; i++) v[i] = i;  // every index writable (ASan checks the block)
  free_dvector(v, 1, n);
  double *w = dvector(0, n - 1);
  ASSERT_NE(w, nullptr);
  for (int i = 0; i < n; i++) w[i] = -i;
  free_dvector(w, 0, n - 1);
  // Ranges far from zero, on both sides.
  long *l = lvector(-1000, -990);
  ASSERT_NE(l, nullptr);
  for (int i = -1000; i <= -990; i++) EXPECT_EQ(l[i], 0);
  free_lvector(l, -1000, -990);
  float *f = vector(500, 510);
  unsigned char *c = cvector(-3, 3);
  int *iv = ivector(2, 4);
  ASSERT_TRUE(f && c && iv);
  // Writing both ends of a range shows that the upper bound is included.
  f[510] = 1.f;
  c[-3] = c[3] = 9;
  iv[2] = iv[4] = 1;
  free_vector(f, 500, 510);
  free_cvector(c, -3, 3);
  free_ivector(iv, 2, 4);
}

TEST(IndexRangeArraysTest, MatrixRowsAreContiguous) {
  const int n = 5;
  double **m = dmatrix(0, n - 1, 0, 2);
  ASSERT_NE(m, nullptr);
  for (int i = 0; i + 1 < n; i++) EXPECT_EQ(m[i + 1], m[i] + 3);
  for (int i = 0; i < n; i++)
    for (int j = 0; j < 3; j++) m[i][j] = 10 * i + j;
  // With three columns, m[0][14] is m[4][2], which holds 42.
  EXPECT_EQ(m[0][3 * (n - 1) + 2], 10 * (n - 1) + 2);  // rows addressable as one array
  free_dmatrix(m, 0, n - 1, 0, 2);

  float **a = matrix(1, 4, -2, 2);
  ASSERT_NE(a, nullptr);
  for (int i = 1; i <= 4; i++)
    for (int j = -2; j <= 2; j++) {
      EXPECT_EQ(a[i][j], 0.f);
      a[i][j] = 10.f * i + j;
    }
  // A view of rows 2..3, columns 0..2 renumbered from (0, 0); freeing it
  // leaves a intact.
  float **b = submatrix(a, 2, 3, 0, 2, 0, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b[0][0], 20.f);
  // Row 1, column 2 of the view is a[3][2], hence 32. The view shares a's storage, as the write
  // below shows.
  EXPECT_EQ(b[1][2], 32.f);
  b[1][1] = -1.f;
  EXPECT_EQ(a[3][1], -1.f);
  // Takes the view's own renumbered bounds, and must come before a is released.
  free_submatrix(b, 0, 1, 0, 2);
  EXPECT_EQ(a[4][2], 42.f);
  free_matrix(a, 1, 4, -2, 2);

  float flat[6] = {1, 2, 3, 4, 5, 6};
  float **cm = convert_matrix(flat, 1, 2, 1, 3);
  ASSERT_NE(cm, nullptr);
  EXPECT_EQ(cm[1][1], 1.f);
  // Row 2, column 3 maps to flat[(2 - 1) * 3 + (3 - 1)] = flat[5]. The numbers stay in the
  // caller's stack array, so only the row pointers are there to be freed.
  EXPECT_EQ(cm[2][3], 6.f);
  free_convert_matrix(cm, 1, 2, 1, 3);

  int **im = imatrix(-1, 1, 5, 6);
  ASSERT_NE(im, nullptr);
  im[-1][5] = 1;
  im[1][6] = 2;
  EXPECT_EQ(im[0] + 2, im[1]);
  free_imatrix(im, -1, 1, 5, 6);
}

TEST(IndexRangeArraysTest, TensorIsContiguousAndFullyAddressable) {
  float ***t = f3tensor(1, 3, 0, 1, -1, 2);
  ASSERT_NE(t, nullptr);
  float k = 0.f;
  for (int i = 1; i <= 3; i++)
    for (int j = 0; j <= 1; j++)
      for (int l = -1; l <= 2; l++) t[i][j][l] = k++;
  // 3 * 2 * 4 = 24 elements counted from 0, so the last one holds 23.
  EXPECT_EQ(t[3][1][2], 23.f);
  EXPECT_EQ(&t[2][0][-1], &t[1][1][2] + 1);
  free_f3tensor(t, 1, 3, 0, 1, -1, 2);
}

TEST(IndexRangeArraysTest, ImpossibleRangeReportsAndReturnsNull) {
  testing::internal::CaptureStderr();
  double *v = dvector(10, 2);
  // The rows 0..3 are valid and only the columns 5..1 are inverted, which is why the message
  // expected below is failure 2.
  double **m = dmatrix(0, 3, 5, 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(m, nullptr);
  // Despite the wording of the message, control returns to the caller, who has to test for null.
  EXPECT_NE(err.find("Numerical Recipes run-time error...\nallocation failure in dvector()\n"
                     "...now exiting to system...\n"),
            std::string::npos);
  EXPECT_NE(err.find("allocation failure 2 in matrix()"), std::string::npos);
  free_dvector(nullptr, 10, 2);
}
