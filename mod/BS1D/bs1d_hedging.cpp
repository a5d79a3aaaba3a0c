// The barrier hedging engine and the helpers that the four hedging tests
// of the one-dimensional Black-Scholes model share.
#include "mod/BS1D/bs1d_hedging.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "common/payoff.h"
#include "kova/kova_rand.h"
#include "kova/kova_vector.h"

DynamicTest bs1d_dynamic_test(const char *name, const QuorvelVarList &params,
                              std::initializer_list<VAR> results,
                              int (*simulator)(void *, void *, PricingMethod *, DynamicTest *),
                              int (*chk_test)(Option *, Model *, PricingMethod *),
                              int (*check)(int, Planning *, DynamicTest *),
                              int (*init)(DynamicTest *, Option *)) {
  DynamicTest t{};
  t.Name = name;
  for (int j = 0; j < params.n; j++) t.Par[j] = params.v[j];
  int i = 0;
  for (const VAR &v : results)
    if (i + 1 < QUORVEL_TEST_NPAR) t.Res[i++] = v;
  t.Simulator = simulator;
  t.ChkTest = chk_test;
  t.Check = check;
  t.Init = init;
  return t;
}

namespace {
constexpr QuorvelVarList barrier_test_params(double spot_target) {
  return quorvel_list({
      quorvel_enum_var("Random Generator", &QuorvelEnumRNGs, 0),
      quorvel_long_var("Path Number", QUORVEL_COUNTTYPE, 1000),
      quorvel_long_var("Hedge Number", QUORVEL_COUNTTYPE, 250),
      quorvel_int_var("exerciseType", QUORVEL_BOOLTYPE, 0),
      quorvel_int_var("BrownianBridge", QUORVEL_BOOLTYPE, 1),
      quorvel_real_var("SpotTarget", QUORVEL_NONNEGTYPE, spot_target),
      quorvel_real_var("TimeTarget", QUORVEL_DATETYPE, 0.5),
      quorvel_int_var("LimReachedMethod", QUORVEL_BOOLTYPE, 2),
  });
}

// Slots of the barrier tests' parameters (the spot target's default does not
// enter the binding).
constexpr QuorvelVarList kBarrierParams = barrier_test_params(0.0);
constexpr auto kHedgeGenerator =
    quorvel_param<int>(kBarrierParams, HEDGE_RANDOM_GENERATOR, "Random Generator");
constexpr auto kHedgePaths = quorvel_param<long>(kBarrierParams, HEDGE_PATH_NUMBER, "Path Number");
constexpr auto kHedgeHedges =
    quorvel_param<long>(kBarrierParams, HEDGE_HEDGE_NUMBER, "Hedge Number");
constexpr auto kHedgeExerciseType =
    quorvel_param<int>(kBarrierParams, HEDGE_EXERCISE_TYPE, "exerciseType");
constexpr auto kHedgeBridge =
    quorvel_param<int>(kBarrierParams, HEDGE_BROWNIAN_BRIDGE, "BrownianBridge");
constexpr auto kHedgeSpotTarget =
    quorvel_param<double>(kBarrierParams, HEDGE_SPOT_TARGET, "SpotTarget");
constexpr auto kHedgeTimeTarget =
    quorvel_param<double>(kBarrierParams, HEDGE_TIME_TARGET, "TimeTarget");
constexpr auto kHedgeLimReached =
    quorvel_param<int>(kBarrierParams, HEDGE_LIM_REACHED_METHOD, "LimReachedMethod");

// The vector result at pos of a results list whose layout the test picks.
KovaVect *&result_vector(VAR *res, int pos) { return QuorvelParam<KovaVect *>{pos, nullptr}(res); }
}  // namespace

QuorvelVarList bs1d_barrier_test_params(double spot_target) {
  return barrier_test_params(spot_target);
}

Bs1dBarrierRun bs1d_barrier_test_run(const VAR *par) {
  Bs1dBarrierRun run{};
  run.gen = kHedgeGenerator(par);
  run.paths = kHedgePaths(par);
  run.hedges = kHedgeHedges(par);
  run.exercise_type = kHedgeExerciseType(par);
  run.bridge = kHedgeBridge(par) == 1;
  run.spot_target = kHedgeSpotTarget(par);
  run.time_target = kHedgeTimeTarget(par);
  run.lim_reached = kHedgeLimReached(par);
  run.series = true;
  return run;
}

