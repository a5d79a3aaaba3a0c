// Dynamic hedging simulations under the one-dimensional Black-Scholes model:
// the seller of an option hedges it at equally spaced dates with the delta of
// a pricing method while the spot follows the model's real-world drift
// ("Trend"); the profit and loss at maturity is summarised per group of
// paths (limit breached or not), with representative paths for the plots.
//
// The engine below serves the barrier families (one or two limits, limit
// monitored at the hedging dates); the path-dependent family has its own loop
// in its folder and shares the storage and statistics helpers.
#ifndef QUORVEL_MOD_BS1D_BS1D_HEDGING_H
#define QUORVEL_MOD_BS1D_BS1D_HEDGING_H

#include <initializer_list>
#include <vector>

#include "common/catalogue.h"
#include "common/dynamic_tests.h"
#include "common/record_builder.h"
#include "mod/BS1D/bs1d.h"

// Positions of the parameters of the barrier tests (single and double).
enum Bs1dBarrierTestParam {
  HEDGE_RANDOM_GENERATOR = 0,
  HEDGE_PATH_NUMBER = 1,
  HEDGE_HEDGE_NUMBER = 2,
  HEDGE_EXERCISE_TYPE = 3,
  HEDGE_BROWNIAN_BRIDGE = 4,
  HEDGE_SPOT_TARGET = 5,
  HEDGE_TIME_TARGET = 6,
  HEDGE_LIM_REACHED_METHOD = 7,
  HEDGE_BARRIER_NPAR = 8
};
// The path-dependent test has the first seven, the discretely monitored
// one the first three.

// Positions of the results. The scalar results come first; the series of
// the barrier tests follow in this order, the double-barrier test having two
// limit series where the single-barrier test has one.
enum Bs1dHedgeResult {
  HEDGE_MEAN_PL = 0,
  HEDGE_VAR_PL = 1,
  HEDGE_MIN_PL = 2,
  HEDGE_MAX_PL = 3,
  HEDGE_MEAN_PL_BREACHED = 4,
  HEDGE_VAR_PL_BREACHED = 5,
  HEDGE_MIN_PL_BREACHED = 6,
  HEDGE_MAX_PL_BREACHED = 7,
  HEDGE_NUMBER_BREACHED = 8,
  HEDGE_EXERCISE_TIME = 9,
  HEDGE_TIME = 10,
  HEDGE_STOCK_MIN = 11,  // then max and mean
  HEDGE_PL_MIN = 14,     // then max and mean
  HEDGE_STOCK_MIN_BREACHED = 17,
  HEDGE_PL_MIN_BREACHED = 20,
  HEDGE_LIMIT = 23,  // the double-barrier test: lower at 23, upper at 24
};
// Results of the path-dependent test.
enum Bs1dPadHedgeResult {
  PAD_HEDGE_MEAN_PL = 0,
  PAD_HEDGE_VAR_PL = 1,
  PAD_HEDGE_MIN_PL = 2,
  PAD_HEDGE_MAX_PL = 3,
  PAD_HEDGE_EXERCISE_TIME = 4,
  PAD_HEDGE_TIME = 5,
  PAD_HEDGE_STOCK_MIN = 6,  // then max and mean
  PAD_HEDGE_PL_MIN = 9,     // then max and mean
  PAD_HEDGE_PAD_MIN = 12,   // then max and mean
  PAD_HEDGE_SPOT_TARGET = 15,
  PAD_HEDGE_EXERCISE_TIME_VECT = 16,
};

// A test record from its name, parameters, results and functions.
DynamicTest bs1d_dynamic_test(const char *name, const QuorvelVarList &params,
                              std::initializer_list<VAR> results,
                              int (*simulator)(void *, void *, PricingMethod *, DynamicTest *),
                              int (*chk_test)(Option *, Model *, PricingMethod *),
                              int (*check)(int, Planning *, DynamicTest *),
                              int (*init)(DynamicTest *, Option *));

// A test hedges with the method's "Price" and "Delta": it is offered with a
// method that has both results (0), not with another (1).
int bs1d_hedge_chk_method(Option *o, Model *m, PricingMethod *met);

