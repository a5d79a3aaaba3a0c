// Building the method records of the interest-rate pricings: the option
// check of a record from the STDi options it prices, its initialiser from
// its parameter list, and the records of a pair of products that one body
// prices with a flag (cap and floor, payer and receiver, call and put).
//
// A record is then one line:
//   PricingMethod Vasicek1D_STDi_CF_Cap =
//       rate_flag_method<capfloor, false, RATE_OPT_CAP>("CF_Vasicek1d_Cap");
// with capfloor(Opt, Mod, met, floor) the body both records share.
#ifndef QUORVEL_MOD_RATE_METHODS_RATE_RECORDS_H
#define QUORVEL_MOD_RATE_METHODS_RATE_RECORDS_H

#include "common/catalogue.h"
#include "common/compute_guard.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/rate_methods/rate_curve.h"

// The options of the STDi family, one bit each; a record's option check
// accepts the options of its mask.
enum RateOption : unsigned {
  RATE_OPT_ZC_BOND = 1u << 0,               // "ZeroCouponBond"
  RATE_OPT_ZB_CALL_EURO = 1u << 1,          // "ZeroCouponCallBondEuro"
  RATE_OPT_ZB_PUT_EURO = 1u << 2,           // "ZeroCouponPutBondEuro"
  RATE_OPT_ZB_CALL_AMER = 1u << 3,          // "ZeroCouponCallBondAmer"
  RATE_OPT_ZB_PUT_AMER = 1u << 4,           // "ZeroCouponPutBondAmer"
  RATE_OPT_CAP = 1u << 5,                   // "Cap"
  RATE_OPT_FLOOR = 1u << 6,                 // "Floor"
  RATE_OPT_PAYER_SWAPTION = 1u << 7,        // "PayerSwaption"
  RATE_OPT_RECEIVER_SWAPTION = 1u << 8,     // "ReceiverSwaption"
  RATE_OPT_PAYER_BERMUDAN = 1u << 9,        // "PayerBermudanSwaption"
  RATE_OPT_RECEIVER_BERMUDAN = 1u << 10,    // "ReceiverBermudanSwaption"
  RATE_OPT_CAPLET = 1u << 11,               // "Caplet"
  RATE_OPT_COUPON_BEARING_CALL = 1u << 12,  // "CouponBearingCallEuro"
};
// The European and American calls and puts on a zero-coupon bond.
inline constexpr unsigned RATE_OPT_ZBO =
    RATE_OPT_ZB_CALL_EURO | RATE_OPT_ZB_PUT_EURO | RATE_OPT_ZB_CALL_AMER | RATE_OPT_ZB_PUT_AMER;
inline constexpr unsigned RATE_OPT_CAPFLOOR = RATE_OPT_CAP | RATE_OPT_FLOOR;
inline constexpr unsigned RATE_OPT_SWAPTIONS = RATE_OPT_PAYER_SWAPTION | RATE_OPT_RECEIVER_SWAPTION;
inline constexpr unsigned RATE_OPT_BERMUDANS = RATE_OPT_PAYER_BERMUDAN | RATE_OPT_RECEIVER_BERMUDAN;

// 0 when the option's name is one of the options of the mask, 1 otherwise
// (a null option or name included).
int rate_option_check(const Option *opt, unsigned options);

// The option check of a record pricing the options of Options.
template <unsigned Options>
int rate_chk_option(Option *opt, Model *) {
  return rate_option_check(opt, Options);
}

// The parameters of the finite-difference methods of the one-factor rate
// models: one step count (time steps, or time steps a period), and those of
// a theta scheme: for the bonds and bond options the space steps of the
// rate grid, the time steps and the implicit weight; for the caps, floors
// and swaptions the time steps a period first.
constexpr QuorvelVarList rate_steps_params(const char *name, long steps) {
  return quorvel_list({quorvel_long_var(name, QUORVEL_COUNTTYPE, steps)});
}
// The step count of any rate_steps_params list (whose label varies).
inline constexpr QuorvelParam<long> kRateStepCount{0, nullptr};
static_assert(quorvel_slot_fits<long>(rate_steps_params("Steps", 1).v, 1, kRateStepCount.pos,
                                      "Steps"));
constexpr QuorvelVarList rate_theta_bond_params(int space_steps, int time_steps) {
  return quorvel_list({quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, space_steps),
                       quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, time_steps),
                       quorvel_real_var("Theta", QUORVEL_HALFTOONETYPE, 0.5)});
}
constexpr QuorvelVarList rate_theta_period_params(long steps_per_period, int space_steps) {
  return quorvel_list(
      {quorvel_long_var("TimeStepNumber for Period", QUORVEL_COUNTTYPE, steps_per_period),
       quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, space_steps),
       quorvel_real_var("Theta", QUORVEL_HALFTOONETYPE, 0.5)});
}
// The positions of a theta scheme's parameters in either list.
struct RateThetaParams {
  int time_steps, space_steps, theta;
};
inline constexpr RateThetaParams RATE_THETA_BOND_AT{1, 0, 2}, RATE_THETA_PERIOD_AT{0, 1, 2};
// The slots of either list (the defaults do not enter a slot).
inline constexpr auto kRateThetaBondSpaceSteps = quorvel_param<int>(
    rate_theta_bond_params(2, 2), RATE_THETA_BOND_AT.space_steps, "SpaceStepNumber");
