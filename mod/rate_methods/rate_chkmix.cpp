// The date checks shared by the interest-rate pricings of the STDi family.
#include "mod/rate_methods/rate_chkmix.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/size_limits.h"
#include "opt/STDi/STDi.h"

namespace {

// The model's first parameter is its current date (in every rate model's
// list, so the slot is bound to none of them).
constexpr QuorvelParam<double> kCurrentDate{0, "Current Date"};

bool named(const Option *opt, std::initializer_list<const char *> names) {
  for (const char *n : names)
    if (std::strcmp(opt->Name, n) == 0) return true;
  return false;
}

// One date of a comparison: its label and value.
struct Date {
  const char *label;
  double value;
};

Date date_of(const VAR *list, QuorvelParam<double> slot) {
  const char *label = list[slot.pos].Vname;
  return {label != nullptr ? label : "", slot(list)};
}

// A comparison "first >= second" that fails when it holds (never for a NaN):
// the message, then what the dates take (the earlier must come strictly
// before the later, with both values), so that the question that set
// either date says how to answer it.
void explain(Date first, Date second) {
  Fprintf(2, "%s must be before %s: %s is %f, %s is %f\n", first.label, second.label, first.label,
          first.value, second.label, second.value);
}

int fails(Date first, Date second, const char *message) {
  if (!(first.value >= second.value)) return 0;
  Fprintf(2, "%s", message);
  explain(first, second);
  return 1;
}

// The current date against a maturity: the shared date check (refused at or
// after it, never for a NaN), then what the dates take.
int date_fails(Date now, Date maturity) {
  if (date_past_maturity(now.value, maturity.value, DATE_NOT_AT_MATURITY, 2) == 0) return 0;
  explain(now, maturity);
  return 1;  // reason printed by the callee (the shared date check)
}

}  // namespace

int rate_stdi_chkmix(const Option *opt, const Model *mod, unsigned groups) {
  const VAR *par = opt->OptionParams;
  const Date now = date_of(mod->ModelParams, kCurrentDate);
  const Date maturity = date_of(par, kStdiOptionMaturity);
  const Date contract = date_of(par, kStdiContractMaturity);
  const Date first_reset = date_of(par, kStdiFirstResetDate);
  int bad = 0;

  if ((groups & RATE_CHK_BOND_OPTIONS) != 0 &&
      (named(opt, {"ZeroCouponCallBondEuro", "ZeroCouponPutBondEuro", "ZeroCouponCallBondAmer",
                   "ZeroCouponPutBondAmer"}) ||
       ((groups & RATE_CHK_COUPON_BEARING) != 0 && named(opt, {"CouponBearingCallEuro"})))) {
    bad += date_fails(now, maturity);
    bad += fails(maturity, contract, "Option maturity greater than Bond maturity!\n");
  }

  if ((groups & RATE_CHK_ZC_BOND) != 0 && named(opt, {"ZeroCouponBond"}))
    bad += date_fails(now, contract);

  if ((groups & RATE_CHK_SWAPTIONS) != 0) {
    bool applies;
    if ((groups & RATE_CHK_SWAPTIONS_PAYER) != 0)
      applies = named(opt, {"PayerSwaption"});
    else if ((groups & RATE_CHK_SWAPTIONS_EUROPEAN) != 0)
      applies = named(opt, {"PayerSwaption", "ReceiverSwaption"});
    else
      applies = named(opt, {"PayerSwaption", "ReceiverSwaption", "PayerBermudanSwaption",
                            "ReceiverBermudanSwaption"});
    if (applies) bad += fails(maturity, contract, "Option maturity greater than Bond maturity!\n");
  }

  if ((groups & RATE_CHK_CAPS_FLOORS) != 0 && named(opt, {"Floor", "Cap"})) {
    bad += fails(now, first_reset, "Current date greater than first coupon date!\n");
    bad += fails(first_reset, contract, "First reset date greater than contract maturity!\n");
  }
  return bad;
}

int rate_period_count(double span, double delta, int *count) {
  *count = 0;
  if (!(delta > 0)) {
    Fprintf(2, "Reset Period must be positive!\n");
    return COMPUTATION_FAILED;
  }
  const double n = span / delta;
  if (!(n <= RATE_MAX_PERIODS)) {
    Fprintf(2, "Too many reset periods (at most %.0f)!\n", RATE_MAX_PERIODS);
    return COMPUTATION_FAILED;
  }
  *count = n > -1.0 ? static_cast<int>(n) : -1;
  return 0;
}

namespace {

// The most time steps a rate tree takes (the upper end of rate_tree_steps).
constexpr long long kTreeMostSteps = 100000000;

}  // namespace

int rate_tree_expiry_steps_check(const char *method, const char *param, long steps) {
  return quorvel_count_range_check(
      method, param, steps, RATE_TREE_STEPS_TO_EXPIRY, kTreeMostSteps,
      "(fewer steps before the expiry leave the nodes there over a quarter of the rate's "
      "standard deviation apart)");
}

int rate_tree_period_steps_check(const char *method, const char *param, long per_period,
                                 double delta, double expiry) {
  long long lo = RATE_TREE_STEPS_PER_PERIOD;
  if (expiry > 0.0 && delta > 0.0) {
    // floor(expiry / (delta / p)) steps lie before the expiry.
    const double need = std::ceil(RATE_TREE_STEPS_TO_EXPIRY * delta / expiry - 1e-9);
    if (!(need < static_cast<double>(kTreeMostSteps))) lo = kTreeMostSteps + 1;
    else if (need > static_cast<double>(lo)) lo = static_cast<long long>(need);
  }
  char why[200];
  if (expiry > 0.0)
    std::snprintf(why, sizeof why,
                  "(at least %ld steps a period and %ld before the expiry resolve the rate's law "
                  "on the nodes)",
                  RATE_TREE_STEPS_PER_PERIOD, RATE_TREE_STEPS_TO_EXPIRY);
  else
    std::snprintf(why, sizeof why,
                  "(at least %ld steps a period resolve the rate's law on the nodes)",
                  RATE_TREE_STEPS_PER_PERIOD);
  return quorvel_count_range_check(method, param, per_period, lo, kTreeMostSteps, why);
}

int rate_fd_space_steps_check(const char *method, const char *param, long M, double width,
                              double sd) {
  if (!(sd > 0.0) || !(width > 0.0)) return 0;
  const long long lo = quorvel_grid_min_intervals(width, sd, RATE_FD_STEPS_PER_SD, 2);
  return quorvel_grid_count_check(method, param, M, lo, kTreeMostSteps, RATE_FD_STEPS_PER_SD,
                                  "the rate's standard deviation at the option's expiry", sd);
}

int rate_fd_expiry_steps_check(const char *method, const char *param, long N, double expiry,
                               double horizon) {
  if (!(expiry > 0.0) || !(horizon >= expiry)) return 0;
  const long long lo = quorvel_grid_min_intervals(horizon, expiry, 5.0, 1);
  return quorvel_count_range_check(method, param, N, lo, kTreeMostSteps,
                                   "(a time step of at most a fifth of the option's maturity, "
                                   "which lies on the first level at or after it)");
}
