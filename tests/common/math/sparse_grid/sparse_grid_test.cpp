// Sparse grid structure: sizes, numbering, fathers and neighbours, checked
// against a brute-force enumeration of the grid's multi-indices.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/math/sparse_grid/sparse_grid.h"

namespace {

using MultiIndex = std::vector<int>;

// Integer part of the base-2 logarithm: for n = 5, 2 and 4 fit but 8 does not, so the result is 2.
// It is kept apart from log2int so that the expected values don't rest on the code under test.
int level1(int n) {
  int l = 0;
  while ((2 << l) <= n) l++;
  return l;
}

// Recursion of the interior point count, as defined.
long long size_ref(int d, int L) {
  if (d == 0 || L < 2) return 1;
  if (d == 1) return (1LL << L) - 1;
  // For d = 2, L = 3 this gives 7 + 2 * (3 + 2 * 1) = 17. The sum is kept in long long so the
  // reference does not wrap where an int might.
  return size_ref(d - 1, L) + 2 * size_ref(d, L - 1);
}

TEST(SizeGridSparse, ValuesAndRecursion) {
  EXPECT_EQ(Size_GridSparse(1, 3), 7);
  EXPECT_EQ(Size_GridSparse(2, 3), 17);
  for (int d = 0; d <= 4; d++) {
    EXPECT_EQ(Size_GridSparse(d, 0), 1);
    EXPECT_EQ(Size_GridSparse(d, 1), 1);
  }
  for (int d = 1; d <= 6; d++)
    for (int L = 0; L <= 12; L++) EXPECT_EQ(Size_GridSparse(d, L), size_ref(d, L)) << d << " " << L;
  EXPECT_EQ(Size_GridSparse(4, 7), 7937);
  EXPECT_EQ(Size_GridSparse(1, 30), (1 << 30) - 1);
  // 2^31 - 1 is the largest count an int can hold; one level more must give -1 instead of a
  // wrapped value.
  EXPECT_EQ(Size_GridSparse(1, 31), INT_MAX);
  EXPECT_EQ(Size_GridSparse(1, 32), -1);
  EXPECT_EQ(Size_GridSparse(3, 40), -1);
  EXPECT_EQ(Size_GridSparse(INT_MAX, 3), -1);
}

// Grid with boundary: over the subsets S of interior directions, 2^(d-|S|)
// boundary choices times the interior grid of dimension |S|.
TEST(SizeGridSparse, WithBoundaryCountsEveryFace) {
  for (int d = 1; d <= 5; d++) {
    for (int L = 1; L <= 7; L++) {
      long long total = 0;
      // Each bit of mask marks one interior direction. For d = 2, L = 2 the four corners give 4,
      // the two edge directions 2 * 3 each and the interior 5, in total 21.
      for (int mask = 0; mask < (1 << d); mask++) {
        const int s = __builtin_popcount(mask);
        total += (1LL << (d - s)) * size_ref(s, L);
      }
      EXPECT_EQ(Size_GridSparse_With_Bnd(d, L), total) << d << " " << L;
    }
  }
}

TEST(Log2Int, LevelsAndBadIndex) {
  EXPECT_EQ(log2int(1), 0);
  EXPECT_EQ(log2int(3), 1);
  EXPECT_EQ(log2int(4), 2);
  EXPECT_EQ(log2int(INT_MAX), 30);
  testing::internal::CaptureStdout();
  EXPECT_EQ(log2int(0), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "error in log2int ");
}

MultiIndex row(const GridSparse *g, int p) {
  MultiIndex m(g->dim);
  for (int k = 0; k < g->dim; k++) m[k] = grid_sparse_index(g, p, k);
  return m;
}

// Left to right the seven points are 4, 2, 5, 1, 6, 3, 7, at multiples of 1/8. Side 0 is left and
// side 1 right, and a result of 0 stands for the boundary, as for the left neighbour of 4. Entry 0
// is counted in nb_points, hence 8.
TEST(GridSparse, OneDimensionalLevel3) {
  GridSparse *g = grid_sparse_create01(1, 3);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->nb_points, 8);
  for (int p = 1; p <= 7; p++) EXPECT_EQ(grid_sparse_index(g, p, 0), p);
  EXPECT_EQ(grid_sparse_neighbour(g, 0, 2, 0), 4);
  EXPECT_EQ(grid_sparse_neighbour(g, 0, 2, 1), 5);
  EXPECT_EQ(grid_sparse_neighbour(g, 0, 4, 0), 0);
  EXPECT_EQ(grid_sparse_neighbour(g, 0, 4, 1), 2);
  EXPECT_EQ(grid_sparse_neighbour(g, 0, 1, 0), 5);
  EXPECT_EQ(grid_sparse_neighbour(g, 0, 1, 1), 6);
  // Point 5 sits at 0.375 with spacing 0.125, so its fathers are at 0.25 (point 2) and 0.5 (point
  // 1).
  EXPECT_EQ(grid_sparse_father(g, 0, 5, 0), 2);
  EXPECT_EQ(grid_sparse_father(g, 0, 5, 1), 1);
  EXPECT_DOUBLE_EQ(GridSparse_real_value_at_points(g, 0, 2), 0.25);
  EXPECT_DOUBLE_EQ(GridSparse_real_value_at_points(g, 0, 7), 0.875);
  EXPECT_EQ(g->sons, nullptr);
  GridSparse_free(&g);
  EXPECT_EQ(g, nullptr);
}

