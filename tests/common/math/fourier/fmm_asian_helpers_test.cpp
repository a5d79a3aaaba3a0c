// Gauss-Legendre nodes into vectors, the two linear interpolations and the
// band product of the FMM Asian methods.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/math/fourier/fmm_asian_helpers.h"
#include "common/math/functions/gauss_legendre.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

namespace {

TEST(FmmAsianHelpers, GaussLegendreRuleIsExactAndMatchesTheOneBasedRule) {
  KovaVect *x = kova_vect_create(12), *w = kova_vect_create(12);
  // One node sits at the midpoint, (-1 + 3) / 2 = 1, and carries the whole length 4 as its weight.
  // The vectors hold 12 entries, so a rule may be shorter than its storage.
  gauleg_pn(x, w, 1, -1.0, 3.0);
  EXPECT_DOUBLE_EQ(x->array[0], 1.0);
  EXPECT_DOUBLE_EQ(w->array[0], 4.0);
  for (int n : {2, 5, 12}) {
    const double a = -0.5, b = 2.0;
    gauleg_pn(x, w, n, a, b);
    double sum_w = 0.0;
    for (int i = 0; i < n; ++i) {
      sum_w += w->array[i];
      if (i > 0) {
        EXPECT_GT(x->array[i], x->array[i - 1]);
      }
    }
    EXPECT_NEAR(sum_w, b - a, 1e-14);
    // Exact for degree 2n - 1.
    const int deg = 2 * n - 1;
    // For n = 2 the degree is 3 and the integral is (16 - 0.0625) / 4 = 3.984375. The tolerance is
    // mainly relative because the integral grows to about 7e5 at n = 12.
    double q = 0.0;
    for (int i = 0; i < n; ++i) q += w->array[i] * std::pow(x->array[i], deg);
    const double exact = (std::pow(b, deg + 1) - std::pow(a, deg + 1)) / (deg + 1);
    EXPECT_NEAR(q, exact, 1e-12 * std::fabs(exact) + 1e-13) << n;
    // gauleg fills entries 1 to n, hence the extra slot and the shift by one below.
    std::vector<double> x1(n + 1), w1(n + 1);
    gauleg(x1.data(), w1.data(), n, a, b);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(x->array[i], x1[i + 1], 1e-13);
      EXPECT_NEAR(w->array[i], w1[i + 1], 1e-13);
    }
  }
  kova_vect_free(&x);
  kova_vect_free(&w);
}

TEST(FmmAsianHelpers, LinearInterpolationsFollowTheirSearches) {
  const double x[5] = {0.0, 1.0, 2.0, 4.0, 5.0};
  const double y[5] = {0.0, 10.0, 30.0, 70.0, 60.0};
  int cursor = 0;
  // 2.5 lies in [2, 4], so the value is 30 + 40 * 0.5 / 2 = 40 and the cursor moves to that
  // interval's left index, 2. Later calls reuse the cursor, so their order matters.
  EXPECT_DOUBLE_EQ(interp_lin(5, &cursor, x, y, 2.5), 40.0);
  EXPECT_EQ(cursor, 2);
  // Below the cursor's interval: extrapolated from (2, 3).
  EXPECT_DOUBLE_EQ(interp_lin(5, &cursor, x, y, 1.5), 20.0);
  EXPECT_EQ(cursor, 2);
  // Above the last abscissa: 0, cursor kept.
  EXPECT_DOUBLE_EQ(interp_lin(5, &cursor, x, y, 6.0), 0.0);
  EXPECT_EQ(cursor, 2);
  // The search resumes from index 2 and advances to [4, 5]: 70 - 10 * 0.5 = 65.
  EXPECT_DOUBLE_EQ(interp_lin(5, &cursor, x, y, 4.5), 65.0);
  EXPECT_EQ(cursor, 3);
  cursor = -3;  // a negative cursor starts from the first interval
  EXPECT_DOUBLE_EQ(interp_lin(5, &cursor, x, y, 0.5), 5.0);
  EXPECT_EQ(cursor, 0);

  EXPECT_DOUBLE_EQ(interp_lin1(5, x, y, 5.0), 60.0);
  // The slope of -10 on [4, 5] carries on: 70 - 10 * 2 = 50, where interp_lin returns 0.
  EXPECT_DOUBLE_EQ(interp_lin1(5, x, y, 6.0), 50.0);  // last interval extended
  EXPECT_DOUBLE_EQ(interp_lin1(5, x, y, 0.0), 0.0);
  EXPECT_DOUBLE_EQ(interp_lin1(5, x, y, 3.0), 50.0);
  // Below the first abscissa the result is 0, not the -1 that extending the first interval would
  // give.
  EXPECT_DOUBLE_EQ(interp_lin1(5, x, y, -0.1), 0.0);
  EXPECT_DOUBLE_EQ(interp_lin1(1, x, y, 0.0), 0.0);
}

TEST(FmmAsianHelpers, BandProductEqualsTheDenseProduct) {
  // Dense 4 x 6 band matrix, rows packed as {first, length, coefficients}.
  const double dense[4][6] = {
      {1, 2, 0, 0, 0, 0}, {0, 3, 4, 5, 0, 0}, {0, 0, 0, 6, 7, 0}, {0, 0, 0, 0, 0, 8}};
  // Two header entries plus the longest run of three coefficients.
  const int cols = 5;
  KovaMat *B = kova_mat_create(4, cols);
  // Row 1, {1, 3, 3, 4, 5}, puts 3, 4 and 5 in columns 1 to 3, counted from 0. Zeros after a
  // shorter run are padding.
  const double packed[4][5] = {{0, 2, 1, 2, 0}, {1, 3, 3, 4, 5}, {3, 2, 6, 7, 0}, {5, 1, 8, 0, 0}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < cols; ++j) B->array[i * cols + j] = packed[i][j];
  KovaVect *v = kova_vect_create(6), *out = kova_vect_create(4);
  // v runs from -1 to 1.5 in steps of 0.5, so row 1 gives 3 * (-0.5) + 4 * 0 + 5 * 0.5 = 1.
  for (int j = 0; j < 6; ++j) v->array[j] = 0.5 * j - 1.0;
  bmat_mult_vect(B, v, out, 4, cols);
  for (int i = 0; i < 4; ++i) {
    double ref = 0.0;
    for (int j = 0; j < 6; ++j) ref += dense[i][j] * v->array[j];
    EXPECT_DOUBLE_EQ(out->array[i], ref) << i;
  }
  kova_mat_free(&B);
  kova_vect_free(&v);
  kova_vect_free(&out);
}

}  // namespace
