// The date checks shared by the interest-rate pricings of the STDi family:
// the dates of a bond, bond option, swaption, cap or floor compared with each
// other and with the model's current date (the model's first parameter).
#ifndef QUORVEL_MOD_RATE_METHODS_RATE_CHKMIX_H
#define QUORVEL_MOD_RATE_METHODS_RATE_CHKMIX_H

#include "common/catalogue.h"

// Groups of comparisons; a pricing's check runs a combination of them, in
// this order. Each group applies only to the options it names.
enum RateChkGroup : unsigned {
  // European and American zero-coupon bond options: current date before the
  // option maturity, option maturity before the bond (contract) maturity.
  RATE_CHK_BOND_OPTIONS = 1u << 0,
  // Zero-coupon bond: current date before the contract maturity.
  RATE_CHK_ZC_BOND = 1u << 1,
  // Payer and receiver swaptions, European and Bermudan: option maturity
  // before the contract maturity.
  RATE_CHK_SWAPTIONS = 1u << 2,
  // Caps and floors: current date before the first reset date, first reset
  // date before the contract maturity.
  RATE_CHK_CAPS_FLOORS = 1u << 3,
  // Restrictions of the swaption group: only the European payer and
  // receiver swaptions, or only the European payer swaption.
  RATE_CHK_SWAPTIONS_EUROPEAN = 1u << 4,
  RATE_CHK_SWAPTIONS_PAYER = 1u << 5,
  // The bond-option comparisons apply to the European coupon-bearing call
  // as well.
  RATE_CHK_COUPON_BEARING = 1u << 6,
};

inline constexpr unsigned RATE_CHK_ALL =
    RATE_CHK_BOND_OPTIONS | RATE_CHK_ZC_BOND | RATE_CHK_SWAPTIONS | RATE_CHK_CAPS_FLOORS;

// Runs the groups of the mask on the option and model. Each failed
// comparison prints its message (results file and screen) and counts one;
// a comparison with a NaN does not fail. Returns the count (0 consistent).
int rate_stdi_chkmix(const Option *opt, const Model *mod, unsigned groups);

// The most periods (caplets, swap payments) a rate product may have.
constexpr double RATE_MAX_PERIODS = 1e5;

// The number of whole reset periods delta in span, truncated toward zero
// (0 when span is below one period), into *count. A period that is not
// positive, or a count above RATE_MAX_PERIODS or not a number, is refused
// with a message: returns COMPUTATION_FAILED, else 0.
int rate_period_count(double span, double delta, int *count);

#endif
