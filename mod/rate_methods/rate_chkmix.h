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

// The step counts that resolve a recombining rate tree (the trinomial
// short-rate, two-factor and Markov-functional trees, the CIR++ tree). A
// tree's space step is a fixed multiple (sqrt 3 for the trinomial trees) of
// the state's standard deviation over one time step, so n equal steps up to a
// date leave a node spacing of about sqrt(3 / n) standard deviations of the
// state at that date, whatever the volatility, the mean reversion (to first
// order) and the date.
// A European option's payoff at its expiry is resolved when that spacing is
// at most a quarter of the standard deviation there: 48 steps before the
// expiry (fewer leave deep out-of-the-money swaptions over 5% off).
constexpr long RATE_TREE_STEPS_TO_EXPIRY = 48;
// A schedule of caplets is resolved when each period is laid with a spacing
// of at most 1/sqrt(2) of the standard deviation over the period: 6 steps a
// period.
constexpr long RATE_TREE_STEPS_PER_PERIOD = 6;

// 0 when `steps` equal time steps up to a European option's expiry (the
// method's parameter `param`) are at least RATE_TREE_STEPS_TO_EXPIRY;
// otherwise the refusal naming the range, and COMPUTATION_FAILED.
int rate_tree_expiry_steps_check(const char *method, const char *param, long steps);
// 0 when `per_period` time steps a reset period delta (parameter `param`)
// are at least RATE_TREE_STEPS_PER_PERIOD and, when expiry is positive (a
// European swaption whose expiry lies expiry years ahead on that grid), lay
// at least RATE_TREE_STEPS_TO_EXPIRY steps before the expiry; otherwise the
// refusal naming the range, and COMPUTATION_FAILED.
int rate_tree_period_steps_check(const char *method, const char *param, long per_period,
                                 double delta, double expiry);

// The finite-difference grids of the one-factor rate models (a uniform rate
// grid of M intervals over `width`, levels of equal time steps).
// 0 when a space step width / M is at most 1/RATE_FD_STEPS_PER_SD of the
// rate's standard deviation sd at the option's (first) expiry, where its
// payoff bends (a coarser grid misses the bend by over 5%); otherwise the
// refusal naming the range, and COMPUTATION_FAILED. Nothing is checked when
// sd is not positive (no law to resolve).
constexpr double RATE_FD_STEPS_PER_SD = 2.0;
int rate_fd_space_steps_check(const char *method, const char *param, long M, double width,
                              double sd);
// The option's expiry lies expiry years ahead, on the first of N equal
// levels over `horizon` at or after it: 0 when a level is at most a fifth of
// the expiry (the expiry then moves by at most a fifth); otherwise the
// refusal naming the range, and COMPUTATION_FAILED.
int rate_fd_expiry_steps_check(const char *method, const char *param, long N, double expiry,
                               double horizon);

#endif