TEST(GridSparse, TwoDimensionalLevel2RefinesDirection0First) {
  GridSparse *g = grid_sparse_create01(2, 2);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->nb_points, 6);
  const std::vector<MultiIndex> expect = {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {1, 3}};
  for (int p = 1; p <= 5; p++) EXPECT_EQ(row(g, p), expect[p - 1]) << p;
  GridSparse_free(&g);
}

// Both levels give the same grid: the root plus entry 0. With no other point on any line, each
// father and neighbour is the boundary.
TEST(GridSparse, LevelsZeroAndOneHoldTheRootAlone) {
  for (int L : {0, 1}) {
    GridSparse *g = grid_sparse_create01(3, L);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->nb_points, 2);
    EXPECT_EQ(row(g, 1), (MultiIndex{1, 1, 1}));
    for (int k = 0; k < 3; k++)
      for (int s = 0; s < 2; s++) {
        EXPECT_EQ(grid_sparse_father(g, k, 1, s), 0);
        EXPECT_EQ(grid_sparse_neighbour(g, k, 1, s), 0);
      }
    GridSparse_free(&g);
  }
}

// Reference numbering: level by level, direction by direction, previous
// level in lexicographic order, left son then right son; a multi-index keeps
// the number of its first registration.
std::map<MultiIndex, int> reference_numbers(int d, int L) {
  std::map<MultiIndex, int> number;
  number[MultiIndex(d, 1)] = 1;
  std::vector<MultiIndex> prev{MultiIndex(d, 1)};
  int next = 2;
  // Each pass adds one level sum: none for L = 0 or 1, two for L = 3.
  for (int i = 0; i + 2 <= L; i++) {
    std::set<MultiIndex> level;
    for (int k = 0; k < d; k++)
      for (const MultiIndex &p : prev)
        for (int s = 0; s < 2; s++) {
          MultiIndex son = p;
          son[k] = 2 * p[k] + s;
          // A son can be reached from several fathers: (2, 2) comes from (1, 2) along direction 0
          // and from (2, 1) along direction 1. The set rejects the second arrival, so next
          // advances only for new points.
          if (level.insert(son).second) number[son] = next++;
        }
    // The set hands the level on in lexicographic order, which differs from the order of
    // discovery; numbering of the next level depends on this.
    prev.assign(level.begin(), level.end());
  }
  return number;
}

struct Case {
  int d, L;
};

