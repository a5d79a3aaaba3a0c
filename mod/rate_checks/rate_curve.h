// The initial zero-coupon curve of a rate pricing, as the model's "Initial
// Yield(s) Curve" choice gives it: a flat yield, or a curve file read and
// range-tested against the method's horizon.
#ifndef QUORVEL_MOD_RATE_CHECKS_RATE_CURVE_H
#define QUORVEL_MOD_RATE_CHECKS_RATE_CURVE_H

#include "common/math/rates/zc_market_data.h"

// The curve of one computation, released when it goes out of scope.
struct RateCurve {
  ZCMarketData zc;
  RateCurve() = default;
  RateCurve(const RateCurve &) = delete;
  RateCurve &operator=(const RateCurve &) = delete;
  ~RateCurve() { DeleteZCMarketData(&zc); }
};

// from_file 0: the flat curve of yield flat. Otherwise the file at path is
// read; a horizon beyond its last maturity prints "\nError : time bigger
// than the last time value entered in initialyield.dat" and returns
// TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME (a NaN horizon is not tested, nor
// any when test_horizon is false). Returns 0 or the reader's error index.
int rate_curve(int from_file, double flat, char *path, double horizon, bool test_horizon,
               RateCurve *curve);

// The step count of a tree method's parameter: STEP_NUMBER_TOO_SMALL below
// 1, COMPUTATION_FAILED after a message above 10^8.
int rate_tree_steps(long steps, int *n);

#endif
