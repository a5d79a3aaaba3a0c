// What the dynamic hedging tests of BS1D_STD share: the builder of their
// records, the run's inputs, the model restored at every return, the cash
// account, the P&L statistics with their three representative paths, and
// the working series with the vector results they are copied into.
#ifndef QUORVEL_MOD_BS1D_BS1D_STD_BS1D_HEDGE_H
#define QUORVEL_MOD_BS1D_BS1D_STD_BS1D_HEDGE_H

#include <vector>

#include "mod/BS1D/BS1D_STD/bs1d_std.h"

// A test record: parameters and results each end at the first null entry.
// The lists are given as compile-time lists (whose slots the test binds) or
// inline; a results list longer than a compile-time list holds is inline.
constexpr void bs1d_hedge_fill(VAR *dst, const VAR *src, int n) {
  for (int i = 0; i < n; i++) {
    if (i + 1 >= QUORVEL_TEST_NPAR) throw "too many test entries";
    dst[i] = src[i];
  }
}
constexpr DynamicTest bs1d_hedge_record(
    const char *name, const QuorvelVarList &params,
    int (*simulator)(void *, void *, PricingMethod *, DynamicTest *), const VAR *results,
    int n_results, int (*chk_test)(Option *, Model *, PricingMethod *),
    int (*check)(int, Planning *, DynamicTest *), int (*init)(DynamicTest *, Option *)) {
  DynamicTest t{};
  t.Name = name;
  bs1d_hedge_fill(t.Par, params.v, params.n);
  bs1d_hedge_fill(t.Res, results, n_results);
  t.Simulator = simulator;
  t.ChkTest = chk_test;
  t.Check = check;
  t.Init = init;
  return t;
}
template <int N>
constexpr DynamicTest bs1d_hedge_record(
    const char *name, const QuorvelVarList &params,
    int (*simulator)(void *, void *, PricingMethod *, DynamicTest *), const VAR (&results)[N],
    int (*chk_test)(Option *, Model *, PricingMethod *),
    int (*check)(int, Planning *, DynamicTest *), int (*init)(DynamicTest *, Option *)) {
  return bs1d_hedge_record(name, params, simulator, results, N, chk_test, check, init);
}
constexpr DynamicTest bs1d_hedge_record(
    const char *name, const QuorvelVarList &params,
    int (*simulator)(void *, void *, PricingMethod *, DynamicTest *), const QuorvelVarList &results,
    int (*chk_test)(Option *, Model *, PricingMethod *),
    int (*check)(int, Planning *, DynamicTest *), int (*init)(DynamicTest *, Option *)) {
  return bs1d_hedge_record(name, params, simulator, results.v, results.n, chk_test, check, init);
}

// The first entries of every test's list: the generator and the number of
// paths; the tests that rebalance on a fixed grid of dates go on with the
// number of dates and of rebalancings.
enum Bs1dHedgeStepsParam {
  BS1D_HEDGE_GENERATOR = 0,
  BS1D_HEDGE_PATHS,
  BS1D_HEDGE_STEPS,
  BS1D_HEDGE_HEDGES
};
inline constexpr VAR bs1d_hedge_generator_var =
    quorvel_int_var("RandomGenerator", QUORVEL_INTEGERTYPE, 0);
constexpr QuorvelVarList bs1d_hedge_steps_params(long paths, long steps, long hedges) {
  return quorvel_list({bs1d_hedge_generator_var,
                       quorvel_long_var("PathNumber", QUORVEL_COUNTTYPE, paths),
                       quorvel_long_var("StepNumber", QUORVEL_COUNTTYPE, steps),
                       quorvel_long_var("HedgeNumber", QUORVEL_COUNTTYPE, hedges)});
}
inline constexpr QuorvelVarList bs1d_hedge_steps_bound = bs1d_hedge_steps_params(1, 1, 1);
inline constexpr auto kBs1dHedgeGenerator =
    quorvel_param<int>(bs1d_hedge_steps_bound, BS1D_HEDGE_GENERATOR, "RandomGenerator");
inline constexpr auto kBs1dHedgePaths =
    quorvel_param<long>(bs1d_hedge_steps_bound, BS1D_HEDGE_PATHS, "PathNumber");
inline constexpr auto kBs1dHedgeSteps =
    quorvel_param<long>(bs1d_hedge_steps_bound, BS1D_HEDGE_STEPS, "StepNumber");
