// Size checks of grid methods (finite differences, finite elements, trees,
// quadrature grids) against the law they resolve: a grid step is measured
// in units of the law's scale (a standard deviation of the log price over
// the maturity or over a monitoring period, a jump size), so that the
// smallest count that resolves the problem follows the inputs rather than
// one set of defaults.
#ifndef QUORVEL_COMMON_MATH_FINITE_DIFFERENCE_GRID_RESOLUTION_H
#define QUORVEL_COMMON_MATH_FINITE_DIFFERENCE_GRID_RESOLUTION_H

#include <cmath>
#include <cstdio>
#include <limits>

#include "common/size_limits.h"

// The smallest count of intervals over `width` whose step is at most
// scale / per_scale (at least `floor_count`); the largest long long when
// the scale is 0 or not finite (no count resolves it, the caller refuses).
inline long long quorvel_grid_min_intervals(double width, double scale, double per_scale,
                                            long long floor_count = 1) {
  const double n = std::ceil(width * per_scale / scale - 1e-9);
  if (!(scale > 0) || !(n < 9.2e18)) return std::numeric_limits<long long>::max();
  return n > floor_count ? static_cast<long long>(n) : floor_count;
}

// 0 when `count` lies within [lo, hi]; otherwise the refusal naming the
// parameter, its value and the range, with the rule of the lower end: a
// step of at most 1/per_scale of the scale (named by `scale_name`, its
// value given), and COMPUTATION_FAILED.
inline int quorvel_grid_count_check(const char *method, const char *param, long long count,
                                    long long lo, long long hi, double per_scale,
                                    const char *scale_name, double scale) {
  char why[320];
  std::snprintf(why, sizeof why,
                "(a step of at most 1/%g of %s = %.4g resolves the law; more would take over a "
                "minute or the memory budget)",
                per_scale, scale_name, scale);
  return quorvel_count_range_check(method, param, count, lo, hi, why);
}

// Space and time counts of a grid of `space` intervals over `width` and
// `steps` time steps, in that order: the intervals from the least whose step
// is at most scale / per_scale (at least space_floor) to what the work
// budget max_work (node-steps) leaves for min_steps time steps, at most
// space_cap; then the steps from min_steps to what the budget leaves for
// these intervals, at most INT_MAX, with steps_why saying what bounds them.
// 0, or the first refusal with its range and COMPUTATION_FAILED.
struct QuorvelGridSizes {
  const char *space_param;
  long long space;
  double width, scale;
  const char *scale_name;
  double per_scale;
  long long space_floor, space_cap;
  const char *steps_param;
  long long steps, min_steps;
  const char *steps_why;
  double max_work;
};

inline int quorvel_grid_sizes_check(const char *method, const QuorvelGridSizes &g) {
  const long long least = quorvel_grid_min_intervals(g.width, g.scale, g.per_scale, g.space_floor);
  const long long most = quorvel_count_within(g.max_work, static_cast<double>(g.min_steps));
  if (const int e = quorvel_grid_count_check(method, g.space_param, g.space, least,
                                             most < g.space_cap ? most : g.space_cap, g.per_scale,
                                             g.scale_name, g.scale))
    return e;
  const long long steps_most = quorvel_count_within(g.max_work, static_cast<double>(g.space));
  return quorvel_count_range_check(
      method, g.steps_param, g.steps, g.min_steps,
      steps_most < std::numeric_limits<int>::max() ? steps_most : std::numeric_limits<int>::max(),
      g.steps_why);
}

#endif
