// The initial zero-coupon curve of a rate pricing, as the model's "Initial
// Yield(s) Curve" choice gives it: a flat yield, or a curve file read and
// range-tested against the method's horizon.
#ifndef QUORVEL_MOD_RATE_METHODS_RATE_CURVE_H
#define QUORVEL_MOD_RATE_METHODS_RATE_CURVE_H

#include "common/catalogue.h"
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

// The curve of a model's curve choice, the model parameter at choice: the
// flat yield of its member flat_key, or, when the choice is file_key, the
// curve file of that member, tested against horizon as rate_curve does.
int rate_model_curve(const VAR *choice, int flat_key, int file_key, double horizon,
                     bool test_horizon, RateCurve *curve);

// The flat member's yield and the file member's path of a model's curve
// choice, the model parameter at choice.
double rate_curve_flat_yield(const VAR *choice, int flat_key);
char *rate_curve_file(const VAR *choice, int file_key);

// The short rate today: -ln P(1e-5) / 1e-5 for a file curve, the flat
// yield otherwise.
double rate_curve_short_rate(const ZCMarketData *zc);

// Model Init step of a curve choice (an enumeration whose flat member holds
// a yield and whose file member a curve file): on the model's first use
// (fresh) the flat member becomes flat and the file member the file
// parameter named file_name without a path, releasing a path another record
// left in the shared member; then the file member names "initialyield.dat"
// of the data directory when it names no file. Returns 0, or
// MEMORY_ALLOCATION_FAILURE when the path cannot be allocated. The members
// live in the shared enumeration, so every model offering the choice reads
// the same storage: a yield or a file chosen for one model is seen by the
// others, and the model initialised last names the members.
int rate_curve_choice_defaults(VAR *choice, bool fresh, int flat_key, VAR flat, int file_key,
                               const char *file_name);

// The step count of a tree method's parameter: STEP_NUMBER_TOO_SMALL below
// 1, COMPUTATION_FAILED after a message above 10^8.
int rate_tree_steps(long steps, int *n);

#endif