DynamicTest bs1d_barrier_test(const char *name, const QuorvelVarList &params,
                              std::initializer_list<const char *> limit_series,
                              int (*simulator)(void *, void *, PricingMethod *, DynamicTest *),
                              int (*init)(DynamicTest *, Option *)) {
  auto vect = [](const char *n) { return quorvel_storage_var(n, QUORVEL_VECTORTYPE); };
  DynamicTest t = bs1d_dynamic_test(name, params,
                                    {quorvel_result("Mean_P&l"),
                                     quorvel_result("Var_P&l"),
                                     quorvel_result("Min_P&l"),
                                     quorvel_result("Max_P&l"),
                                     quorvel_result("Mean_P&l_Breached"),
                                     quorvel_result("Var_P&l_Breached"),
                                     quorvel_result("Min_P&l_Breached"),
                                     quorvel_result("Max_P&l_Breached"),
                                     quorvel_long_var("Number_P&l_Breached", QUORVEL_COUNTTYPE, 0),
                                     quorvel_result("exerciseTime"),
                                     vect("Time"),
                                     vect("Stockmin"),
                                     vect("Stockmax"),
                                     vect("Stockmean"),
                                     vect("PLmin"),
                                     vect("PLmax"),
                                     vect("PLmean"),
                                     vect("Stockminbreached"),
                                     vect("Stockmaxbreached"),
                                     vect("Stockmeanbreached"),
                                     vect("PLminbreached"),
                                     vect("PLmaxbreached"),
                                     vect("PLmeanbreached")},
                                    simulator, bs1d_hedge_chk_method, bs1d_hedge_check, init);
  int i = HEDGE_LIMIT;
  for (const char *n : limit_series) t.Res[i++] = vect(n);
  t.Res[i++] = vect("SpotTarget");
  t.Res[i++] = vect("exerciseTime");
  return t;
}

namespace {

int result_index(const PricingMethod *met, const char *name) {
  for (int i = 0; i < QUORVEL_METHOD_NPAR && met->Res[i].Vtype != QUORVEL_NULLTYPE; i++)
    if (met->Res[i].Vname != nullptr && std::strcmp(met->Res[i].Vname, name) == 0) return i;
  return -1;
}

}  // namespace

bool bs1d_hedge_result_slots(const PricingMethod *met, int *price, int *delta) {
  *price = result_index(met, "Price");
  *delta = result_index(met, "Delta");
  return *price >= 0 && *delta >= 0;
}

int bs1d_hedge_chk_method(Option *o, Model *m, PricingMethod *met) {
  (void)o;
  (void)m;
  int price = 0, delta = 0;
  return met != nullptr && bs1d_hedge_result_slots(met, &price, &delta) ? 0 : 1;
}

int bs1d_hedge_check(int mode, Planning *p, DynamicTest *t) {
  (void)mode;
  (void)p;
  int bad = 0;
  if (kHedgePaths(t->Par) < 1) {
    Fprintf(2, "The number of paths must be at least 1!\n");
    bad++;
  }
  if (kHedgeHedges(t->Par) < 1) {
    Fprintf(2, "The number of hedging dates must be at least 1!\n");
    bad++;
  }
  // The bridge steers the log-spot to ln(SpotTarget): a target of 0 has none.
  const VAR &bridge = t->Par[HEDGE_BROWNIAN_BRIDGE];
  if (bridge.Vtype != QUORVEL_NULLTYPE && kHedgeBridge(t->Par) == 1 &&
      !(kHedgeSpotTarget(t->Par) > 0)) {
    Fprintf(2, "The spot target must be positive!\n");
    bad++;
  }
  return bad;
}

void bs1d_hedge_init(DynamicTest *t, bool *first, const QuorvelVarList &defaults, int exercise_pos,
                     int american) {
  if (!*first) {
    *first = true;
    // The whole value of every entry of a list of varying shape.
    for (int i = 0; i < defaults.n; i++) t->Par[i].Vvalue = defaults.v[i].Vvalue;
    for (int i = 0; i < QUORVEL_TEST_NPAR && t->Res[i].Vtype != QUORVEL_NULLTYPE; i++)
      if (t->Res[i].Vtype == QUORVEL_VECTORTYPE) result_vector(t->Res, i) = nullptr;
  }
  if (exercise_pos >= 0)
    t->Par[exercise_pos].Viterable = american == 1 ? QUORVEL_ITERABLE : QUORVEL_HIDDEN;
}

