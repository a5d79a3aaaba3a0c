// Dynamic hedging of a two-asset option: the seller hedges with the
// method's two deltas at equally spaced dates while the prices follow the
// model's real-world trends, optionally steered through a target point by a
// Brownian bridge; the profit and loss at maturity is summarised, with a
// minimum, a maximum and a mean path kept for the plots.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/dynamic_tests.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "kova/kova_rand.h"
#include "kova/kova_vector.h"
#include "mod/BS1D/bs1d_hedging.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"

namespace {

enum Bs2dHedgeParam {
  H2_RANDOM_GENERATOR = 0,
  H2_PATH_NUMBER = 1,
  H2_HEDGE_NUMBER = 2,
  H2_EXERCISE_TYPE = 3,
  H2_BROWNIAN_BRIDGE = 4,
  H2_SPOT_TARGET1 = 5,
  H2_TIME_TARGET = 6,
  H2_SPOT_TARGET2 = 7,
};

enum Bs2dHedgeResult {
  H2_MEAN_PL = 0,
  H2_VAR_PL = 1,
  H2_MIN_PL = 2,
  H2_MAX_PL = 3,
  H2_EXERCISE_TIME = 4,
  H2_TIME = 5,
  H2_STOCK1_MIN = 6,   // then max and mean
  H2_PL_MIN = 9,       // then max and mean
  H2_STOCK2_MIN = 12,  // then max and mean
  H2_SPOT_TARGET1_VECT = 15,
  H2_SPOT_TARGET2_VECT = 16,
  H2_EXERCISE_TIME_VECT = 17,
};

constexpr VAR vect(const char *name) { return quorvel_storage_var(name, QUORVEL_VECTORTYPE); }

// The test's results, in the order of Bs2dHedgeResult: one list, bound to
// the slots below and registered with the test.
#define H2_RESULTS                                                                              \
  {quorvel_result("Mean_P&l"), quorvel_result("Var_P&l"), quorvel_result("Min_P&l"),            \
   quorvel_result("Max_P&l"), quorvel_result("exerciseTime"), vect("Time"), vect("Stock1min"), \
   vect("Stock1max"), vect("Stock1mean"), vect("PLmin"), vect("PLmax"), vect("PLmean"),        \
   vect("Stock2min"), vect("Stock2max"), vect("Stock2mean"), vect("SpotTarget1"),              \
   vect("SpotTarget2"), vect("exerciseTime")}
// More entries than a record list holds: a plain array.
constexpr VAR kHedgeResults[] = H2_RESULTS;
constexpr auto kMeanPl = quorvel_param<double>(kHedgeResults, H2_MEAN_PL, "Mean_P&l");
constexpr auto kVarPl = quorvel_param<double>(kHedgeResults, H2_VAR_PL, "Var_P&l");
constexpr auto kMinPl = quorvel_param<double>(kHedgeResults, H2_MIN_PL, "Min_P&l");
constexpr auto kMaxPl = quorvel_param<double>(kHedgeResults, H2_MAX_PL, "Max_P&l");
constexpr auto kExerciseTime =
    quorvel_param<double>(kHedgeResults, H2_EXERCISE_TIME, "exerciseTime");
constexpr auto kTimeVect = quorvel_param<KovaVect *>(kHedgeResults, H2_TIME, "Time");
// The kept paths' series, minimum, maximum and mean path.
constexpr QuorvelParam<KovaVect *> kStock1Vects[3] = {
    quorvel_param<KovaVect *>(kHedgeResults, H2_STOCK1_MIN, "Stock1min"),
    quorvel_param<KovaVect *>(kHedgeResults, H2_STOCK1_MIN + 1, "Stock1max"),
    quorvel_param<KovaVect *>(kHedgeResults, H2_STOCK1_MIN + 2, "Stock1mean")};
constexpr QuorvelParam<KovaVect *> kPlVects[3] = {
    quorvel_param<KovaVect *>(kHedgeResults, H2_PL_MIN, "PLmin"),
    quorvel_param<KovaVect *>(kHedgeResults, H2_PL_MIN + 1, "PLmax"),
    quorvel_param<KovaVect *>(kHedgeResults, H2_PL_MIN + 2, "PLmean")};
constexpr QuorvelParam<KovaVect *> kStock2Vects[3] = {
    quorvel_param<KovaVect *>(kHedgeResults, H2_STOCK2_MIN, "Stock2min"),
    quorvel_param<KovaVect *>(kHedgeResults, H2_STOCK2_MIN + 1, "Stock2max"),
    quorvel_param<KovaVect *>(kHedgeResults, H2_STOCK2_MIN + 2, "Stock2mean")};
constexpr auto kTarget1Vect =
    quorvel_param<KovaVect *>(kHedgeResults, H2_SPOT_TARGET1_VECT, "SpotTarget1");
constexpr auto kTarget2Vect =
    quorvel_param<KovaVect *>(kHedgeResults, H2_SPOT_TARGET2_VECT, "SpotTarget2");
constexpr auto kExerciseTimeVect =
    quorvel_param<KovaVect *>(kHedgeResults, H2_EXERCISE_TIME_VECT, "exerciseTime");

constexpr QuorvelVarList hedge_params() {
  return quorvel_list({quorvel_int_var("RandomGenerator", QUORVEL_INTEGERTYPE, 0),
                       quorvel_long_var("PathNumber", QUORVEL_COUNTTYPE, 1000),
                       quorvel_long_var("HedgeNumber", QUORVEL_COUNTTYPE, 250),
                       quorvel_int_var("exerciseType", QUORVEL_BOOLTYPE, 0),
                       quorvel_int_var("BrownianBridge", QUORVEL_BOOLTYPE, 1),
                       quorvel_real_var("SpotTarget1", QUORVEL_NONNEGTYPE, 90.0),
                       quorvel_real_var("TimeTarget", QUORVEL_DATETYPE, 0.5),
                       quorvel_real_var("SpotTarget2", QUORVEL_NONNEGTYPE, 110.0)});
}
constexpr QuorvelVarList kHedgeParams = hedge_params();
constexpr auto kGenerator = quorvel_param<int>(kHedgeParams, H2_RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kPathNumber = quorvel_param<long>(kHedgeParams, H2_PATH_NUMBER, "PathNumber");
constexpr auto kHedgeNumber = quorvel_param<long>(kHedgeParams, H2_HEDGE_NUMBER, "HedgeNumber");
constexpr auto kExerciseType = quorvel_param<int>(kHedgeParams, H2_EXERCISE_TYPE, "exerciseType");
constexpr auto kBridge = quorvel_param<int>(kHedgeParams, H2_BROWNIAN_BRIDGE, "BrownianBridge");
constexpr auto kSpotTarget1 = quorvel_param<double>(kHedgeParams, H2_SPOT_TARGET1, "SpotTarget1");
constexpr auto kTimeTarget = quorvel_param<double>(kHedgeParams, H2_TIME_TARGET, "TimeTarget");
constexpr auto kSpotTarget2 = quorvel_param<double>(kHedgeParams, H2_SPOT_TARGET2, "SpotTarget2");

// The model's date and prices, put back on every return.
struct ModelRestore {
  VAR *mod;
  double t0, s1, s2;
  explicit ModelRestore(VAR *m)
      : mod(m), t0(kBs2dCurrentDate(m)), s1(kBs2dSpot1(m)), s2(kBs2dSpot2(m)) {}
  ~ModelRestore() {
    kBs2dCurrentDate(mod) = t0;
    kBs2dSpot1(mod) = s1;
    kBs2dSpot2(mod) = s2;
  }
};

// What every path of a run shares: the option and model, the pricer (the
// model's date and prices moved to each hedge date), one step's growth
// factors, the exercise index k and the bridge's Brownian targets.
struct Hedge2dRun {
  void *Opt;
  VAR *mod;
  PricingMethod *met;
  const Bs2dInputs &in;
  int gen;
  long N, k;
  bool bridge;
  double t0, S10, S20, dt, g1, g2, Er, Eq1, Eq2, sq, rho_c, tau_t, B1t, B2t;

  int compute(double date, double s1, double s2, double *P, double *D1, double *D2) const {
    kBs2dCurrentDate(mod) = date;
    kBs2dSpot1(mod) = s1;
    kBs2dSpot2(mod) = s2;
    const int c = met->Compute(Opt, mod, met);
    *P = kBs2dResPrice(met->Res);
    *D1 = kBs2dResDelta1(met->Res);
    *D2 = kBs2dResDelta2(met->Res);
    return c;
  }
};

// One path's series: the two prices and the P&L at each hedge date.
struct Path2d {
  std::vector<double> s1, s2, pl;
};

// One hedged path: its series in p, its P&L at maturity in *E. 0 or the
// pricer's error.
int hedge_path_2d(const Hedge2dRun &h, Path2d &p, double *E_out) {
  const Bs2dModelInputs &m = h.in.m;
  const long N = h.N, k = h.k;
  const double dt = h.dt;
  double B1 = 0, B2 = 0, S1 = h.S10, S2 = h.S20;
  // One move of both prices over the step from (j - 1) dt to j dt. While
  // the target date is ahead, the bridge takes the fraction dt of the
  // remaining time of the way to the target (all of it on the last step).
  auto move = [&](long j) {
    const double left = h.tau_t - static_cast<double>(j - 1) * dt;
    const double a = left > 0 ? dt / left : 2.0;
    if (h.bridge && a <= 1 + 1e-9) {
      const double w = a >= 1 - 1e-9 ? 1.0 : a;  // the last step lands on the target
      const double Z1 = kova_rand_normal(h.gen), Z2 = kova_rand_normal(h.gen);
      const double dB1 = std::sqrt((1 - w) * dt) * Z1 + w * (h.B1t - B1);
      const double dB2 = std::sqrt((1 - w) * dt) * Z2 + w * (h.B2t - B2);
      B1 += dB1;
      B2 += dB2;
      S1 *= std::exp(m.sigma1 * dB1) * h.g1;
      S2 *= std::exp(m.sigma2 * (m.rho * dB1 + h.rho_c * dB2)) * h.g2;
    } else {
      const double Z1 = kova_rand_normal(h.gen);
      S1 *= std::exp(m.sigma1 * h.sq * Z1) * h.g1;
      const double Z2 = kova_rand_normal(h.gen);
      S2 *= std::exp(m.sigma2 * h.sq * (m.rho * Z1 + h.rho_c * Z2)) * h.g2;
    }
  };
  double P = 0, D1 = 0, D2 = 0;
  if (const int c = h.compute(h.t0, h.S10, h.S20, &P, &D1, &D2); c != 0) return c;
  p.s1[0] = h.S10;
  p.s2[0] = h.S20;
  p.pl[0] = 0;
  double a1 = h.S10 * D1, a2 = h.S20 * D2, C = P - a1 - a2;
  long j = 1;
  for (; N > 1 && k > 1 && j < N && j < k; j++) {
    const double date = h.t0 + j * dt;
    move(j);
    double Pj = 0, D1j = 0, D2j = 0;
    if (const int c = h.compute(date, S1, S2, &Pj, &D1j, &D2j); c != 0) return c;
    C = C * h.Er + a2 * (h.Eq2 - 1) + a1 * (h.Eq1 - 1) - ((D2j - D2) * S2 + (D1j - D1) * S1);
    D1 = D1j;
    D2 = D2j;
    a1 = S1 * D1;
    a2 = S2 * D2;
    p.s1[j] = S1;
    p.s2[j] = S2;
    p.pl[j] = C - Pj + a1 + a2;
  }
  move(j);
  const double E = (D2 * S2 + D1 * S1 + C * h.Er - h.in.f(S1, S2)) *
                   std::exp(m.r * dt * static_cast<double>(N - k));
  if (k < N) {
    for (long l = k; l <= N; l++) {
      p.s1[l] = p.s1[k - 1];
      p.s2[l] = p.s2[k - 1];
      p.pl[l] = p.pl[k - 1];
    }
  } else {
    p.s1[N] = S1;
    p.s2[N] = S2;
    p.pl[N] = E;
  }
  *E_out = E;
  return 0;
}

// The P&L statistics over the paths, and the paths kept for the plots: the
// one with the smallest P&L (0), the largest (1), and the one nearest the
// running mean (2).
struct Hedge2dStats {
  Path2d kept[3];
  double vmin = 1e6, vmax = -1e6, sum = 0, sumsq = 0, kept_mean = 0;

  void add(long path, const Path2d &p, double E) {
    vmin = std::min(vmin, E);
    vmax = std::max(vmax, E);
    sum += E;
    sumsq += E * E;
    if (path == 0) {
      for (int g = 0; g < 3; g++) kept[g] = p;
      kept_mean = E;
    } else if (E == vmin) {
      kept[0] = p;
    } else {
      const double mean = sum / static_cast<double>(path + 1);
      if (E != vmax && (E - mean) * (E - mean) < (kept_mean - mean) * (kept_mean - mean)) {
        kept[2] = p;
        kept_mean = E;
      } else if (E == vmax) {
        kept[1] = p;
      }
    }
  }
};

// The test's results: the statistics over M paths, the time grid, the kept
// paths' series and the target and exercise markers. 0 or an allocation
// error.
int write_hedge_2d(const Hedge2dRun &h, const Hedge2dStats &st, long M, int n, double time_target,
                   double target1, double target2, DynamicTest *t) {
  const double t0 = h.t0, dt = h.dt;
  const long k = h.k;
  VAR *res = t->Res;
  const double mean = st.sum / static_cast<double>(M);
  kMeanPl(res) = mean;
  kVarPl(res) = st.sumsq / static_cast<double>(M) - mean * mean;
  kMinPl(res) = st.vmin;
  kMaxPl(res) = st.vmax;
  kExerciseTime(res) = t0 + k * dt;
  for (int i = H2_TIME; i <= H2_EXERCISE_TIME_VECT; i++)
    if (const int c = bs1d_hedge_vector(&res[i], i >= H2_SPOT_TARGET1_VECT ? 2 : n); c != 0)
      return c;
  for (int l = 0; l < n; l++) {
    kTimeVect(res)->array[l] = t0 + l * dt;
    for (int g = 0; g < 3; g++) {
      kStock1Vects[g](res)->array[l] = st.kept[g].s1[l];
      kPlVects[g](res)->array[l] = st.kept[g].pl[l];
      kStock2Vects[g](res)->array[l] = st.kept[g].s2[l];
    }
  }
  double *tg1 = kTarget1Vect(res)->array;
  tg1[0] = h.bridge ? time_target : t0;
  tg1[1] = h.bridge ? target1 : h.S10;
  double *tg2 = kTarget2Vect(res)->array;
  tg2[0] = h.bridge ? time_target : t0;
  tg2[1] = h.bridge ? target2 : h.S20;
  double *ex = kExerciseTimeVect(res)->array;
  ex[0] = t0 + k * dt;
  ex[1] = h.S10;
  return 0;
}

}  // namespace

int CALC_BS2D_STD2D_DynamicHedgingSimulator(void *Opt, void *Mod, PricingMethod *met,
                                            DynamicTest *t) {
  VAR *opt = static_cast<VAR *>(Opt);
  VAR *mod = static_cast<VAR *>(Mod);
  const VAR *par = t->Par;
  const int gen = kGenerator(par);
  const long M = kPathNumber(par);
  const long N = kHedgeNumber(par);
  const int exercise_type = kExerciseType(par);
  const bool bridge = kBridge(par) == 1;
  const double target1 = kSpotTarget1(par);
  const double target2 = kSpotTarget2(par);
  const double time_target = kTimeTarget(par);
  // No path or no hedging interval gives no statistics.
  if (N < 1 || M < 1) {
    Fprintf(0, "%s: \"%s\" is %ld and \"%s\" is %ld; each takes 1 or more\n", t->Name,
            par[H2_PATH_NUMBER].Vname, M, par[H2_HEDGE_NUMBER].Vname, N);
    return COMPUTATION_FAILED;
  }
  if (N >= INT_MAX) return MEMORY_ALLOCATION_FAILURE;
  // The bridge steers the log-prices to ln(SpotTarget): a target of 0 has none.
  if (bridge && !(target1 > 0 && target2 > 0)) {
    Fprintf(2, "The spot targets must be positive!\n");
    return COMPUTATION_FAILED;
  }
  const int n = static_cast<int>(N + 1);
  // Path arrays (3), kept paths (9) and result series (10).
  if (const int c = quorvel_check_budget(quorvel_bytes(22LL * n, sizeof(double))); c != 0) return c;

  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  const Bs2dModelInputs &m = in.m;
  const double t0 = m.t0, S10 = m.S1, S20 = m.S2;
  const double dt = in.T / N;
  const double rho_c = std::sqrt(std::fmax(1 - m.rho * m.rho, 0.0));

  if (const int c = kova_rand_init(gen, static_cast<int>(N), M); c != 0) return c;
  // Exercise index shared by every path, kept in 1..N: index 0 would leave
  // no hedged entry to repeat.
  const long k = bs1d_hedge_exercise_index(kStd2dExercise(opt) == 1, exercise_type, N, gen);
  const double tau_t = time_target - t0;
  // Brownian values at the target date that lead to the targets: asset 2
  // moves with rho B1 + sqrt(1 - rho^2) B2, so its own component makes up
  // what asset 1's does not. An asset without volatility, or asset 2 when
  // it is perfectly correlated, cannot be steered and follows its drift.
  const double X1 =
      bridge && m.sigma1 > 0
          ? (std::log(target1 / S10) - tau_t * (m.mu1 - m.sigma1 * m.sigma1 / 2)) / m.sigma1
          : 0.0;
  const double X2 =
      bridge && m.sigma2 > 0
          ? (std::log(target2 / S20) - tau_t * (m.mu2 - m.sigma2 * m.sigma2 / 2)) / m.sigma2
          : 0.0;
  const Hedge2dRun h{.Opt = Opt,
                     .mod = mod,
                     .met = met,
                     .in = in,
                     .gen = gen,
                     .N = N,
                     .k = k,
                     .bridge = bridge,
                     .t0 = t0,
                     .S10 = S10,
                     .S20 = S20,
                     .dt = dt,
                     .g1 = std::exp((m.mu1 - m.sigma1 * m.sigma1 / 2) * dt),
                     .g2 = std::exp((m.mu2 - m.sigma2 * m.sigma2 / 2) * dt),
                     .Er = std::exp(m.r * dt),
                     .Eq1 = std::exp(m.q1 * dt),
                     .Eq2 = std::exp(m.q2 * dt),
                     .sq = std::sqrt(dt),
                     .rho_c = rho_c,
                     .tau_t = tau_t,
                     .B1t = X1,
                     .B2t = rho_c > 0 && m.sigma2 > 0 ? (X2 - m.rho * X1) / rho_c : 0.0};

  ModelRestore restore(mod);
  return quorvel_guard([&]() -> int {
    const std::vector<double> zero(n, 0.0);
    Path2d p{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)};
    Hedge2dStats st;
    for (Path2d &kp : st.kept) kp = Path2d{zero, zero, zero};
    for (long path = 0; path < M; path++) {
      double E = 0;
      if (const int c = hedge_path_2d(h, p, &E); c != 0) return c;
      st.add(path, p, E);
    }
    return write_hedge_2d(h, st, M, n, time_target, target1, target2, t);
  });
}

namespace {

int CHK_TEST_BS2D_STD2D_MET_test(Option *, Model *, PricingMethod *) { return 0; }

int BS2D_STD2D_Init(DynamicTest *t, Option *o) {
  static bool first = false;
  bs1d_hedge_init(t, &first, kHedgeParams, H2_EXERCISE_TYPE, kStd2dExercise(o->OptionParams));
  return 0;
}

}  // namespace

DynamicTest BS2D_STD2D_test = bs1d_dynamic_test(
    "bs2d_std2d_test", kHedgeParams,
    H2_RESULTS,
    CALC_BS2D_STD2D_DynamicHedgingSimulator, CHK_TEST_BS2D_STD2D_MET_test, CHK_ok, BS2D_STD2D_Init);