// Holds no state of its own; it only lets the test body below run once per Case.
class GridSparseBruteForce : public testing::TestWithParam<Case> {};

TEST_P(GridSparseBruteForce, PointsFathersNeighbours) {
  const int d = GetParam().d, L = GetParam().L;
  // Four bounds are given, so d must not exceed 4 in the instantiated cases. The boxes differ per
  // direction, which exposes a mix-up of directions in the coordinates.
  const double lo[] = {-2.0, 0.0, 1.0, -1.0}, hi[] = {2.0, 10.0, 1.5, 3.0};
  KovaVect *lower = kova_vect_create_from_ptr(d, lo), *upper = kova_vect_create_from_ptr(d, hi);
  GridSparse *g = grid_sparse_create(lower, upper, L);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->nb_points, Size_GridSparse(d, L) + 1);

  // Every multi-index with level sum <= L - 1 once, numbered as the
  // reference, level sums in increasing order.
  const std::map<MultiIndex, int> ref = reference_numbers(d, L);
  // Equal sizes together with the uniqueness and lookup checks in the loop prove that the grid and
  // the reference hold the same points.
  ASSERT_EQ(static_cast<int>(ref.size()), g->nb_points - 1);
  std::map<MultiIndex, int> seen;
  int last_sum = 0;
  EXPECT_EQ(row(g, 0), MultiIndex(d, 0));
  for (int p = 1; p < g->nb_points; p++) {
    const MultiIndex m = row(g, p);
    int sum = 0;
    for (int n : m) {
      ASSERT_GE(n, 1);
      sum += level1(n);
    }
    EXPECT_LE(sum, L - 1);
    EXPECT_GE(sum, last_sum);
    last_sum = sum;
    // emplace refuses a repeated multi-index; the filled map then serves as the search space for
    // the checks along each line.
    EXPECT_TRUE(seen.emplace(m, p).second);
    ASSERT_TRUE(ref.count(m));
    EXPECT_EQ(ref.at(m), p);
  }

  // Coordinates, fathers and neighbours along each direction by search over
  // all points on the same grid line.
  for (int k = 0; k < d; k++) {
    for (int p = 1; p < g->nb_points; p++) {
      const MultiIndex m = row(g, p);
      const int l = level1(m[k]);
      const double c = grid_sparse_unit_coordinate(m[k]), h = std::ldexp(1.0, -(l + 1));
      EXPECT_DOUBLE_EQ(GridSparse_real_value_at_points(g, k, p), lo[k] + c * (hi[k] - lo[k]));
      int expect_father[2] = {0, 0}, expect_neighbour[2] = {0, 0};
      // Distances in the unit interval stay below 2, so the first candidate on a side always wins.
      // If there is none, the expected number stays 0, the boundary.
      double best[2] = {2.0, 2.0};
      for (const auto &[q, num] : seen) {
        bool same_line = true;
        // Points on the line agree with m in every direction except k; the point itself is skipped
        // right after.
        for (int j = 0; j < d; j++) same_line = same_line && (j == k || q[j] == m[j]);
        if (!same_line || q[k] == m[k]) continue;
        const double cq = grid_sparse_unit_coordinate(q[k]);
        const int side = cq < c ? 0 : 1;
        // A father lies exactly one spacing h away on a coarser level. For index 4 at 0.125 the
        // left position is 0, where no point exists, so that father stays 0.
        if (std::fabs(cq - (side == 0 ? c - h : c + h)) < 1e-15 && level1(q[k]) < l)
          expect_father[side] = num;
        // A neighbour is simply the closest point on that side, whatever its level, so refinement
        // changes it: the root's fathers are both 0 while its neighbours lie on the finest level
        // of the line.
        if (std::fabs(cq - c) < best[side]) {
          best[side] = std::fabs(cq - c);
          expect_neighbour[side] = num;
        }
      }
      for (int s = 0; s < 2; s++) {
        EXPECT_EQ(grid_sparse_father(g, k, p, s), expect_father[s]) << k << " " << p << " " << s;
        EXPECT_EQ(grid_sparse_neighbour(g, k, p, s), expect_neighbour[s])
            << k << " " << p << " " << s;
        // Fathers come first.
        EXPECT_LT(grid_sparse_father(g, k, p, s), p);
      }
    }
  }
  GridSparse_free(&g);
  kova_vect_free(&lower);
  kova_vect_free(&upper);
}