inline constexpr auto kBs1dHedgeHedges =
    quorvel_param<long>(bs1d_hedge_steps_bound, BS1D_HEDGE_HEDGES, "HedgeNumber");

// A vector result, created empty by the test's initialiser.
constexpr VAR bs1d_hedge_vector(const char *name) {
  return quorvel_storage_var(name, QUORVEL_VECTORTYPE);
}

// Method checks: whether the method is one of the tree methods that decide
// the rebalancing themselves.
bool bs1d_hedge_is_patry(const PricingMethod *met);
bool bs1d_hedge_is_patry1(const PricingMethod *met);

// Creates, empty, every vector result that holds no storage; 0, or
// MEMORY_ALLOCATION_FAILURE.
int bs1d_hedge_create_vectors(DynamicTest *t);

// The inputs of a run, read when it starts.
struct Bs1dHedgeEnv {
  VAR *opt, *mod;
  PricingMethod *met;
  double t0, S0, mu, sigma, q, r, T;
  NumFunc_1 *payoff;
  int american;

  double f(double s) const { return payoff->Compute(payoff->Par, s); }
  // The method at the given date and spot; its price and delta are the
  // method's first and second results.
  int price(double date, double spot) const;
  double P() const { return kResPrice(met->Res); }
  double Delta() const { return kResDelta(met->Res); }
};
Bs1dHedgeEnv bs1d_hedge_env(void *Opt, void *Mod, PricingMethod *met);

// Puts the model's "Current Date" and "Spot" back when the run returns.
class Bs1dModelRestore {
 public:
  explicit Bs1dModelRestore(const Bs1dHedgeEnv &e) : e_(e) {}
  ~Bs1dModelRestore() {
    kBs1dCurrentDate(e_.mod) = e_.t0;
    kBs1dSpot(e_.mod) = e_.S0;
  }
  Bs1dModelRestore(const Bs1dModelRestore &) = delete;
  Bs1dModelRestore &operator=(const Bs1dModelRestore &) = delete;

 private:
  const Bs1dHedgeEnv &e_;
};

// The cash account over one period of length dt: dividends paid on the
// holding delta at spot s and interest on the cash.
struct Bs1dCarry {
  double eq, er;  // e^(q dt) - 1 and e^(r dt)
  Bs1dCarry(double q, double r, double dt);
  double operator()(double cash, double delta, double s) const {
    return delta * s * eq + er * cash;
  }
};

// Resets the generator gen for the run; 0, or COMPUTATION_FAILED (with a
// message) when gen is no generator index.
int bs1d_hedge_generator(int gen, int dim, long paths);

// The checks every run makes on its sizes: 0, or an error index (with a
// message where the index has no text).
int bs1d_hedge_sizes(long n, long paths, long record);

// Running P&L statistics over the paths and the choice of the three
// representative paths (minimal, maximal and "mean" P&L).
enum Bs1dHedgeCopy { HEDGE_COPY_MIN = 1, HEDGE_COPY_MAX = 2, HEDGE_COPY_MEAN = 4 };
struct Bs1dHedgeStats {
  double sum = 0.0, sum2 = 0.0, min = 0.0, max = 0.0, ref = 0.0;
  long count = 0;
  // Adds a path's P&L; returns the copies the path goes into (a mask).
  int add(double pl);
  double mean() const { return sum / static_cast<double>(count); }
  double var() const;
  // "Mean_P&l", "Var_P&l", "Min_P&l", "Max_P&l" (results 0 to 3) and, when
  // median is true, "Median_P&l" (result 4).
  void write(DynamicTest *t, bool median) const;
};

// Working series of one path: spot, P&L and held delta at every date, and
// the record of rebalancing times and spots.
struct Bs1dHedgeSeries {
  std::vector<double> spot, pl, delta, rec_t, rec_s;
  Bs1dHedgeSeries(long n, long record);
};

// Vector results of the tests with the rebalancing record, from "Time" at
// position time_pos: "Time", the stock, P&L and delta copies (n + 1 entries)
// and the six record copies (record entries). Sizes them and fills "Time";
// 0 or MEMORY_ALLOCATION_FAILURE.
int bs1d_hedge_size_results(DynamicTest *t, int time_pos, int vectors, long n, long record,
                            double t0, double dt);
// Stores the path into the copies of mask. Without a record (the generic
// test) only the stock and P&L copies are written.
void bs1d_hedge_store(DynamicTest *t, int time_pos, int mask, const Bs1dHedgeSeries &s,
                      bool with_record);

#endif
