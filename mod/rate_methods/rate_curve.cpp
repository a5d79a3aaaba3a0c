// The initial zero-coupon curve of a rate pricing.
#include "mod/rate_methods/rate_curve.h"

#include <cmath>
#include <cstdlib>

#include "common/error_msg.h"
#include "common/record_builder.h"

namespace {

constexpr long kMaxSteps = 100000000;
// The maturity of the bond whose yield is the short rate of a file curve.
constexpr double kShortMaturity = 1e-5;

}  // namespace

int rate_curve(int from_file, double flat, char *path, double horizon, bool test_horizon,
               RateCurve *curve) {
  ZCMarketData *zc = &curve->zc;
  if (from_file == 0) return SetInitYieldCurve(0, zc, flat);
  zc->filename = path;
  if (zc->filename == nullptr) return UNABLE_TO_OPEN_FILE;
  if (int err = SetInitYieldCurve(1, zc, 0.0)) return err;
  if (test_horizon && horizon > zc->tm->array[zc->Nvalue - 1]) {
    Fprintf(0, "\nError : time bigger than the last time value entered in initialyield.dat\n");
    return TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME;
  }
  return 0;
}

// The members' parameters are set at Init by rate_curve_choice_defaults
// (one each, in the shared enumeration), and the choice sits at another
// position of each model's list: no compile-time list to bind a slot to.
double rate_curve_flat_yield(const VAR *choice, int flat_key) {
  return lookup_quorvel_enum_par(choice, flat_key)->Vvalue.V_DOUBLE;  // member set at Init
}

char *rate_curve_file(const VAR *choice, int file_key) {
  return lookup_quorvel_enum_par(choice, file_key)->Vvalue.V_FILENAME;  // member set at Init
}

int rate_model_curve(const VAR *choice, int flat_key, int file_key, double horizon,
                     bool test_horizon, RateCurve *curve) {
  const bool from_file = choice->Vvalue.V_INT == file_key;  // the choice entry of any rate model
  return rate_curve(from_file ? 1 : 0, rate_curve_flat_yield(choice, flat_key),
                    rate_curve_file(choice, file_key), horizon, test_horizon, curve);
}

double rate_curve_short_rate(const ZCMarketData *zc) {
  return zc->from_file ? -std::log(BondPrice(zc, kShortMaturity)) / kShortMaturity : zc->flat_rate;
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

int rate_curve_choice_defaults(VAR *choice, bool fresh, int flat_key, VAR flat, int file_key,
                               const char *file_name) {
  VAR *file = lookup_quorvel_enum_par(choice, file_key);
  if (fresh) {
    *lookup_quorvel_enum_par(choice, flat_key) = flat;
    if (file->Vtype == QUORVEL_FILETYPE) free(file->Vvalue.V_FILENAME);  // member set at Init
    *file = quorvel_storage_var(file_name, QUORVEL_FILETYPE);
  }
  if (quorvel_data_file_default(file, "initialyield.dat") != 0) return MEMORY_ALLOCATION_FAILURE;
  return 0;
}