int bs1d_hedge_vector(VAR *v, int n) {
  KovaVect *&vect = result_vector(v, 0);
  if (vect == nullptr) {
    vect = kova_vect_create(n);
    return vect != nullptr ? 0 : MEMORY_ALLOCATION_FAILURE;
  }
  return kova_vect_resize(vect, n) == 0 ? 0 : MEMORY_ALLOCATION_FAILURE;
}

long bs1d_hedge_exercise_index(bool american, int exercise_type, long H, int gen) {
  long e = H;
  if (american && exercise_type == 2) {
    const double G = kova_rand_normal(gen);
    e = static_cast<long>(std::floor(G * std::floor(H / 6.0) + std::floor(H / 2.0))) + 1;
  } else if (american && exercise_type == 1) {
    e = static_cast<long>(std::floor(kova_rand_uni(gen) * H)) + 1;
  }
  // Index 0 would settle before the first date: the earliest exercise is
  // the first hedging date.
  return std::clamp(e, 1L, H);
}

void Bs1dHedgeGroup::resize(size_t n) {
  for (int i = 0; i < 3; i++) {
    spot[i].assign(n, 0.0);
    pl[i].assign(n, 0.0);
    third[i].assign(n, 0.0);
  }
}

void Bs1dHedgeGroup::add(double v, const double *s, const double *p, const double *x, size_t n) {
  count++;
  sum += v;
  sumsq += v * v;
  auto keep = [&](int i) {
    std::copy(s, s + n, spot[i].begin());
    std::copy(p, p + n, pl[i].begin());
    if (x != nullptr) std::copy(x, x + n, third[i].begin());
  };
  const bool new_min = v<min, new_max = v> max;
  if (new_min) min = v;
  if (new_max) max = v;
  if (count == 1) {
    for (int i = 0; i < 3; i++) keep(i);
    kept_mean = v;
  } else if (new_min) {
    keep(0);
  } else if (new_max) {
    keep(1);
  } else {
    const double m = sum / count;
    if (std::fabs(v - m) < std::fabs(kept_mean - m)) {
      keep(2);
      kept_mean = v;
    }
  }
}

double Bs1dHedgeGroup::variance() const {
  if (count == 0) return 0.0;
  const double m = sum / count;
  return std::max(0.0, sumsq / count - m * m);
}

namespace {

// The model's date and spot, put back on every return.
struct ModelRestore {
  VAR *mod;
  double t0, s0;
  explicit ModelRestore(VAR *m) : mod(m), t0(kBs1dCurrentDate(m)), s0(kBs1dSpot(m)) {}
  ~ModelRestore() {
    kBs1dCurrentDate(mod) = t0;
    kBs1dSpot(mod) = s0;
  }
};

// Writes the group's statistics at four consecutive results from first.
void write_stats(VAR *res, int first, const Bs1dHedgeGroup &g) {
  const bool empty = g.count == 0;
  QuorvelParam<double>{first, nullptr}(res) = g.mean();
  QuorvelParam<double>{first + 1, nullptr}(res) = g.variance();
  QuorvelParam<double>{first + 2, nullptr}(res) = empty ? 0.0 : g.min;
  QuorvelParam<double>{first + 3, nullptr}(res) = empty ? 0.0 : g.max;
}

// The six series of a group (stock min/max/mean, P&L min/max/mean); an
// empty group shows the starting spot and a zero P&L.
void write_series(VAR *res, int stock, int pl, const Bs1dHedgeGroup &g, double s0, int n) {
  for (int i = 0; i < 3; i++) {
    KovaVect *sv = result_vector(res, stock + i), *pv = result_vector(res, pl + i);
    for (int l = 0; l < n; l++) {
      sv->array[l] = g.count > 0 ? g.spot[i][l] : s0;
      pv->array[l] = g.count > 0 ? g.pl[i][l] : 0.0;
    }
  }
}

// One path's series: spot, P&L and the limits at each hedge date.
struct Path {
  std::vector<double> spot, pl, lo, up;
};

// What every path of a run shares: the option and the run's choices, the
// model the pricer reads (its date and spot moved to each hedge date), the
// dates and one step's growth factors, and the Brownian bridge to the target.
struct HedgeRun {
  const Bs1dBarrierOption &o;
  const Bs1dBarrierRun &run;
  VAR *mod;
  PricingMethod *met;
  int price_slot, delta_slot;
  long H, e;  // hedge dates, and the exercise date's index
  double t0, S0, sigma, r, dt, Er, Eq, s, g;
  double TT;            // time to the target date
  double b;             // value of the driving Brownian motion there
  double bridge_steps;  // steps up to the target (a date within rounding of it is on it)