INSTANTIATE_TEST_SUITE_P(Grids, GridSparseBruteForce,
                         testing::Values(Case{1, 1}, Case{1, 5}, Case{2, 2}, Case{2, 3}, Case{2, 6},
                                         Case{3, 4}, Case{3, 5}, Case{4, 4}));

TEST(GridSparse, RefusedArguments) {
  KovaVect *lo2 = kova_vect_create_from_scalar(2, 0.0), *hi2 = kova_vect_create_from_scalar(2, 1.0);
  KovaVect *hi1 = kova_vect_create_from_scalar(1, 1.0), *lo0 = kova_vect_create(0);
  KovaVect *flat = kova_vect_create_from_scalar(2, 0.0),
           *inf = kova_vect_create_from_scalar(2, INFINITY);
  EXPECT_EQ(grid_sparse_create(lo2, hi1, 3), nullptr);   // lengths differ
  EXPECT_EQ(grid_sparse_create(lo0, lo0, 3), nullptr);   // no dimension
  EXPECT_EQ(grid_sparse_create(lo2, hi2, -1), nullptr);  // negative level
  EXPECT_EQ(grid_sparse_create(lo2, flat, 3), nullptr);  // empty box
  EXPECT_EQ(grid_sparse_create(hi2, lo2, 3), nullptr);   // reversed box
  EXPECT_EQ(grid_sparse_create(lo2, inf, 3), nullptr);
  EXPECT_EQ(grid_sparse_create01(2, 40), nullptr);  // beyond the int range
  EXPECT_EQ(grid_sparse_create01(0, 3), nullptr);
  for (KovaVect **v : {&lo2, &hi2, &hi1, &lo0, &flat, &inf}) kova_vect_free(v);

  GridSparse *g = grid_sparse_create01(2, 3);
  // The pairs are entry 0, which is not a point, a direction equal to the dimension, a point one
  // past the end and a negative direction. Each is captured separately, so each must print the
  // message exactly once.
  for (auto [k, p] :
       {std::pair{0, 0}, std::pair{2, 1}, std::pair{0, g->nb_points}, std::pair{-1, 1}}) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(std::isnan(GridSparse_real_value_at_points(g, k, p)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error in log2int ");
  }
  GridSparse_free(&g);
}

TEST(GridSparse, Diagnostics) {
  GridSparse *g = grid_sparse_create01(1, 2);
  testing::internal::CaptureStdout();
  GridSparse_check_relation(g);
  const std::string rel = testing::internal::GetCapturedStdout();
  // Only fragments are matched because the report covers other points too. Point 2 at 0.25 has the
  // boundary on its left and the root at 0.5 on its right.
  EXPECT_NE(rel.find("test father of point 2 >> 2\nleft father >>0\nright father >>1\n"),
            std::string::npos);
  EXPECT_NE(rel.find("test neighbour of point 1 -> 1\nleft neighbour -> 2\nright neighbour -> 3\n"),
            std::string::npos);
  testing::internal::CaptureStdout();
  complexity_sparse();
  // The last figure is a percentage: 100 * 5 / 21 = 23.8095.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " level  dim    a= 5  b= 21 rapport 23.8095 \n");
  SortList *l = quorvel_sort_list_sparse_point_create();
  testing::internal::CaptureStdout();
  // With an empty list only the opening and closing lines appear.
  Print_Set(l);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            ">>>>>  Print set \n>>>>>  End current set ---- \n");
  quorvel_sort_list_sparse_point_free(&l);
  GridSparse_free(&g);
}

}  // namespace
