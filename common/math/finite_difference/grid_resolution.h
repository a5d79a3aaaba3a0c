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

#endif