  // The limits at a date: -inf or +inf for the side a single limit lacks.
  void limits_at(double date, double *lo, double *up) const {
    const double at = o.limits_at_t0 ? t0 : date;
    if (o.two_limits) {
      *lo = o.limit->Compute(o.limit->Par, at);
      *up = o.upper->Compute(o.upper->Par, at);
    } else {
      const double level = o.limit->Compute(o.limit->Par, at);
      *lo = o.up ? -HUGE_VAL : level;
      *up = o.up ? level : HUGE_VAL;
    }
  }
  double rebate_at(double date) const {
    return o.rebate->Compute(o.rebate->Par, o.limits_at_t0 ? t0 : date);
  }
  // The limit that spot S crosses at step k: -1 the lower, 1 the upper, 0
  // none (or outside the window of an active limit).
  int crossed(double S, long k, double lo, double up) const {
    if (o.window && (k * dt < o.window_start || k * dt > o.window_end)) return 0;
    if (S < lo) return -1;
    if (S > up) return 1;
    return 0;
  }
  // The pricer's price and delta at a date and spot.
  int compute(double date, double spot, double *P, double *D) const {
    kBs1dCurrentDate(mod) = date;
    kBs1dSpot(mod) = spot;
    const int c = met->Compute(o.params, mod, met);
    *P = QuorvelParam<double>{price_slot, nullptr}(met->Res);
    *D = QuorvelParam<double>{delta_slot, nullptr}(met->Res);
    return c;
  }
};

// One hedged path: the holding D in the stock (worth A), the cash C, the
// compounding F to maturity, the bridge's Brownian value W and the spot
// prev of the last step.
struct HedgePath {
  const HedgeRun &h;
  Path &p;
  double D = 0, F = 0, W = 0, A = 0, C = 0, prev = 0;
  bool breached = false, activated = false;
  double result = 0;

  // One move of the spot from prev over step k.
  double move(long k) {
    const Bs1dBarrierRun &run = h.run;
    const double G = kova_rand_normal(run.gen);
    double x;
    if (run.bridge && k <= h.bridge_steps) {
      const double rho = h.dt / (h.TT - (k - 1) * h.dt);
      const double dW =
          rho >= 1 - 1e-9 ? h.b - W : G * std::sqrt((1 - rho) * h.dt) + (h.b - W) * rho;
      W += dW;
      x = h.sigma * dW;
    } else {
      x = h.s * G;
    }
    return prev * std::exp(x) * h.g;
  }
  // Liquidation value of the holding on a breach of a limit at level L by
  // spot S; may shorten the carry to the crossing date.
  double liquidate(double S, double L) {
    switch (h.run.lim_reached) {
      case 0:
        return D * L;
      case 1:
        return D * S;
      case 2: {
        const double theta = S != prev ? (L - prev) * h.dt / (S - prev) : h.dt;
        F *= std::exp(h.r * (h.dt - theta));
        return D * L;
      }
      default:
        return A;
    }
  }
  // The knock-out at step k: the holding liquidated, the rebate R paid, the
  // series held from k on.
  void end_breached(long k, double S, double lk, double uk, double R, int side) {
    const double level = side < 0 ? lk : uk;
    const double liq = liquidate(S, level);
    result = (C - R + liq) * F;
    breached = true;
    for (long l = k; l <= h.H; l++) {
      p.pl[l] = result;
      p.spot[l] = S;
      p.lo[l] = lk;
      p.up[l] = uk;
    }
  }

  // The hedge rebalanced at the dates before the last: 0 or the pricer's
  // error.
  int rebalance(long last) {
    const Bs1dBarrierOption &o = h.o;
    for (long k = 1; k < last && !breached; k++) {
      const double tk = h.t0 + k * h.dt;
      kBs1dCurrentDate(h.mod) = tk;
      double lk = 0, uk = 0;
      h.limits_at(tk, &lk, &uk);
      const double R = h.rebate_at(tk);
      const double S = move(k);
      C = (h.Eq - 1) * A + C * h.Er;
      F /= h.Er;
      const int side = h.crossed(S, k, lk, uk);
      if (side != 0 && o.knock_out) {
        end_breached(k, S, lk, uk, R, side);
        break;
      }
      if (side != 0) activated = true;
      double Pk = 0, Dk = 0;
      if (const int c = h.compute(tk, S, &Pk, &Dk); c != 0) return c;
      C -= (Dk - D) * S;
      A = S * Dk;
      D = Dk;
      p.spot[k] = S;
      p.pl[k] = C - Pk + A;
      p.lo[k] = lk;
      p.up[k] = uk;
      prev = S;
    }
    return 0;
  }

