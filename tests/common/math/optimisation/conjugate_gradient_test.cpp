#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/math/optimisation/conjugate_gradient.h"

namespace {

using Vec = std::vector<double>;

// A convex quadratic 1/2 x'Ax - b'x and the Rosenbrock valley (lifted to
// a minimum value of 1, on the scale the relative stopping rule expects):
// both minima are known, and no warning is raised on the way.
TEST(ConjugateGradient, FindsKnownMinima) {
  const double A[3][3] = {{4, 1, 0}, {1, 3, 0.5}, {0, 0.5, 2}};
  const double b[3] = {1, -2, 0.5};
  auto quad = [&](const Vec &x) {
    double f = 0;
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) f += 0.5 * x[i] * A[i][j] * x[j];
      f -= b[i] * x[i];
    }
    return f;
  };
  auto quad_grad = [&](const Vec &x, Vec &g) {
    for (int i = 0; i < 3; i++) {
      g[i] = -b[i];
      for (int j = 0; j < 3; j++) g[i] += A[i][j] * x[j];
    }
  };
  std::string warnings;
  auto warn = [&](const char *text) { warnings += text; };
  Vec x = {3, -1, 2};
  conjugate_gradient::polak_ribiere(quad, quad_grad, x, warn);
  Vec g(3);
  quad_grad(x, g);
  for (double gi : g) EXPECT_NEAR(gi, 0, 1e-7);

  auto rosen = [](const Vec &x) {
    return 100 * std::pow(x[1] - x[0] * x[0], 2) + std::pow(1 - x[0], 2) + 1;
  };
  auto rosen_grad = [](const Vec &x, Vec &g) {
    g[0] = -400 * x[0] * (x[1] - x[0] * x[0]) - 2 * (1 - x[0]);
    g[1] = 200 * (x[1] - x[0] * x[0]);
  };
  Vec y = {-1.2, 1};
  const double f = conjugate_gradient::polak_ribiere(rosen, rosen_grad, y, warn);
  EXPECT_NEAR(y[0], 1, 1e-4);
  EXPECT_NEAR(y[1], 1, 1e-4);
  EXPECT_NEAR(f, 1, 1e-8);
  EXPECT_EQ(warnings, "");
}

// The line search brackets from the steps 0 and 1, also when the minimum
// lies far beyond them or behind the start.
TEST(ConjugateGradient, LineMinimumBeyondAndBehindTheStart) {
  for (double centre : {0.3, 57.0, -4.5}) {
    double xmin = 0;
    bool converged = false;
    const double f = conjugate_gradient::line_minimum(
        [&](double x) { return (x - centre) * (x - centre) + 2; }, &xmin, &converged);
    EXPECT_TRUE(converged);
    EXPECT_NEAR(xmin, centre, 1e-6 * (1 + std::fabs(centre)));
    EXPECT_NEAR(f, 2, 1e-12);
  }
}

}  // namespace
