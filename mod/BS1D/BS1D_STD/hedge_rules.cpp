// "bs1d_std_test1", "bs1d_std_test2" and "bs1d_std_test3": the option is
// sold at the method's price and hedged with the method's delta along
// real-world paths, rebalancing only when a rule says so: the delta moved
// by more than DeltaTarget (relative), the P&L moved by more than
// P&L_Target since the last rebalancing (relative), or every
// StepNumber/HedgeNumber dates. The tests keep the record of the
// rebalancing times and spots.
#include <algorithm>
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "kova/kova_rand.h"
#include "mod/BS1D/BS1D_STD/bs1d_hedge.h"

namespace {

enum Rule { DELTA_BAND, PL_BAND, PERIODIC };

// Parameter positions of the band tests (the periodic test has the shared
// list of the tests on a grid of dates).
enum BandParam { BAND_GENERATOR = 0, BAND_PATHS, BAND_HEDGES, BAND_TARGET };
// Result positions: statistics 0 to 4, then the band tests' hedge counts.
enum Result {
  RES_NB_MIN = 5,
  RES_NB_MAX = 6,
  RES_NB_MEAN = 7,
  RES_NB_AVERAGE = 8,
  RES_BAND_TIME = 9,
  RES_PERIODIC_TIME = 5
};
constexpr int N_VECTORS = 16;

constexpr VAR kGeneratorVar = bs1d_hedge_generator_var;
constexpr VAR kPaths1000 = quorvel_long_var("PathNumber", QUORVEL_COUNTTYPE, 1000);
constexpr VAR kHedges250 = quorvel_long_var("HedgeNumber", QUORVEL_COUNTTYPE, 250);

#define BS1D_HEDGE_SERIES_VECTORS                                                                \
  bs1d_hedge_vector("Time"), bs1d_hedge_vector("Stockmin"), bs1d_hedge_vector("Stockmax"),       \
      bs1d_hedge_vector("Stockmean"), bs1d_hedge_vector("PLmin"), bs1d_hedge_vector("PLmax"),    \
      bs1d_hedge_vector("PLmean"), bs1d_hedge_vector("deltamin"), bs1d_hedge_vector("deltamax"), \
      bs1d_hedge_vector("deltamean"), bs1d_hedge_vector("HedgeTimemin"),                         \
      bs1d_hedge_vector("HedgeSpotmin"), bs1d_hedge_vector("HedgeTimemax"),                      \
      bs1d_hedge_vector("HedgeSpotmax"), bs1d_hedge_vector("HedgeTimemean"),                     \
      bs1d_hedge_vector("HedgeSpotmean")
#define BS1D_HEDGE_STATISTICS                                                       \
  quorvel_result("Mean_P&l"), quorvel_result("Var_P&l"), quorvel_result("Min_P&l"), \
      quorvel_result("Max_P&l"), quorvel_result("Median_P&l")
#define BS1D_HEDGE_COUNTS                                     \
  quorvel_int_var("NbHedgemin", QUORVEL_INTEGERTYPE, 0),      \
      quorvel_int_var("NbHedgemax", QUORVEL_INTEGERTYPE, 0),  \
      quorvel_int_var("NbHedgemean", QUORVEL_INTEGERTYPE, 0), \
      quorvel_result("Mean of Number hedging")

// The tests' lists, and slots of the entries the runs read.
constexpr QuorvelVarList kDeltaBandParams =
    quorvel_list({kGeneratorVar, kPaths1000, kHedges250,
                  quorvel_real_var("DeltaTarget", QUORVEL_REALTYPE, 0.1)});
constexpr QuorvelVarList kPlBandParams = quorvel_list(
    {kGeneratorVar, kPaths1000, kHedges250, quorvel_real_var("P&L_Target", QUORVEL_REALTYPE, 0.1)});
constexpr QuorvelVarList kPeriodicParams = bs1d_hedge_steps_params(10, 200, 20);
constexpr VAR kBandResults[] = {BS1D_HEDGE_STATISTICS, BS1D_HEDGE_COUNTS,
                                BS1D_HEDGE_SERIES_VECTORS};
constexpr VAR kPeriodicResults[] = {BS1D_HEDGE_STATISTICS, BS1D_HEDGE_SERIES_VECTORS};

constexpr auto kBandGenerator =
    quorvel_param<int>(kDeltaBandParams, BAND_GENERATOR, "RandomGenerator");
constexpr auto kBandPaths = quorvel_param<long>(kDeltaBandParams, BAND_PATHS, "PathNumber");
constexpr auto kBandHedges = quorvel_param<long>(kDeltaBandParams, BAND_HEDGES, "HedgeNumber");
// The band tests' target: "DeltaTarget" or "P&L_Target", at one position.
constexpr auto kBandTarget = quorvel_param<double>(kDeltaBandParams, BAND_TARGET, "DeltaTarget");
static_assert(quorvel_slot_fits<double>(kPlBandParams.v, kPlBandParams.n, BAND_TARGET,
                                        "P&L_Target") &&
              quorvel_slot_fits<long>(kPlBandParams.v, kPlBandParams.n, BAND_HEDGES,
                                      "HedgeNumber"));
constexpr auto kResNbMin = quorvel_param<int>(kBandResults, RES_NB_MIN, "NbHedgemin");
constexpr auto kResNbMax = quorvel_param<int>(kBandResults, RES_NB_MAX, "NbHedgemax");
constexpr auto kResNbMean = quorvel_param<int>(kBandResults, RES_NB_MEAN, "NbHedgemean");
constexpr auto kResNbAverage =
    quorvel_param<double>(kBandResults, RES_NB_AVERAGE, "Mean of Number hedging");

// A holding this small is taken as no holding: the delta band then
// compares absolute changes (a relative change from 0 is not a number).
constexpr double TINY_DELTA = 1e-12;

// A periodic plan fits its record when the rebalancing period divides the
// dates: then exactly HedgeNumber - 1 rebalancings happen before maturity.
// HedgeNumber 0 never rebalances.
bool periodic_plan_ok(long steps, long hedges) {
  return hedges == 0 || (hedges > 0 && hedges <= steps && steps % hedges == 0);
}

struct Plan {
  Rule rule;
  int gen;
  long paths, n, hedges, record;
  double target;
  int time_pos;
};

int simulate(const Bs1dHedgeEnv &e, DynamicTest *t, const Plan &p) {
  const long n = p.n;
  if (p.rule == PERIODIC && !periodic_plan_ok(n, p.hedges)) {
    Fprintf(2, "HedgeNumber must divide StepNumber (or be 0)\n");
    return COMPUTATION_FAILED;
  }
  int code = bs1d_hedge_sizes(n, p.paths, p.record);
  if (code != 0) return code;
  if ((code = bs1d_hedge_generator(p.gen, 1, p.paths)) != 0) return code;
  const double dt = (e.T - e.t0) / static_cast<double>(n);
  const double sqdt = std::sqrt(dt);
  const double drift = std::exp(e.mu * dt - 0.5 * e.sigma * e.sigma * dt);
  const Bs1dCarry carry(e.q, e.r, dt);
  const long period = p.hedges > 0 ? n / p.hedges : 0;
  const bool counts = p.rule != PERIODIC;

  Bs1dHedgeSeries s(n, p.record);
  if ((code = bs1d_hedge_size_results(t, p.time_pos, N_VECTORS, n, p.record, e.t0, dt)) != 0)
    return code;

  Bs1dHedgeStats stats;
  double hedges_sum = 0.0;
  for (long path = 0; path < p.paths; path++) {
    if ((code = e.price(e.t0, e.S0)) != 0) return code;
    double delta = e.Delta();
    double cash = e.P() - delta * e.S0;
    double S = e.S0, date = e.t0, pl_ref = 0.0;
    s.spot[0] = e.S0;
    s.pl[0] = 0.0;
    s.delta[0] = delta;
    s.rec_t[0] = p.rule == PERIODIC ? 0.0 : e.t0;
    s.rec_s[0] = e.S0;
    long j = 1;
    for (long k = 1; k < n; k++) {
      cash = carry(cash, delta, S);
      S *= std::exp(e.sigma * sqdt * kova_rand_normal(p.gen)) * drift;
      date += dt;
      if ((code = e.price(date, S)) != 0) return code;
      const double next = e.Delta(), price = e.P();
      bool rebalance = false;
      switch (p.rule) {
        case DELTA_BAND:
          rebalance = std::fabs(delta) < TINY_DELTA ? std::fabs(next - delta) > p.target
                                                    : std::fabs((next - delta) / delta) > p.target;
          break;
        case PL_BAND: {
          const double pl = cash + delta * S - price;
          // From no reference P&L any nonzero P&L is a move.
          rebalance = pl_ref == 0.0 ? pl != 0.0 : std::fabs((pl - pl_ref) / pl_ref) > p.target;
          if (rebalance) pl_ref = pl;
          break;
        }
        case PERIODIC:
          rebalance = period > 0 && k % period == 0;
          break;
      }
      if (rebalance) {
        cash -= (next - delta) * S;
        delta = next;
        s.rec_t[j] = date;
        s.rec_s[j] = S;
        j++;
      }
      s.spot[k] = S;
      s.delta[k] = delta;
      s.pl[k] = cash + delta * S - price;
    }
    cash = carry(cash, delta, S);
    S *= std::exp(e.sigma * sqdt * kova_rand_normal(p.gen)) * drift;
    const double pl = delta * S + cash - e.f(S);
    s.spot[n] = S;
    s.delta[n] = delta;
    s.pl[n] = pl;
    // Entries after the last rebalancing repeat it; the periodic record
    // ends with the last dated step and the final spot.
    std::fill(s.rec_t.begin() + j, s.rec_t.end(), s.rec_t[j - 1]);
    std::fill(s.rec_s.begin() + j, s.rec_s.end(), s.rec_s[j - 1]);
    if (p.rule == PERIODIC) {
      s.rec_t[p.record] = date;
      s.rec_s[p.record] = S;
    }
    const int mask = stats.add(pl);
    bs1d_hedge_store(t, p.time_pos, mask, s, true);
    if (counts) {
      if ((mask & HEDGE_COPY_MIN) != 0) kResNbMin(t->Res) = static_cast<int>(j);
      if ((mask & HEDGE_COPY_MAX) != 0) kResNbMax(t->Res) = static_cast<int>(j);
      if ((mask & HEDGE_COPY_MEAN) != 0) kResNbMean(t->Res) = static_cast<int>(j);
      hedges_sum += static_cast<double>(j);
    }
  }
  if (counts) kResNbAverage(t->Res) = hedges_sum / static_cast<double>(p.paths);
  stats.write(t, true);
  return 0;
}

int run(void *Opt, void *Mod, PricingMethod *met, DynamicTest *t, const Plan &p) {
  const Bs1dHedgeEnv e = bs1d_hedge_env(Opt, Mod, met);
  Bs1dModelRestore restore(e);
  return quorvel_guard([&] { return simulate(e, t, p); });
}

Plan band_plan(DynamicTest *t, Rule rule) {
  const long n = kBandHedges(t->Par);
  return {rule, kBandGenerator(t->Par), kBandPaths(t->Par), n, n,
          n,    kBandTarget(t->Par),    RES_BAND_TIME};
}

// The initialisers: defaults on the first call, the vector results
// created whenever they hold no storage.
void band_defaults(DynamicTest *t, double target) {
  kBandGenerator(t->Par) = 0;
  kBandPaths(t->Par) = 1000;
  kBandHedges(t->Par) = 250;
  kBandTarget(t->Par) = target;
}

namespace delta_band {
int BS1D_STD_Init(DynamicTest *t, Option *) {
  static int first = 1;
  if (first != 0) {
    first = 0;
    band_defaults(t, 0.1);
  }
  bs1d_hedge_create_vectors(t);
  return 0;
}
}  // namespace delta_band

namespace pl_band {
int BS1D_STD_Init(DynamicTest *t, Option *) {
  static int first = 1;
  if (first != 0) {
    first = 0;
    band_defaults(t, 0.1);
  }
  bs1d_hedge_create_vectors(t);
  return 0;
}
}  // namespace pl_band

namespace periodic {
int BS1D_STD_Init(DynamicTest *t, Option *) {
  static int first = 1;
  if (first != 0) {
    first = 0;
    kBs1dHedgeGenerator(t->Par) = 0;
    kBs1dHedgePaths(t->Par) = 10;
    kBs1dHedgeSteps(t->Par) = 200;
    kBs1dHedgeHedges(t->Par) = 20;
  }
  bs1d_hedge_create_vectors(t);
  return 0;
}

// Refuses a plan whose rebalancings would not fit the record.
int check(int mode, Planning *, DynamicTest *t) {
  const long steps = kBs1dHedgeSteps(t->Par), hedges = kBs1dHedgeHedges(t->Par);
  if (periodic_plan_ok(steps, hedges)) return 0;
  if (mode != 3) Fprintf(mode == 4 ? 1 : mode, "HedgeNumber must divide StepNumber (or be 0)\n");
  return 1;
}
}  // namespace periodic

}  // namespace