  // Settlement at the last date (maturity or exercise).
  void settle(long last) {
    const Bs1dBarrierOption &o = h.o;
    const long H = h.H, k = last;
    const double tk = h.t0 + k * h.dt;
    double lk = 0, uk = 0;
    h.limits_at(tk, &lk, &uk);
    const double R = h.rebate_at(tk);
    const double S = move(k);
    C = (h.Eq - 1) * A + C * h.Er;
    F /= h.Er;
    const int side = h.crossed(S, k, lk, uk);
    if (side != 0 && o.knock_out) {
      end_breached(k, S, lk, uk, R, side);
      return;
    }
    if (side != 0) activated = true;
    // A knock-out pays its payoff; a knock-in pays it once activated
    // and its rebate at the last date otherwise.
    const double paid = o.knock_out || activated ? o.payoff->Compute(o.payoff->Par, S) : R;
    result = F * (D * S + C - paid);
    p.spot[H] = S;
    p.pl[H] = result;
    p.lo[H] = lk;
    p.up[H] = uk;
    if (last < H) {
      p.spot[last] = S;
      p.pl[last] = result;
      p.lo[last] = lk;
      p.up[last] = uk;
    }
  }
};

// One path from the model's date and spot: hedged to the last date, its
// series kept at their last hedged values after an early exercise. 0 or the
// pricer's error.
int hedge_path(const HedgeRun &h, Path &p, double *result, bool *breached) {
  const Bs1dBarrierOption &o = h.o;
  const long H = h.H, e = h.e;
  double P = 0;
  HedgePath hp{h, p};
  if (const int c = h.compute(h.t0, h.S0, &P, &hp.D); c != 0) return c;
  hp.F = std::exp(h.r * (o.T - h.t0));
  p.spot[0] = h.S0;
  p.pl[0] = 0;
  h.limits_at(h.t0, &p.lo[0], &p.up[0]);
  hp.A = h.S0 * hp.D;
  hp.C = P - hp.A;
  hp.prev = h.S0;
  const long last = std::min(e, H);
  if (const int c = hp.rebalance(last); c != 0) return c;
  if (!hp.breached) hp.settle(last);
  // After an early exercise the series stay at their last hedged values.
  if (e < H && !hp.breached)
    for (long l = e; l <= H; l++) {
      p.spot[l] = p.spot[e - 1];
      p.pl[l] = p.pl[e - 1];
      p.lo[l] = p.lo[e - 1];
      p.up[l] = p.up[e - 1];
    }
  *result = hp.result;
  *breached = hp.breached;
  return 0;
}

// The test's results: the statistics of the two groups, and with the series
// the time grid, the groups' series, the limit(s) and the target and
// exercise markers (the limits of the last path). 0 or an allocation error.
int write_hedge_results(const HedgeRun &h, const Bs1dHedgeGroup groups[2], const Path &p, int n,
                        DynamicTest *t) {
  const Bs1dBarrierOption &o = h.o;
  const Bs1dBarrierRun &run = h.run;
  const double t0 = h.t0, S0 = h.S0, dt = h.dt;
  const long e = h.e;
  VAR *res = t->Res;
  write_stats(res, HEDGE_MEAN_PL, groups[0]);
  write_stats(res, HEDGE_MEAN_PL_BREACHED, groups[1]);
  QuorvelParam<long>{HEDGE_NUMBER_BREACHED, "Number_P&l_Breached"}(res) = groups[1].count;
  if (!run.series) return 0;
  QuorvelParam<double>{HEDGE_EXERCISE_TIME, "exerciseTime"}(res) = t0 + e * dt;

  // Series: time, two groups, the limit(s), and the two markers.
  const int limits = o.two_limits ? 2 : 1;
  const int target = HEDGE_LIMIT + limits, exercise = target + 1;
  for (int i = HEDGE_TIME; i <= exercise; i++)
    if (const int c = bs1d_hedge_vector(&res[i], i >= target ? 2 : n); c != 0) return c;
  for (int l = 0; l < n; l++) result_vector(res, HEDGE_TIME)->array[l] = t0 + l * dt;
  write_series(res, HEDGE_STOCK_MIN, HEDGE_PL_MIN, groups[0], S0, n);
  write_series(res, HEDGE_STOCK_MIN_BREACHED, HEDGE_PL_MIN_BREACHED, groups[1], S0, n);
  for (int l = 0; l < n; l++) {
    if (o.two_limits) {
      result_vector(res, HEDGE_LIMIT)->array[l] = p.lo[l];
      result_vector(res, HEDGE_LIMIT + 1)->array[l] = p.up[l];
    } else {
      result_vector(res, HEDGE_LIMIT)->array[l] = o.up ? p.up[l] : p.lo[l];
    }
  }
  double *tg = result_vector(res, target)->array;
  tg[0] = run.bridge ? run.time_target : t0;
  tg[1] = run.bridge ? run.spot_target : S0;
  double *ex = result_vector(res, exercise)->array;
  ex[0] = t0 + e * dt;
  ex[1] = S0;
  return 0;
}

}  // namespace

