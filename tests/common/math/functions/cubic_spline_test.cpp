// Not-a-knot cubic spline: exact on cubics and parabolas, fourth-order
// convergence on a smooth function, the end codes, and the wrappers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "common/math/functions/cubic_spline.h"
#include "common/math/utilities/index_range_arrays.h"

namespace {

// Fits a spline to samples of a function whose values are known in closed form, then compares
// evaluations with that function. A Coeffs object owns the coefficient array, n rows by 3 columns,
// and releases it with the bounds it was allocated with. spline has to fill that array before
// splevl reads it, and both must get the same knots and values. The wrapper tests skip the
// separate fit and pass a freshly allocated array.
struct Coeffs {
  int n;
  double **c;
  explicit Coeffs(int n_) : n(n_), c(dmatrix(0, n_ - 1, 0, 2)) {}
  ~Coeffs() { free_dmatrix(c, 0, n - 1, 0, 2); }
};

double cubic(double t) { return 2.0 - 1.5 * t + 0.75 * t * t - 0.3 * t * t * t; }
// Hand-derived from cubic, so a changed coefficient there has to be carried through here and into
// cubic_d2.
double cubic_d1(double t) { return -1.5 + 1.5 * t - 0.9 * t * t; }
double cubic_d2(double t) { return 1.5 - 1.8 * t; }

TEST(CubicSpline, ReproducesCubicsOnAnyMonotoneKnots) {
  const std::vector<std::vector<double>> knot_sets = {
      {0.0, 1.0, 2.5, 3.0},                   // four, uneven
      {-1.0, -0.2, 0.1, 0.9, 1.7, 2.0, 4.0},  // seven, uneven
      {3.0, 2.0, 1.5, 0.0, -0.5},             // decreasing
  };
  for (const auto &x : knot_sets) {
    const int n = static_cast<int>(x.size());
    std::vector<double> y(n);
    for (int i = 0; i < n; ++i) y[i] = cubic(x[i]);
    Coeffs c(n);
    ASSERT_EQ(spline(x.data(), y.data(), n, c.c), 0);
    // -0.9 lies outside the first and third knot ranges, so this loop covers extrapolation as
    // well. The code differs between sets for that reason and is not compared here.
    for (double t : {-0.9, -0.1, 0.3, 1.234, 2.2, 2.9}) {
      double d1, d2;
      int code = -1;
      const double s = splevl(n, x.data(), y.data(), c.c, &d1, &d2, t, &code);
      // Each derivative is allowed ten times the error of the one before: 1e-12, 1e-11, 1e-10.
      EXPECT_NEAR(s, cubic(t), 1e-12) << "n " << n << " t " << t;
      EXPECT_NEAR(d1, cubic_d1(t), 1e-11);
      EXPECT_NEAR(d2, cubic_d2(t), 1e-10);
    }
    // Knots: their values with code 0.
    for (int i = 0; i < n; ++i) {
      int code = -1;
      EXPECT_NEAR(splevl(n, x.data(), y.data(), c.c, nullptr, nullptr, x[i], &code), y[i], 1e-13);
      EXPECT_EQ(code, 0);
    }
  }
}

TEST(CubicSpline, ReproducesParabolasFromThreeKnotsAndLinesFromTwo) {
  const double x[3] = {0.0, 0.4, 1.5};
  auto par = [](double t) { return 1.0 + 2.0 * t - 3.0 * t * t; };
  const double y[3] = {par(0.0), par(0.4), par(1.5)};
  Coeffs c(3);
  ASSERT_EQ(spline(x, y, 3, c.c), 0);
  for (double t : {0.1, 0.7, 1.4}) {
    double d1;
    int code;
    EXPECT_NEAR(splevl(3, x, y, c.c, &d1, nullptr, t, &code), par(t), 1e-14);
    EXPECT_NEAR(d1, 2.0 - 6.0 * t, 1e-13);
  }
  const double y2[2] = {1.0, 3.0};
  // Only the first two knots, 0 and 0.4, take part, and the three-row array is large enough to
  // reuse. The line rises from 1 to 3, a slope of 5, so at 0.1 it gives 1 + 0.5 = 1.5.
  ASSERT_EQ(spline(x, y2, 2, c.c), 0);
  int code;
  EXPECT_NEAR(splevl(2, x, y2, c.c, nullptr, nullptr, 0.1, &code), 1.5, 1e-15);
}

TEST(CubicSpline, EndsExtrapolateTheEndCubicsAndSayWhichEnd) {
  const double x[5] = {0.0, 1.0, 2.0, 3.0, 4.0};
  double y[5];
  for (int i = 0; i < 5; ++i) y[i] = cubic(x[i]);
  Coeffs c(5);
  ASSERT_EQ(spline(x, y, 5, c.c), 0);
  int code = -1;
  // Extrapolation can be compared with cubic itself because the data come from one cubic, which
  // the end pieces continue. Code 24 marks a point above the last knot, 25 one below the first.
  EXPECT_NEAR(splevl(5, x, y, c.c, nullptr, nullptr, 5.5, &code), cubic(5.5), 1e-11);
  EXPECT_EQ(code, 24);
  EXPECT_NEAR(splevl(5, x, y, c.c, nullptr, nullptr, -1.5, &code), cubic(-1.5), 1e-11);
  EXPECT_EQ(code, 25);
  // From either remembered interval, in any order, the same values.
  for (double t : {3.9, 0.1, 2.5, 4.5, -0.5, 1.0}) {
    const double s = splevl(5, x, y, c.c, nullptr, nullptr, t, &code);
    EXPECT_NEAR(s, cubic(t), 1e-11) << t;
    EXPECT_EQ(code, t > 4.0 ? 24 : (t < 0.0 ? 25 : 0)) << t;
  }
  // A single knot is too few: the value is 0 and the code 201.
  EXPECT_EQ(splevl(1, x, y, c.c, nullptr, nullptr, 0.5, &code), 0.0);
  EXPECT_EQ(code, 201);
  // A NaN point ends the search at an end instead of looping.
  splevl(5, x, y, c.c, nullptr, nullptr, std::numeric_limits<double>::quiet_NaN(), &code);
  EXPECT_NE(code, 0);
}

TEST(CubicSpline, ConvergesAtFourthOrderOnASmoothFunction) {
  auto err = [](int n) {
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
      // Needs n of at least 2, since the spacing divides by n - 1.
      x[i] = 3.0 * i / (n - 1);
      y[i] = std::sin(2.0 * x[i]);
    }
    Coeffs c(n);
    spline(x.data(), y.data(), n, c.c);
    double worst = 0.0;
    for (int k = 0; k <= 1000; ++k) {
      const double t = 3.0 * k / 1000;
      int code;
      worst =
          std::max(worst, std::fabs(splevl(n, x.data(), y.data(), c.c, nullptr, nullptr, t, &code) -
                                    std::sin(2.0 * t)));
    }
    return worst;
  };
  const double e1 = err(21), e2 = err(41);
  // Going from 21 to 41 knots halves the spacing from 0.15 to 0.075. Fourth order predicts an
  // error ratio near 2^4 = 16, and 12 leaves room for the higher-order terms.
  EXPECT_GT(e1 / e2, 12.0);
  EXPECT_LT(e2, 1e-5);
}