int CALC_BS1D_STD_DynamicHedgingSimulatorPatry4(void *Opt, void *Mod, PricingMethod *met,
                                                DynamicTest *t) {
  return run(Opt, Mod, met, t, band_plan(t, DELTA_BAND));
}

int CALC_BS1D_STD_DynamicHedgingSimulatorPatry5(void *Opt, void *Mod, PricingMethod *met,
                                                DynamicTest *t) {
  return run(Opt, Mod, met, t, band_plan(t, PL_BAND));
}

int CALC_BS1D_STD_DynamicHedgingSimulatorTempsdeter1(void *Opt, void *Mod, PricingMethod *met,
                                                     DynamicTest *t) {
  const long hedges = kBs1dHedgeHedges(t->Par);
  const Plan p = {PERIODIC,
                  kBs1dHedgeGenerator(t->Par),
                  kBs1dHedgePaths(t->Par),
                  kBs1dHedgeSteps(t->Par),
                  hedges,
                  hedges,
                  0.0,
                  RES_PERIODIC_TIME};
  return run(Opt, Mod, met, t, p);
}

int CHK_TEST_BS1D_STD_MET_test1(Option *, Model *, PricingMethod *met) {
  return bs1d_hedge_is_patry(met) || bs1d_hedge_is_patry1(met) ? 1 : 0;
}
int CHK_TEST_BS1D_STD_MET_test2(Option *, Model *, PricingMethod *met) {
  return bs1d_hedge_is_patry(met) || bs1d_hedge_is_patry1(met) ? 1 : 0;
}
int CHK_TEST_BS1D_STD_MET_test3(Option *, Model *, PricingMethod *met) {
  return bs1d_hedge_is_patry(met) || bs1d_hedge_is_patry1(met) ? 1 : 0;
}

DynamicTest BS1D_STD_test1 = bs1d_hedge_record(
    "bs1d_std_test1", kDeltaBandParams, CALC_BS1D_STD_DynamicHedgingSimulatorPatry4, kBandResults,
    CHK_TEST_BS1D_STD_MET_test1, CHK_ok, delta_band::BS1D_STD_Init);

DynamicTest BS1D_STD_test2 =
    bs1d_hedge_record("bs1d_std_test2", kPlBandParams, CALC_BS1D_STD_DynamicHedgingSimulatorPatry5,
                      kBandResults, CHK_TEST_BS1D_STD_MET_test2, CHK_ok, pl_band::BS1D_STD_Init);

DynamicTest BS1D_STD_test3 = bs1d_hedge_record(
    "bs1d_std_test3", kPeriodicParams, CALC_BS1D_STD_DynamicHedgingSimulatorTempsdeter1,
    kPeriodicResults, CHK_TEST_BS1D_STD_MET_test3, periodic::check, periodic::BS1D_STD_Init);
