// Uniform grid, quadratic and Neville interpolation, Romberg integration.
#include "common/math/fourier/fourier_tools.h"
#include "common/math/functions/special_functions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kova/kova_object.h"

// Builds evenly spaced nodes, fits a parabola or a polynomial through given points, and integrates
// a function by Romberg's method. In the integration, qromb calls trapzd at rising levels, handing
// back each estimate because trapzd keeps no state, and passes the last five to polint to
// extrapolate to zero step width. Failures surface as NaN with a message on standard error.
x_grid *x_grid_create(int n, double x_min, double x_max) {
  x_grid *g = static_cast<x_grid *>(std::calloc(1, sizeof(x_grid)));
  if (g == nullptr) kova_error_fatal("out of memory", "x_grid_create");
  g->x_min = x_min;
  g->x_max = x_max;
  g->n = n;
  // n nodes span n - 1 intervals, so n must be at least 2: five nodes on [0, 1] give 0.25.
  g->step = (x_max - x_min) / (n - 1);
  return g;
}

double x_grid_point(const x_grid *grid, int i) { return grid->x_min + i * grid->step; }

void quadratic_interpolation(double *value_out, double *derivative_out, double y0, double y1,
                             double y2, double x0, double x1, double x2, double x) {
  // Newton's divided differences; the abscissas must be distinct. Through (0, 0), (1, 1), (2, 4)
  // both d1 and d2 are 1, so x = 3 gives value 9 and derivative 6.
  const double d1 = (y1 - y0) / (x1 - x0);
  const double d2 = (y2 - y0 - d1 * (x2 - x0)) / ((x2 - x1) * (x2 - x0));
  *value_out = y0 + d1 * (x - x0) + d2 * (x - x0) * (x - x1);
  *derivative_out = d1 + d2 * (2.0 * x - x0 - x1);
}

int fourier_tools::polint(const double *xa, const double *ya, int n, double x, double *y_out,
                          double *dy_out) {
  if (neville_interpolation(xa, ya, n, x, y_out, dy_out) == 0) return 0;
  std::fprintf(stderr, "%s in function %s \n", "Error in routine polint", "tool_box/polint");
  *y_out = NAN;
  *dy_out = NAN;
  return 1;
}

double trapzd(const fourier_integrand *f, void *params, int level, double a, double b,
              double previous) {
  if (level <= 1) return 0.5 * (b - a) * (f->function(a, params) + f->function(b, params));
  const long long npts = 1LL << (level - 2);
  const double del = (b - a) / static_cast<double>(npts);
  // Starts half a spacing inside a, so no earlier point is evaluated again: level 3 on [0, 1] adds
  // 0.25 and 0.75.
  double x = a + 0.5 * del, sum = 0.0;
  for (long long j = 0; j < npts; ++j, x += del) sum += f->function(x, params);
  return 0.5 * (previous + (b - a) * sum / static_cast<double>(npts));
}

double qromb(const fourier_integrand *f, void *params, double a, double b) {
  // Level j evaluates 2^(j-2) new points: 20 levels (about a million
  // evaluations in all) bound the work; a deeper table would never finish.
  constexpr int kMaxSteps = 20;
  constexpr int kPoints = 5;
  double s[kMaxSteps + 1], h[kMaxSteps + 2];
  h[0] = 1.0;
  for (int j = 0; j < kMaxSteps; ++j) {
    s[j] = trapzd(f, params, j + 1, a, b, j > 0 ? s[j - 1] : 0.0);
    if (j >= kPoints - 1) {
      double ss, dss;
      if (fourier_tools::polint(&h[j - kPoints + 1], &s[j - kPoints + 1], kPoints, 0.0, &ss,
                                &dss) != 0)
        return NAN;
      if (std::fabs(dss) <= 1e-8 * std::fabs(ss)) return ss;
      // A non-finite trapezoid estimate would feed into the later levels through previous, so
      // refining further cannot help.
      if (!std::isfinite(ss)) break;
    }
    // Halving the step quarters its square, the variable in which the trapezoid error expands; h
    // holds relative squared steps, hence the extrapolation to 0.
    h[j + 1] = 0.25 * h[j];
  }
  std::fprintf(stderr, "%s in function %s \n", "Too many steps in routine qromb", " ");
  return NAN;
}