int bs1d_barrier_hedging(const Bs1dBarrierOption &o, const Bs1dBarrierRun &run, VAR *mod,
                         PricingMethod *met, DynamicTest *t) {
  int price_slot = 0, delta_slot = 0;
  if (!bs1d_hedge_result_slots(met, &price_slot, &delta_slot))
    return OPTION_IRRELEVANT_TO_THIS_METHOD;
  const long H = run.hedges, N = run.paths;
  if (H < 1 || N < 1) {
    Fprintf(0, "%s: %ld paths and %ld hedging dates; each count takes 1 or more\n", t->Name, N, H);
    return COMPUTATION_FAILED;
  }
  if (H >= INT_MAX) return MEMORY_ALLOCATION_FAILURE;
  const int n = static_cast<int>(H + 1);
  // Path arrays (4), representative series of two groups (2 x 6) and the
  // result series (17 at most), each of H + 1 reals.
  if (const int c = quorvel_check_budget(quorvel_bytes(33LL * n, sizeof(double))); c != 0) return c;

  ModelRestore restore(mod);
  const Bs1dModelInputs m = bs1d_model_inputs(mod);
  const double t0 = m.t0, S0 = m.S, sigma = m.sigma, r = m.r, q = m.q;
  const double mu = kBs1dTrend(mod);
  const double dt = (o.T - t0) / H;
  const double s = sigma * std::sqrt(dt);

  if (const int c = kova_rand_init(run.gen, static_cast<int>(H), N); c != 0) return c;
  const long e = bs1d_hedge_exercise_index(o.american, run.exercise_type, H, run.gen);

  // Value that the driving Brownian motion must take at the target date for
  // the spot to be the target spot there.
  const double TT = run.time_target - t0;
  const double b =
      run.bridge ? (std::log(run.spot_target / S0) - (mu - sigma * sigma / 2) * TT) / sigma : 0.0;
  const HedgeRun h{.o = o,
                   .run = run,
                   .mod = mod,
                   .met = met,
                   .price_slot = price_slot,
                   .delta_slot = delta_slot,
                   .H = H,
                   .e = e,
                   .t0 = t0,
                   .S0 = S0,
                   .sigma = sigma,
                   .r = r,
                   .dt = dt,
                   .Er = std::exp(r * dt),
                   .Eq = std::exp(q * dt),
                   .s = s,
                   .g = std::exp(-s * s / 2 + mu * dt),
                   .TT = TT,
                   .b = b,
                   .bridge_steps = TT / dt + 1e-9};

  return quorvel_guard([&]() -> int {
    Path p{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n),
           std::vector<double>(n)};
    Bs1dHedgeGroup groups[2];  // 0: unbreached, 1: breached
    if (run.series)
      for (auto &gr : groups) gr.resize(n);

    for (long path = 0; path < N; path++) {
      double result = 0;
      bool breached = false;
      if (const int c = hedge_path(h, p, &result, &breached); c != 0) return c;
      Bs1dHedgeGroup &gr = groups[breached ? 1 : 0];
      if (run.series)
        gr.add(result, p.spot.data(), p.pl.data(), nullptr, static_cast<size_t>(n));
      else
        gr.add(result, nullptr, nullptr, nullptr, 0);
    }
    return write_hedge_results(h, groups, p, n, t);
  });
}
