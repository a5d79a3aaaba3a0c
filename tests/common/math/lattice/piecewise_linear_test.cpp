// Piecewise-linear lists: evaluation rules, merging of candidates, and the
// two thinnings checked on lists whose kinks are known.
#include "common/math/lattice/piecewise_linear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

PlList make(std::vector<double> x, std::vector<double> v) {
  PlList l;
  l.x = std::move(x);
  l.v = std::move(v);
  return l;
}

TEST(PiecewiseLinear, EvaluationIsFlatOutsideAndSnapsToTheLastPoint) {
  const PlList l = make({1, 2, 4}, {2, 4, 0});
  struct Case {
    double s, value;
  } cases[] = {{-3, 2}, {1, 2},  {1.5, 3}, {2, 4},        {3, 2},
               {4, 0},  {10, 0}, {4.5, 0}, {4 - 5e-9, 0}, {4 - 2e-8, 4e-8}};
  for (const Case &c : cases) EXPECT_NEAR(linear_interpolation(l, c.s), c.value, 1e-14) << c.s;
  // Just below the last point the value is the last one exactly, not the
  // interpolated 1e-8.
  EXPECT_EQ(linear_interpolation(l, 4 - 5e-9), 0.0);
  const PlList one = make({3}, {7});
  for (double s : {0.0, 3.0, 5.0}) EXPECT_EQ(linear_interpolation(one, s), 7.0);
}

TEST(PiecewiseLinear, MergeSortsAllButTheLastAndDropsNearDuplicates) {
  PlList l = make({0, 3, 1, 1 + 1e-12, 2, 5 - 1e-12, 5}, {0, 30, 10, 11, 20, 49, 50});
  pl_sort_merge(l, 1e-11, 1e-11);
  // The final point comes too close to the one kept before it: it goes.
  EXPECT_EQ(l.x, (std::vector<double>{0, 1, 2, 3, 5 - 1e-12}));
  EXPECT_EQ(l.v, (std::vector<double>{0, 10, 20, 30, 49}));
  // Equal first and last points (a level of one stock value) leave one.
  PlList single = make({4, 4}, {1, 1});
  pl_sort_merge(single, 1e-11, 1e-11);
  EXPECT_EQ(single.x.size(), 1u);
}

TEST(PiecewiseLinear, ChordThinningWithZeroToleranceDropsOnlyPointsOnTheChord) {
  // Kinks at 2 and 4; points 1 and 3 lie on the chords of their neighbours.
  const PlList full = make({0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 5, 8, 8, 8});
  PlList l = full;
  pl_chord_thin(l, 0.0);
  EXPECT_EQ(l.x, (std::vector<double>{0, 2, 4, 5, 6}));
  for (double s = -1; s <= 7; s += 0.125)
    EXPECT_DOUBLE_EQ(linear_interpolation(l, s), linear_interpolation(full, s)) << s;
  // A point off the chord by far less than any tolerance one would use is
  // still kept when the tolerance is 0.
  PlList off = make({0, 1, 2, 3}, {0, 1 + 1e-12, 2, 3});
  pl_chord_thin(off, 0.0);
  EXPECT_EQ(off.x, (std::vector<double>{0, 1, 2, 3}));
  // Three points or fewer stay as they are.
  PlList small = make({0, 1, 2}, {0, 1, 2});
  pl_chord_thin(small, 1.0);
  EXPECT_EQ(small.x.size(), 3u);
}

TEST(PiecewiseLinear, ChordThinningStaysWithinTheTolerance) {
  std::vector<double> x, v;
  for (int i = 0; i <= 200; i++) {
    x.push_back(i * 0.05);
    v.push_back(std::exp(-x.back()));
  }
  const PlList full = make(x, v);
  PlList l = full;
  pl_chord_thin(l, 1e-3);
  EXPECT_LT(l.x.size(), 40u);
  for (std::size_t i = 0; i < x.size(); i++)
    EXPECT_NEAR(linear_interpolation(l, x[i]), v[i], 1e-3 + 1e-15) << x[i];
}

TEST(PiecewiseLinear, CornerThinningReplacesPairsByTheMeetingPoint) {
  // Segments: slope -1, flat, +1, +1. The lines of the first and third meet
  // at (1.5, 0), half a unit below the flat middle segment.
  const PlList full = make({0, 1, 2, 3, 4}, {1.5, 0.5, 0.5, 1.5, 2.5});
  PlList wide = full;
  pl_corner_thin(wide, 1.0);
  EXPECT_EQ(wide.x, (std::vector<double>{0, 1.5, 3, 4}));
  EXPECT_EQ(wide.v, (std::vector<double>{1.5, 0, 1.5, 2.5}));
  // With a tighter tolerance that corner is refused; the next one, where
  // the lines of the flat and the last segment meet at point 2 itself,
  // replaces the collinear pair 2-3.
  PlList tight = full;
  pl_corner_thin(tight, 0.1);
  EXPECT_EQ(tight.x, (std::vector<double>{0, 1, 2, 4}));
  EXPECT_EQ(tight.v, (std::vector<double>{1.5, 0.5, 0.5, 2.5}));
  for (double s = 0; s <= 4; s += 0.25)
    EXPECT_DOUBLE_EQ(linear_interpolation(tight, s), linear_interpolation(full, s)) << s;
  // Parallel outer segments have no corner: the three points between are
  // dropped.
  PlList stairs = make({0, 1, 2, 3, 4}, {0, 1, 1, 2, 2});
  pl_corner_thin(stairs, 1.0);
  EXPECT_EQ(stairs.x, (std::vector<double>{0, 4}));
  // Two or three points stay.
  for (PlList l : {make({0, 1}, {0, 1}), make({0, 1, 2}, {0, 3, 1})}) {
    const std::size_t n = l.x.size();
    pl_corner_thin(l, 1.0);
    EXPECT_EQ(l.x.size(), n);
  }
}

}  // namespace
