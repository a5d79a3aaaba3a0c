// The initial zero-coupon curve of a rate pricing.
#include "mod/rate_checks/rate_curve.h"

#include "common/error_msg.h"

namespace {

// Keeps an accepted count well inside a 32-bit int, so the narrowing cast in rate_tree_steps
// cannot overflow.
constexpr long kMaxSteps = 100000000;

}  // namespace

int rate_curve(int from_file, double flat, char *path, double horizon, bool test_horizon,
               RateCurve *curve) {
  ZCMarketData *zc = &curve->zc;
  // The flat choice returns here, so neither the path nor the horizon is looked at.
  if (from_file == 0) return SetInitYieldCurve(0, zc, flat);
  zc->filename = path;
  if (zc->filename == nullptr) return UNABLE_TO_OPEN_FILE;
  if (int err = SetInitYieldCurve(1, zc, 0.0)) return err;
  // The last maturity is read only after the reader has succeeded; a horizon equal to it passes.
  if (test_horizon && horizon > zc->tm->array[zc->Nvalue - 1]) {
    Fprintf(0, "\nError : time bigger than the last time value entered in initialyield.dat\n");
    return TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME;
  }
  return 0;
}

int rate_tree_steps(long steps, int *n) {
  *n = 0;
  if (steps < 1) return STEP_NUMBER_TOO_SMALL;
  if (steps > kMaxSteps) {
    Fprintf(2, "Too many time steps (at most %ld)!\n", kMaxSteps);
    return COMPUTATION_FAILED;
  }
  *n = static_cast<int>(steps);
  return 0;
}
