// American prices from Bermudan ones: the price with a number of exercise
// dates, or the Geske-Johnson extrapolation of the prices with 2, 3 and 4
// dates. Shared by the American Monte Carlo methods of every model.
#ifndef QUORVEL_COMMON_MATH_MC_REGRESSION_BERMUDAN_H
#define QUORVEL_COMMON_MATH_MC_REGRESSION_BERMUDAN_H

#include <cmath>

// Geske-Johnson extrapolation of the prices with 2, 3 and 4 exercise dates
// (1, 2 and 3 after the start).
inline double geske_johnson_extrapolation(double q2, double q3, double q4) {
  return q4 + 3.5 * (q4 - q3) - 0.5 * (q3 - q2);
}

// The standard error of that extrapolation from the standard errors of the
// three independent prices: the combination is 0.5 q2 - 4 q3 + 4.5 q4.
inline double geske_johnson_error(double e2, double e3, double e4) {
  return std::sqrt(0.25 * e2 * e2 + 16.0 * e3 * e3 + 20.25 * e4 * e4);
}

// The price with M exercise dates (run(price, M, 0)), or, when M is 0, the
// Geske-Johnson combination of run(q, m, 1) for m = 2, 3, 4 without exercise
// at the start. The runs draw from one generator stream, so their order
// (increasing or decreasing m, as each method has it) fixes the result.
// run returns 0 or an error index, which is passed on.
template <class Run>
int bermudan_or_geske_johnson(double *out, int M, bool decreasing, Run run) {
  if (M != 0) return run(out, M, 0);
  double q[5] = {0, 0, 0, 0, 0};
  for (int k = 0; k < 3; k++) {
    const int m = decreasing ? 4 - k : 2 + k;
    const int st = run(&q[m], m, 1);
    if (st != 0) return st;
  }
  *out = geske_johnson_extrapolation(q[2], q[3], q[4]);
  return 0;
}

// The same with the standard error of the result: run(price, error, m,
// no_start_exercise) gives a price and its standard error, and the
// Geske-Johnson combination's error comes from the three runs' errors
// (independent draws of one stream).
template <class Run>
int bermudan_or_geske_johnson(double *out, double *error, int M, bool decreasing, Run run) {
  if (M != 0) return run(out, error, M, 0);
  double q[5] = {0, 0, 0, 0, 0}, e[5] = {0, 0, 0, 0, 0};
  for (int k = 0; k < 3; k++) {
    const int m = decreasing ? 4 - k : 2 + k;
    const int st = run(&q[m], &e[m], m, 1);
    if (st != 0) return st;
  }
  *out = geske_johnson_extrapolation(q[2], q[3], q[4]);
  *error = geske_johnson_error(e[2], e[3], e[4]);
  return 0;
}

#endif
