// "bs1d_std_test": sells the option at the method's price and rebalances to
// the method's delta at every one of HedgeNumber dates, along real-world
// paths that may be bent by a Brownian bridge towards (TimeTarget,
// SpotTarget); an American option is exercised at one date drawn per run.
#include <algorithm>
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "kova/kova_rand.h"
#include "mod/BS1D/BS1D_STD/bs1d_hedge.h"

namespace {

enum Param {
  PAR_GENERATOR = 0,
  PAR_PATHS,
  PAR_HEDGES,
  PAR_EXERCISE_TYPE,
  PAR_BRIDGE,
  PAR_SPOT_TARGET,
  PAR_TIME_TARGET
};
// Scalar results 0 to 3 are the P&L statistics.
enum Result { RES_EXERCISE_TIME = 4, RES_TIME = 5, RES_SPOT_TARGET = 12, RES_EXERCISE_POINT = 13 };
constexpr int N_SERIES_VECTORS = 7;  // "Time" and the stock and P&L copies

constexpr QuorvelVarList kParams =
    quorvel_list({bs1d_hedge_generator_var, quorvel_long_var("PathNumber", QUORVEL_COUNTTYPE, 1000),
                  quorvel_long_var("HedgeNumber", QUORVEL_COUNTTYPE, 250),
                  quorvel_int_var("exerciseType", QUORVEL_BOOLTYPE, 0),
                  quorvel_int_var("BrownianBridge", QUORVEL_BOOLTYPE, 1),
                  quorvel_real_var("SpotTarget", QUORVEL_NONNEGTYPE, 90.0),
                  quorvel_real_var("TimeTarget", QUORVEL_DATETYPE, 0.5)});
constexpr auto kGenerator = quorvel_param<int>(kParams, PAR_GENERATOR, "RandomGenerator");
constexpr auto kPaths = quorvel_param<long>(kParams, PAR_PATHS, "PathNumber");
constexpr auto kHedges = quorvel_param<long>(kParams, PAR_HEDGES, "HedgeNumber");
constexpr auto kExerciseType = quorvel_param<int>(kParams, PAR_EXERCISE_TYPE, "exerciseType");
constexpr auto kBridge = quorvel_param<int>(kParams, PAR_BRIDGE, "BrownianBridge");
constexpr auto kSpotTarget = quorvel_param<double>(kParams, PAR_SPOT_TARGET, "SpotTarget");
constexpr auto kTimeTarget = quorvel_param<double>(kParams, PAR_TIME_TARGET, "TimeTarget");

constexpr QuorvelVarList kResults = quorvel_list(
    {quorvel_result("Mean_P&l"), quorvel_result("Var_P&l"), quorvel_result("Min_P&l"),
     quorvel_result("Max_P&l"), quorvel_result("exerciseTime"), bs1d_hedge_vector("Time"),
     bs1d_hedge_vector("Stockmin"), bs1d_hedge_vector("Stockmax"), bs1d_hedge_vector("Stockmean"),
     bs1d_hedge_vector("PLmin"), bs1d_hedge_vector("PLmax"), bs1d_hedge_vector("PLmean"),
     bs1d_hedge_vector("SpotTarget"), bs1d_hedge_vector("exerciseTime")});
constexpr auto kResExerciseTime =
    quorvel_param<double>(kResults, RES_EXERCISE_TIME, "exerciseTime");
constexpr auto kResSpotTarget = quorvel_param<KovaVect *>(kResults, RES_SPOT_TARGET, "SpotTarget");
constexpr auto kResExercisePoint =
    quorvel_param<KovaVect *>(kResults, RES_EXERCISE_POINT, "exerciseTime");

int BS1D_STD_Init(DynamicTest *t, Option *o) {
  static int first = 1;
  if (first != 0) {
    first = 0;
    kGenerator(t->Par) = 0;
    kPaths(t->Par) = 1000;
    kHedges(t->Par) = 250;
    kExerciseType(t->Par) = 0;
    kBridge(t->Par) = 1;
    kSpotTarget(t->Par) = 90.0;
    kTimeTarget(t->Par) = 0.5;
  }
  bs1d_hedge_create_vectors(t);
  if (o != nullptr && kStdExercise(o->OptionParams) == 0)
    t->Par[PAR_EXERCISE_TYPE].Viterable = QUORVEL_HIDDEN;
  return 0;
}

// The exercise index, drawn once per run: n for a European option.
long exercise_index(const Bs1dHedgeEnv &e, int type, long n, int gen) {
  if (e.american == 0) return n;
  long k = n;
  if (type == 2) {
    const double g = kova_rand_normal(gen);
    k = static_cast<long>(std::floor(g * static_cast<double>(n / 6) + static_cast<double>(n / 2))) +
        1;
  } else if (type == 1) {
    k = static_cast<long>(std::floor(kova_rand_uni(gen) * static_cast<double>(n))) + 1;
  }
  // Exercise at date 0 would leave no date before it to carry the P&L of:
  // the earliest exercise is date 1.
  return std::clamp(k, 1L, n);
}

int simulate(const Bs1dHedgeEnv &e, DynamicTest *t) {
  const int gen = kGenerator(t->Par);
  const long paths = kPaths(t->Par);
  const long n = kHedges(t->Par);
  const bool bridge = kBridge(t->Par) == 1;
  const double spot_target = kSpotTarget(t->Par);
  const double time_target = kTimeTarget(t->Par);

  int code = bs1d_hedge_sizes(n, paths, 0);
  if (code != 0) return code;
  if ((code = bs1d_hedge_generator(gen, static_cast<int>(n), paths)) != 0) return code;
  // The paths draw one normal per date from the generator; a quasi-random
  // sequence of dimension n cannot be drawn from one number at a time.
  if (kova_rand_or_quasi(gen) != 0) {
    Fprintf(2, "bs1d_std_test needs a pseudo-random generator\n");
    return COMPUTATION_FAILED;
  }
  const double dt = (e.T - e.t0) / static_cast<double>(n);
  const double sqdt = std::sqrt(dt);
  const long ex = exercise_index(e, kExerciseType(t->Par), n, gen);
  const double tau = time_target - e.t0;
  const double w_target =
      bridge ? (std::log(spot_target / e.S0) - (e.mu - 0.5 * e.sigma * e.sigma) * tau) / e.sigma
             : 0.0;
  const double capitalise = std::exp(e.r * dt * static_cast<double>(n - ex));
  const double drift = std::exp(e.mu * dt - 0.5 * e.sigma * e.sigma * dt);
  const Bs1dCarry carry(e.q, e.r, dt);

  Bs1dHedgeSeries s(n, 0);
  if ((code = bs1d_hedge_size_results(t, RES_TIME, N_SERIES_VECTORS, n, 0, e.t0, dt)) != 0)
    return code;
  KovaVect *target = kResSpotTarget(t->Res);
  KovaVect *exercise = kResExercisePoint(t->Res);
  if (kova_vect_resize(target, 2) != 0 || kova_vect_resize(exercise, 2) != 0)
    return MEMORY_ALLOCATION_FAILURE;
  target->array[0] = bridge ? time_target : e.t0;
  target->array[1] = bridge ? spot_target : e.S0;

  // One move of the spot over a period ending at time s_end (from t0): on the
  // bridge while it is still ahead, else a real-world step.
  double w = 0.0;
  auto move = [&](double S, double s_end, bool final_move) {
    const double g = kova_rand_normal(gen);
    const double left = tau - s_end;
    double log_move = e.sigma * sqdt * g;
    if (bridge && left > 0.0) {
      // The move that reaches the target has rho = 1 up to the rounding of
      // the dates: that rounding must not decide whether the path meets it.
      double rho = dt / left;
      if (std::fabs(rho - 1.0) < 1e-9) rho = 1.0;
      if (final_move ? rho < 1.0 : rho <= 1.0) {
        const double z = g * std::sqrt((1.0 - rho) * dt) + (w_target - w) * rho;
        w += z;
        log_move = e.sigma * z;
      }
    }
    return S * std::exp(log_move) * drift;
  };

  Bs1dHedgeStats stats;
  const long last = std::min(n, ex);
  for (long path = 0; path < paths; path++) {
    if ((code = e.price(e.t0, e.S0)) != 0) return code;
    double delta = e.Delta();
    double cash = e.P() - delta * e.S0;
    double S = e.S0, date = e.t0;
    s.spot[0] = e.S0;
    s.pl[0] = 0.0;
    w = 0.0;
    for (long k = 2; k <= last; k++) {
      cash = carry(cash, delta, S);
      S = move(S, static_cast<double>(k - 1) * dt, false);
      date += dt;
      if ((code = e.price(date, S)) != 0) return code;
      const double next = e.Delta();
      cash -= (next - delta) * S;
      delta = next;
      s.spot[k - 1] = S;
      s.pl[k - 1] = cash + delta * S - e.P();
    }
    cash = carry(cash, delta, S);
    S = move(S, static_cast<double>(last) * dt, true);
    const double pl = (delta * S + cash - e.f(S)) * capitalise;
    if (ex < n) {
      std::fill(s.spot.begin() + ex, s.spot.end(), S);
      std::fill(s.pl.begin() + ex, s.pl.end(), s.pl[ex - 1]);
    } else {
      s.spot[n] = S;
      s.pl[n] = pl;
    }
    bs1d_hedge_store(t, RES_TIME, stats.add(pl), s, false);
  }
  exercise->array[0] = e.t0 + static_cast<double>(ex) * dt;
  exercise->array[1] = e.S0;
  kResExerciseTime(t->Res) = exercise->array[0];
  stats.write(t, false);
  return 0;
}

}  // namespace

int CALC_BS1D_STD_DynamicHedgingSimulator(void *Opt, void *Mod, PricingMethod *met,
                                          DynamicTest *t) {
  const Bs1dHedgeEnv e = bs1d_hedge_env(Opt, Mod, met);
  Bs1dModelRestore restore(e);
  return quorvel_guard([&] { return simulate(e, t); });
}

int CHK_TEST_BS1D_STD_MET_test(Option *, Model *, PricingMethod *met) {
  return bs1d_hedge_is_patry(met) || bs1d_hedge_is_patry1(met) ? 1 : 0;
}

DynamicTest BS1D_STD_test =
    bs1d_hedge_record("bs1d_std_test", kParams, CALC_BS1D_STD_DynamicHedgingSimulator, kResults,
                      CHK_TEST_BS1D_STD_MET_test, CHK_ok, BS1D_STD_Init);
