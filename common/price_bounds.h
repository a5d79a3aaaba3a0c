// Model-free bounds of option prices: what any price of an option's payoff
// must respect whatever the model (at least 0 for a payoff that is never
// negative, a call at most the spot, a put at most the strike, an American
// at least its exercise value...), and the check of a method's price
// against them after its computation.
//
// Each option family states its bounds in one function beside the family
// (opt/<FAMILY>/<FAMILY>_bounds.cpp), registered in opt/family_bounds.cpp;
// the helpers below read the model's spot, rate and dividend yield and give
// the bounds shared by several families. A family states only the bounds
// its payoff makes sure: where one is not sure (rates that may turn
// negative, a payoff of either sign) it claims none.
#ifndef QUORVEL_COMMON_PRICE_BOUNDS_H
#define QUORVEL_COMMON_PRICE_BOUNDS_H

#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/payoff.h"

// The bounds of one option's price, with what each bound is and the inputs
// it was computed from.
struct PriceBounds {
  bool has_lower = false;
  bool has_upper = false;
  double lower = 0;
  double upper = 0;
  std::string lower_why;  // e.g. "the least a non-negative payoff can be worth"
  std::string upper_why;
  // A vector price (one entry per tranche...) is checked entry by entry
  // only where the family says its bounds hold for each entry.
  bool entrywise = false;
  // The size of the prices involved (spot, strike, notional...): the
  // rounding tolerance is a small fraction of it.
  double scale = 1;
  struct Input {
    std::string name;
    double value;
  };
  std::vector<Input> inputs;

  // Keep the tighter bound.
  void at_least(double value, const std::string &why);
  void at_most(double value, const std::string &why);
  // Records an input the bounds read (shown when a price is refused) and
  // widens the scale to its size when it is a price level.
  void input(const char *name, double value, bool is_level);
};

// What the model says about the spot, the flat interest rate and the flat
// dividend yield, read from its parameters by name.
enum QuorvelRateKind {
  RATE_FLAT,     // a constant rate: r (continuous, from a rate in per cent a year)
  RATE_NONE,     // no rate among the model's parameters: a zero rate
  RATE_UNKNOWN,  // a stochastic or curve rate, or a rate of another form
  RATE_NONNEG    // a dividend yield stated as not negative (dividends only)
};
struct ModelFacts {
  bool has_spot = false;
  double spot = 0;
  // The spot is the price of a traded asset (its discounted value, with
  // dividends, a martingale), so that it bounds a call; an energy spot that
  // reverts to a seasonal level is not.
  bool spot_traded = false;
  double current_date = 0;
  QuorvelRateKind rate = RATE_UNKNOWN;
  double r = 0;
  QuorvelRateKind dividend = RATE_UNKNOWN;
  double q = 0;
};
ModelFacts quorvel_model_facts(const Model *m, PriceBounds *b);
// The real value of the model's parameter of this label; false when the
// model has none (the value is recorded as an input of the bounds).
bool quorvel_model_real(const Model *m, const char *label, double *value, PriceBounds *b);

// The option's parameter of this label, or null.
VAR *quorvel_option_var(const Option *o, const char *label);
// The real value of the option's parameter of this label; false when the
// option has none.
bool quorvel_option_real(const Option *o, const char *label, double *value);
// True when the option's "Amer" flag is set.
bool quorvel_option_american(const Option *o);
// Years from the model's current date to the option's parameter of this
// label (at least 0); false when the option has none.
bool quorvel_option_time(const Option *o, const ModelFacts &f, const char *label, double *t);

// The largest value at today's date of one unit paid at a time the holder
// may choose up to t (american) or at t: e^{-rt}, or max(1, e^{-rt}) when the
// holder chooses, under a flat rate; 1 under a zero rate. False when the
// model's rates allow no sure bound.
bool quorvel_unit_discount(const ModelFacts &f, double t, bool american, double *factor);
// The same for one unit of the asset delivered at t: e^{-qt} (or
// max(1, e^{-qt})) under a flat dividend yield, 1 where the yield is zero or
// stated not negative.
bool quorvel_asset_discount(const ModelFacts &f, double t, bool american, double *factor);

// The bounds of a one-argument payoff record of the standard kinds (call,
// put, call spread, digital, butterfly) paid at t or, american, at a time up
// to t: at least 0, and at most the spot, the strike, the spread's width,
// the payment or the butterfly's height, each discounted as the model makes
// sure. Other payoff kinds get no bound. Returns true for a standard kind.
bool quorvel_vanilla_bounds(const NumFunc_1 *payoff, const ModelFacts &f, double t, bool american,
                            PriceBounds *b);
// A knock-out or knock-in option on a payoff of the standard kinds, with a
// rebate paid at the latest at t: at least 0 when the rebate is not
// negative, at most its vanilla's upper bound plus the rebate, discounted.
void quorvel_barrier_bounds(const NumFunc_1 *payoff, double rebate, const ModelFacts &f, double t,
                            bool american, PriceBounds *b);
// An American option is worth at least its payoff at the spot.
void quorvel_exercise_bound(const NumFunc_1 *payoff, const ModelFacts &f, PriceBounds *b);

// A European Asian call with a fixed strike, (A - K)+ with A the average
// of the asset's prices over the averaging period (the part already past
// averaging to `average`): at most max(spot, average) times the larger of
// the two discount factors of the rate and of the dividend yield. No bound
// where rates or dividends are not flat or zero.
void quorvel_asian_call_bound(double average, const ModelFacts &f, double t, PriceBounds *b);
// A family's bounds of an option's price under a model.
typedef void (*QuorvelFamilyBounds)(const Option *o, const Model *m, PriceBounds *b);
// The bounds function of a family (by its identifier), or null when the
// family is not registered.
QuorvelFamilyBounds quorvel_family_bounds(const char *family);

// Checks the price result of the method that just priced the option under
// the model against the family's bounds. Returns 0 when the price lies
// within them (or the method reports no price of the option, or the family
// claims no bound); else prints one line naming the method, the bound, the
// price and the inputs, and returns COMPUTATION_FAILED.
//
// Rounding: a bound is broken only beyond 1e-6 of the scale of the prices
// involved. A Monte Carlo price is an estimate: a bound is broken only
// beyond 4 of its standard errors besides (where the method reports one, or
// a confidence interval), so that a correct estimate near a bound (a deep
// out-of-the-money price of 1e-5) is refused by noise with a probability
// under 1e-4, while a price beyond the bound by many standard errors, as a
// whole confidence interval beyond it, is refused.
int quorvel_check_price_bounds(const Model *m, const Option *o, const PricingMethod *met);

// The bounds of the option under the model as the check sees them (for
// tests and the accuracy table): false when the family claims none.
bool quorvel_price_bounds_of(const Model *m, const Option *o, PriceBounds *b);

#endif