TEST(CubicSpline, WrappersResampleAndReportCodes) {
  const double x[4] = {0.0, 1.0, 2.0, 3.0};
  double y[4];
  for (int i = 0; i < 4; ++i) y[i] = cubic(x[i]);
  Coeffs c(4);
  double xs[7], ys[7];
  // No spline call precedes this, so smooth must compute the coefficients itself. Two output
  // points are the two end knots.
  ASSERT_EQ(smooth(4, x, y, c.c, 2, xs, ys), 0);
  EXPECT_EQ(xs[0], 0.0);
  EXPECT_EQ(xs[1], 3.0);
  EXPECT_NEAR(ys[0], y[0], 1e-14);
  EXPECT_NEAR(ys[1], y[3], 1e-13);
  ASSERT_EQ(smooth(4, x, y, c.c, 7, xs, ys), 0);
  for (int i = 0; i < 7; ++i) {
    // Seven points over [0, 3] are 3 / 6 = 0.5 apart.
    EXPECT_NEAR(xs[i], 0.5 * i, 1e-15);
    EXPECT_NEAR(ys[i], cubic(xs[i]), 1e-12);
  }
  // Deliberately out of order: smoothmod takes arbitrary points and keeps their order in ys.
  const double pts[3] = {0.25, 2.75, 1.5};
  ASSERT_EQ(smoothmod(4, x, y, c.c, 3, pts, ys), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(ys[i], cubic(pts[i]), 1e-12);
  // One output point is refused with 202, a code distinct from the 201 for too few knots.
  EXPECT_EQ(smooth(4, x, y, c.c, 1, xs, ys), 202);
  EXPECT_EQ(smoothmod(1, x, y, c.c, 3, pts, ys), 201);
  int code = -1;
  EXPECT_NEAR(smoothscalar(4, x, y, c.c, 1.7, &code), cubic(1.7), 1e-12);
  EXPECT_EQ(code, 0);
  // Here too few knots give NaN, whereas splevl returns 0 with the same code.
  EXPECT_TRUE(std::isnan(smoothscalar(1, x, y, c.c, 1.7, &code)));
  EXPECT_EQ(code, 201);
}

}  // namespace