// Parameter check of the tests: "Path Number" and "Hedge Number" at least 1,
// and with "BrownianBridge" 1 a positive "SpotTarget". 0 when accepted.
int bs1d_hedge_check(int mode, Planning *p, DynamicTest *t);

// Initialiser step: on the first use in the process (first false) sets the
// parameters to their defaults and empties the result vector slots; at
// every call hides "exerciseType" (position exercise_pos, negative for none)
// unless the option's American flag american is 1.
void bs1d_hedge_init(DynamicTest *t, bool *first, const QuorvelVarList &defaults, int exercise_pos,
                     int american);

// What the barrier engine needs to know of an option.
struct Bs1dBarrierOption {
  void *params;  // the option's parameters, as the method reads them
  double T;
  bool knock_out, american;
  bool two_limits;  // a lower and an upper limit, else one
  bool up;          // the one limit is an up limit
  bool window;      // the single limit is active only while start <= k dt <= end
  double window_start, window_end;
  bool limits_at_t0;  // limit and rebate evaluated once, at the current date
  NumFunc_1 *payoff;
  NumFunc_1 *limit, *upper;  // upper: the double barrier's upper limit
  NumFunc_1 *rebate;
};

// How a barrier test runs.
struct Bs1dBarrierRun {
  int gen;
  long paths, hedges;
  int exercise_type;
  bool bridge;
  double spot_target, time_target;
  int lim_reached;  // liquidation rule on a breach
  bool series;      // write the series and markers (else only the nine statistics)
};

// Runs the barrier simulation and writes the results of t (series at
// HEDGE_TIME..., limit series from HEDGE_LIMIT). Restores the model's date
// and spot. Returns 0 or an error index (allocation failure, generator
// refusal, or the method's first error).
int bs1d_barrier_hedging(const Bs1dBarrierOption &o, const Bs1dBarrierRun &run, VAR *mod,
                         PricingMethod *met, DynamicTest *t);

// Parameters of the single- and double-barrier tests in their positions
// (Bs1dBarrierTestParam); the families differ only in the default
// "SpotTarget".
QuorvelVarList bs1d_barrier_test_params(double spot_target);

// How a single- or double-barrier test runs, from its parameters (with the
// series and markers written).
Bs1dBarrierRun bs1d_barrier_test_run(const VAR *par);

// The record of a single- or double-barrier test: its name and parameters,
// the results of Bs1dHedgeResult with one limit series per name of
// limit_series (from HEDGE_LIMIT), then "SpotTarget" and "exerciseTime";
// offered with the methods that have a price and a delta.
DynamicTest bs1d_barrier_test(const char *name, const QuorvelVarList &params,
                              std::initializer_list<const char *> limit_series,
                              int (*simulator)(void *, void *, PricingMethod *, DynamicTest *),
                              int (*init)(DynamicTest *, Option *));

// ---- helpers shared with the path-dependent simulator --------------------

// Indices of the method's "Price" and "Delta" results; false when missing.
bool bs1d_hedge_result_slots(const PricingMethod *met, int *price, int *delta);

// Size of the result vector of v: created when the slot is empty, else
// resized. MEMORY_ALLOCATION_FAILURE when that fails.
int bs1d_hedge_vector(VAR *v, int n);

// Exercise index of a path set: H for a European option, else drawn on gen
// by the exercise type (2: around the middle with a normal draw, 1: uniform)
// and kept in 1..H.
long bs1d_hedge_exercise_index(bool american, int exercise_type, long H, int gen);

// Statistics and representative paths of one group of paths.
struct Bs1dHedgeGroup {
  long count = 0;
  double sum = 0, sumsq = 0, min = 1000000.0, max = -1000000.0;
  double kept_mean = 0;  // P&L of the path stored as the mean path
  // Representative series: spot, P&L and a third (the running value, PAD),
  // each for the minimum, maximum and mean path.
  std::vector<double> spot[3], pl[3], third[3];

  void resize(size_t n);
  // Adds a path's P&L v with its arrays (third may be null).
  void add(double v, const double *s, const double *p, const double *x, size_t n);
  double mean() const { return count > 0 ? sum / count : 0.0; }
  double variance() const;
};

#endif
