// Dynamic hedging test of the path-dependent options: the option is sold
// and hedged with the chosen method's delta at equally spaced dates; the
// option's running value (average, maximum, minimum) follows the simulated
// spot and is what the method sees at each date.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "kova/kova_rand.h"
#include "kova/kova_vector.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "mod/BS1D/bs1d_hedging.h"

namespace {

constexpr QuorvelVarList kParams = quorvel_list({
    quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
    quorvel_long_var("PathNumber", QUORVEL_COUNTTYPE, 1000),
    quorvel_long_var("HedgeNumber", QUORVEL_COUNTTYPE, 250),
    quorvel_int_var("exerciseType", QUORVEL_BOOLTYPE, 0),
    quorvel_int_var("BrownianBridge", QUORVEL_BOOLTYPE, 1),
    quorvel_real_var("SpotTarget", QUORVEL_NONNEGTYPE, 90.0),
    quorvel_real_var("TimeTarget", QUORVEL_DATETYPE, 0.5),
});
constexpr auto kGenerator = quorvel_param<int>(kParams, HEDGE_RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kPathNumber = quorvel_param<long>(kParams, HEDGE_PATH_NUMBER, "PathNumber");
constexpr auto kHedgeNumber = quorvel_param<long>(kParams, HEDGE_HEDGE_NUMBER, "HedgeNumber");
constexpr auto kExerciseType = quorvel_param<int>(kParams, HEDGE_EXERCISE_TYPE, "exerciseType");
constexpr auto kBrownianBridge =
    quorvel_param<int>(kParams, HEDGE_BROWNIAN_BRIDGE, "BrownianBridge");
constexpr auto kSpotTarget = quorvel_param<double>(kParams, HEDGE_SPOT_TARGET, "SpotTarget");
constexpr auto kTimeTarget = quorvel_param<double>(kParams, HEDGE_TIME_TARGET, "TimeTarget");

const QuorvelVarList &pad_params() { return kParams; }

// Slots of the test's results (the list is given to bs1d_dynamic_test
// below, in this order).
constexpr QuorvelParam<double> kMeanPl{PAD_HEDGE_MEAN_PL, "Mean_P&l"};
constexpr QuorvelParam<double> kVarPl{PAD_HEDGE_VAR_PL, "Var_P&l"};
constexpr QuorvelParam<double> kMinPl{PAD_HEDGE_MIN_PL, "Min_P&l"};
constexpr QuorvelParam<double> kMaxPl{PAD_HEDGE_MAX_PL, "Max_P&l"};
constexpr QuorvelParam<double> kExerciseTime{PAD_HEDGE_EXERCISE_TIME, "exerciseTime"};
constexpr QuorvelParam<KovaVect *> kTime{PAD_HEDGE_TIME, "Time"};
constexpr QuorvelParam<KovaVect *> kSpotTargetVect{PAD_HEDGE_SPOT_TARGET, "SpotTarget"};
constexpr QuorvelParam<KovaVect *> kExerciseTimeVect{PAD_HEDGE_EXERCISE_TIME_VECT, "exerciseTime"};

// The model's date and spot and the option's running value, put back on
// every return.
struct PadRestore {
  VAR *mod;
  double *running;
  double t0, s0, v0;
  PadRestore(VAR *m, double *value)
      : mod(m), running(value), t0(kBs1dCurrentDate(m)), s0(kBs1dSpot(m)), v0(*value) {}
  ~PadRestore() {
    kBs1dCurrentDate(mod) = t0;
    kBs1dSpot(mod) = s0;
    *running = v0;
  }
};

// What every path of a run shares: the option (its payoff and running
// value), the pricer at each hedge date, one step's growth factors, the
// exercise index e and the Brownian bridge to the target.
struct PadHedgeRun {
  void *Opt;
  VAR *mod;
  PricingMethod *met;
  NumFunc_2 *payoff, *pathdep;
  double *running;
  int price_slot, delta_slot, gen;
  long H, e;
  bool bridge;
  double v0, t0, S0, sigma, r, dt, Er, Eq, s, g, TT, b, bridge_steps;

  int compute(double date, double spot, double *P, double *D) const {
    kBs1dCurrentDate(mod) = date;
    kBs1dSpot(mod) = spot;
    const int c = met->Compute(Opt, mod, met);
    *P = met->Res[price_slot].Vvalue.V_DOUBLE;  // the method's position, found at run time
    *D = met->Res[delta_slot].Vvalue.V_DOUBLE;  // the method's position, found at run time
    return c;
  }
};

// One path's series: spot, P&L and running value at each hedge date.
struct PadPath {
  std::vector<double> spot, pl, value;
};

// One hedged path from the model's date and spot and the running value it
// holds now; its P&L at maturity into *result. 0 or the pricer's error.
int pad_hedge_path(const PadHedgeRun &h, PadPath &p, double *result_out) {
  const long H = h.H, e = h.e;
  const double dt = h.dt;
  double *running = h.running;
  *running = h.v0;
  double P = 0, D = 0;
  if (const int c = h.compute(h.t0, h.S0, &P, &D); c != 0) return c;
  p.spot[0] = h.S0;
  p.pl[0] = 0;
  p.value[0] = h.v0;
  double A = h.S0 * D, C = P - A, W = 0, prev = h.S0;
  const long last = std::min(e, H);
  double S = h.S0;
  for (long k = 1; k <= last; k++) {
    const double tk = h.t0 + k * dt;
    const double G = kova_rand_normal(h.gen);
    double x;
    if (h.bridge && k <= h.bridge_steps) {
      const double rho = dt / (h.TT - (k - 1) * dt);
      const double dW = rho >= 1 - 1e-9 ? h.b - W : G * std::sqrt((1 - rho) * dt) + (h.b - W) * rho;
      W += dW;
      x = h.sigma * dW;
    } else {
      x = h.s * G;
    }
    S = prev * std::exp(x) * h.g;
    C = (h.Eq - 1) * A + C * h.Er;
    *running = h.pathdep->Compute(h.pathdep->Par, S, tk);
    if (k == last) break;
    double Pk = 0, Dk = 0;
    if (const int c = h.compute(tk, S, &Pk, &Dk); c != 0) return c;
    C -= (Dk - D) * S;
    A = S * Dk;
    D = Dk;
    p.spot[k] = S;
    p.pl[k] = C - Pk + A;
    p.value[k] = *running;
    prev = S;
  }
  // Settlement at the last date, carried to maturity.
  const double result =
      (D * S + C - h.payoff->Compute(h.payoff->Par, S, *running)) * std::exp(h.r * dt * (H - e));
  p.spot[H] = S;
  p.pl[H] = result;
  p.value[H] = *running;
  if (e < H)
    for (long l = e; l <= H; l++) {
      p.spot[l] = p.spot[e - 1];
      p.pl[l] = p.pl[e - 1];
      p.value[l] = p.value[e - 1];
    }
  *result_out = result;
  return 0;
}

// The test's results: the statistics, the time grid, the representative
// series and the target and exercise markers. 0 or an allocation error.
int write_pad_results(const PadHedgeRun &h, const Bs1dHedgeGroup &group, int n, double spot_target,
                      double time_target, DynamicTest *t) {
  const double t0 = h.t0, dt = h.dt, S0 = h.S0;
  const long e = h.e;
  VAR *res = t->Res;
  kMeanPl(res) = group.mean();
  kVarPl(res) = group.variance();
  kMinPl(res) = group.min;
  kMaxPl(res) = group.max;
  kExerciseTime(res) = t0 + e * dt;
  for (int i = PAD_HEDGE_TIME; i <= PAD_HEDGE_EXERCISE_TIME_VECT; i++)
    if (const int c = bs1d_hedge_vector(&res[i], i >= PAD_HEDGE_SPOT_TARGET ? 2 : n); c != 0)
      return c;
  for (int l = 0; l < n; l++) {
    kTime(res)->array[l] = t0 + l * dt;
    // The min, max and mean series of each quantity sit in a row.
    for (int i = 0; i < 3; i++) {
      const QuorvelParam<KovaVect *> stock{PAD_HEDGE_STOCK_MIN + i, nullptr};
      const QuorvelParam<KovaVect *> pl{PAD_HEDGE_PL_MIN + i, nullptr};
      const QuorvelParam<KovaVect *> pad{PAD_HEDGE_PAD_MIN + i, nullptr};
      stock(res)->array[l] = group.spot[i][l];
      pl(res)->array[l] = group.pl[i][l];
      pad(res)->array[l] = group.third[i][l];
    }
  }
  double *tg = kSpotTargetVect(res)->array;
  tg[0] = h.bridge ? time_target : t0;
  tg[1] = h.bridge ? spot_target : S0;
  double *ex = kExerciseTimeVect(res)->array;
  ex[0] = t0 + e * dt;
  ex[1] = S0;
  return 0;
}

int CALC_BS1D_PAD_DynamicHedgingSimulator(void *Opt, void *Mod, PricingMethod *met,
                                          DynamicTest *t) {
  VAR *opt = static_cast<VAR *>(Opt);
  VAR *mod = static_cast<VAR *>(Mod);
  int price_slot = 0, delta_slot = 0;
  if (!bs1d_hedge_result_slots(met, &price_slot, &delta_slot))
    return OPTION_IRRELEVANT_TO_THIS_METHOD;
  const VAR *par = t->Par;
  const int gen = kGenerator(par);
  const long N = kPathNumber(par);
  const long H = kHedgeNumber(par);
  const int exercise_type = kExerciseType(par);
  const bool bridge = kBrownianBridge(par) == 1;
  const double spot_target = kSpotTarget(par);
  const double time_target = kTimeTarget(par);
  if (H < 1 || N < 1) {
    Fprintf(0, "%s: \"%s\" is %ld and \"%s\" is %ld; each takes 1 or more\n", t->Name,
            par[HEDGE_PATH_NUMBER].Vname, N, par[HEDGE_HEDGE_NUMBER].Vname, H);
    return COMPUTATION_FAILED;
  }
  if (H >= INT_MAX) return MEMORY_ALLOCATION_FAILURE;
  const int n = static_cast<int>(H + 1);
  // Path arrays (3), representative series (9) and result series (12).
  if (const int c = quorvel_check_budget(quorvel_bytes(24LL * n, sizeof(double))); c != 0) return c;

  NumFunc_2 *payoff = kPadPayoff(opt);
  NumFunc_2 *pathdep = kPadPathDep(opt);
  double *running = &kPadPathDepValue(pathdep->Par);
  // Every path starts from the running value the option holds now, which
  // the run gives back to the user's record at its end.
  PadRestore restore(mod, running);
  const double v0 = *running;

  const Bs1dModelInputs m = bs1d_model_inputs(mod);
  const double t0 = m.t0, S0 = m.S, sigma = m.sigma, r = m.r, q = m.q;
  const double T = opt[PAD_MATURITY].Vvalue.V_DOUBLE;  // raw: no family slot (its type varies)
  const double mu = kBs1dTrend(mod);
  const double dt = (T - t0) / H;
  const double s = sigma * std::sqrt(dt);

  if (const int c = kova_rand_init(gen, static_cast<int>(H), N); c != 0) return c;
  const long e = bs1d_hedge_exercise_index(kPadExercise(opt) == 1, exercise_type, H, gen);
  const double TT = time_target - t0;
  const PadHedgeRun h{
      .Opt = Opt,
      .mod = mod,
      .met = met,
      .payoff = payoff,
      .pathdep = pathdep,
      .running = running,
      .price_slot = price_slot,
      .delta_slot = delta_slot,
      .gen = gen,
      .H = H,
      .e = e,
      .bridge = bridge,
      .v0 = v0,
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
      .b = bridge ? (std::log(spot_target / S0) - (mu - sigma * sigma / 2) * TT) / sigma : 0.0,
      .bridge_steps = TT / dt + 1e-9};

  return quorvel_guard([&]() -> int {
    PadPath p{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)};
    Bs1dHedgeGroup group;
    group.resize(n);
    for (long path = 0; path < N; path++) {
      double result = 0;
      if (const int c = pad_hedge_path(h, p, &result); c != 0) return c;
      group.add(result, p.spot.data(), p.pl.data(), p.value.data(), static_cast<size_t>(n));
    }
    return write_pad_results(h, group, n, spot_target, time_target, t);
  });
}

int CHK_TEST_BS1D_PAD_MET_test(Option *o, Model *m, PricingMethod *met) {
  return bs1d_hedge_chk_method(o, m, met);
}

int BS1D_PAD_TestInit(DynamicTest *t, Option *o) {
  static bool first = false;
  bs1d_hedge_init(t, &first, pad_params(), HEDGE_EXERCISE_TYPE, kPadExercise(o->OptionParams));
  return 0;
}

VAR vect(const char *name) { return quorvel_storage_var(name, QUORVEL_VECTORTYPE); }

}  // namespace

DynamicTest BS1D_PAD_test = bs1d_dynamic_test(
    "bs1d_pad_test", pad_params(),
    {quorvel_result("Mean_P&l"), quorvel_result("Var_P&l"), quorvel_result("Min_P&l"),
     quorvel_result("Max_P&l"), quorvel_result("exerciseTime"), vect("Time"), vect("Stockmin"),
     vect("Stockmax"), vect("Stockmean"), vect("PLmin"), vect("PLmax"), vect("PLmean"),
     vect("PADmin"), vect("PADmax"), vect("PADmean"), vect("SpotTarget"), vect("exerciseTime")},
    CALC_BS1D_PAD_DynamicHedgingSimulator, CHK_TEST_BS1D_PAD_MET_test, bs1d_hedge_check,
    BS1D_PAD_TestInit);