inline constexpr auto kRateThetaBondTimeSteps = quorvel_param<int>(
    rate_theta_bond_params(2, 2), RATE_THETA_BOND_AT.time_steps, "TimeStepNumber");
inline constexpr auto kRateThetaBondTheta =
    quorvel_param<double>(rate_theta_bond_params(2, 2), RATE_THETA_BOND_AT.theta, "Theta");
inline constexpr auto kRateThetaPeriodTimeSteps = quorvel_param<long>(
    rate_theta_period_params(1, 2), RATE_THETA_PERIOD_AT.time_steps, "TimeStepNumber for Period");
inline constexpr auto kRateThetaPeriodSpaceSteps = quorvel_param<int>(
    rate_theta_period_params(1, 2), RATE_THETA_PERIOD_AT.space_steps, "SpaceStepNumber");
inline constexpr auto kRateThetaPeriodTheta =
    quorvel_param<double>(rate_theta_period_params(1, 2), RATE_THETA_PERIOD_AT.theta, "Theta");
// The values of a theta scheme's list: the time steps (a period, for the
// period list), the space steps and the implicit weight.
struct RateThetaValues {
  long time_steps;
  int space_steps;
  double theta;
};
inline RateThetaValues rate_theta_values(const VAR *par, bool by_period) {
  if (by_period)
    return {kRateThetaPeriodTimeSteps(par), kRateThetaPeriodSpaceSteps(par),
            kRateThetaPeriodTheta(par)};
  return {kRateThetaBondTimeSteps(par), kRateThetaBondSpaceSteps(par), kRateThetaBondTheta(par)};
}

// The one result "Price" of most rate methods.
inline constexpr QuorvelVarList rate_price_result = quorvel_list({quorvel_result("Price")});

// A record: its registered name, its compute step, the options it prices,
// its parameters and results, and the name of its help document (null: the
// record's name).
template <auto Compute, unsigned Options, const QuorvelVarList &Params = quorvel_no_params,
          const QuorvelVarList &Results = rate_price_result>
constexpr PricingMethod rate_method(const char *name, const char *help = nullptr) {
  PricingMethod m = quorvel_method(name, Params, Compute, Results, rate_chk_option<Options>, CHK_ok,
                                   quorvel_method_init<Params>);
  m.HelpDocName = help;
  return m;
}

// The body a pair of records shares, told by flag which of the two it
// prices.
using RateFlagBody = int (*)(void *Opt, void *Mod, PricingMethod *met, bool flag);
template <RateFlagBody Body, bool Flag>
int rate_flag_compute(void *Opt, void *Mod, PricingMethod *met) {
  return Body(Opt, Mod, met, Flag);
}

// The record of one side (Flag) of a pair priced by Body.
template <RateFlagBody Body, bool Flag, unsigned Options,
          const QuorvelVarList &Params = quorvel_no_params,
          const QuorvelVarList &Results = rate_price_result>
constexpr PricingMethod rate_flag_method(const char *name, const char *help = nullptr) {
  return rate_method<rate_flag_compute<Body, Flag>, Options, Params, Results>(name, help);
}

// The compute step of a method with the one result "Price": runs
// body(&price) under the guard (an allocation failure becomes
// MEMORY_ALLOCATION_FAILURE) and returns its error index, or
// COMPUTATION_FAILED, after a line naming the method, when the price it
// leaves is not finite (discount factors or rates of the grid that
// overflow).
template <class Body>
int rate_price(PricingMethod *met, Body &&body) {
  double &price = kResPrice(met->Res);
  return quorvel_guard([&] {
    if (int err = body(&price)) return err;
    if (const int err = quorvel_finite({price})) {
      Fprintf(0,
              "%s: the price is not finite: the rates or discount factors of its grid overflow "
              "at these inputs; lower the volatility or the maturity, or change the step counts\n",
              met->Name);
      return err;
    }
    return 0;
  });
}

// The compute step of a tree method whose price starts at 0 and whose step
// count (the method's parameter, steps) is checked first by
// rate_tree_steps: then body(n, &price) with the checked count n, under
// rate_price.
template <class Body>
int rate_tree_price(PricingMethod *met, long steps, Body &&body) {
  return rate_price(met, [&](double *price) {
    *price = 0.0;
    int n = 0;
    if (int err = rate_tree_steps(steps, &n)) return err;
    return body(n, price);
  });
}

#endif
