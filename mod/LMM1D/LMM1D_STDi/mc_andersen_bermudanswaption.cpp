// Bermudan payer and receiver swaptions by Andersen's exercise thresholds:
// a path exercises at the first date where its payoff, in money of the date,
// exceeds the threshold of the date. The thresholds are piecewise linear
// between a few kink dates; each kink's threshold is chosen, from the last
// kink back, to maximise the estimate on one set of paths, and the rule is
// then applied to a fresh set.
#include <algorithm>
#include <climits>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/stochastic_vol/cir_integrated_variance.h"
#include "common/math/utilities/sample_error.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_func.h"
#include "mod/LMM1D/LMM1D_STDi/lmm1d_stdi.h"

namespace {

enum Param { FIT_PATHS = 0, PATHS, STEPS, GENERATOR, MEASURE, KINKS, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N Simulations Parms", QUORVEL_COUNTTYPE, 10000),
                  quorvel_long_var("N Simulations", QUORVEL_COUNTTYPE, 50000),
                  quorvel_int_var("N Steps per Period", QUORVEL_INTEGERTYPE, 1),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                  quorvel_enum_var("Martingale Measure", &QuorvelEnumAfd, 0),
                  quorvel_int_var("N Kink-Points", QUORVEL_INTEGERTYPE, 3)});
static_assert(kParams.n == NPAR);
constexpr auto kFitPaths = quorvel_param<long>(kParams, FIT_PATHS, "N Simulations Parms");
constexpr auto kPaths = quorvel_param<long>(kParams, PATHS, "N Simulations");
constexpr auto kSteps = quorvel_param<int>(kParams, STEPS, "N Steps per Period");
constexpr auto kGenerator = quorvel_param<int>(kParams, GENERATOR, "RandomGenerator");
constexpr auto kMeasure = quorvel_param<int>(kParams, MEASURE, "Martingale Measure");
constexpr auto kKinks = quorvel_param<int>(kParams, KINKS, "N Kink-Points");

}  // namespace

// The kink dates of E exercise dates and K' kinks: 0, then E - 1 - (K' - i) q
// for i = 1 .. K' - 1 with q = (E - 1) / K' (integer division), then E - 1.
void andersen_kinks(AndersenTable *t) {
  const int K = t->kinks, E = t->E;
  t->D.assign(K + 1, 0);
  const int q = (E - 1) / K;
  for (int i = 1; i < K; i++) t->D[i] = E - 1 - (K - i) * q;
  t->D[K] = E - 1;
}

// The price estimate of the rule: the thresholds between kink dates filled by
// linear interpolation, then the mean over the paths of the payoff taken at
// the first date from the first considered one where Z Nu exceeds the
// threshold (or either is not a number), or at the last date.
double AmOption_Price_Andersen(AndersenTable *t, double *error) {
  for (int i = 0; i < t->kinks; i++) {
    const int a = t->D[i], b = t->D[i + 1];
    // Coinciding kink dates (a single exercise date) leave nothing between.
    if (b <= a) continue;
    for (int j = 0; j <= b - a; j++) t->H[a + j] = ((b - a - j) * t->H[a] + j * t->H[b]) / (b - a);
  }
  double sum = 0.0, sum2 = 0.0;
  for (long p = 0; p < t->P; p++) {
    for (int e = t->first; e < t->E; e++) {
      const double z = t->z(e, p);
      if (e == t->E - 1 || !(t->H[e] >= t->nu(e, p) * z)) {
        sum += z;
        sum2 += z * z;
        break;
      }
    }
  }
  if (error != nullptr) *error = sample_mean_error(sum, sum2, static_cast<double>(t->P));
  return sum / static_cast<double>(t->P);
}

namespace {

// The negated estimate with x as the threshold of the kink date searched.
double func_to_minimize(double x, void *params) {
  AndersenTable *t = static_cast<AndersenTable *>(params);
  t->H[t->kink] = x;
  return -AmOption_Price_Andersen(t);
}

// The search runs on y = x + U: the golden-section tolerance is relative to
// the abscissae, and an optimum at threshold 0 (exercise whenever the payoff
// is positive, or a date whose threshold does not matter) would otherwise
// never be reached within it. Shifted, the bracket stops at a width of about
// 1e-10 U, far below the spacing of the payoffs of the table.
double func_shifted(double y, void *params) {
  const AndersenTable *t = static_cast<const AndersenTable *>(params);
  return func_to_minimize(y - t->U, params);
}

// Fills the table from P fresh paths: periods 0 to N - 1 simulated, the
// exercise dates T_m .. T_(N-1).
int build_table(AndersenTable *t, Lmm1dWork &w, const Lmm1dInputs &in, int m, int N,
                const Lmm1dPaths &sim) {
  const int gen = sim.gen, steps = sim.steps, spot = sim.spot;
  const long P = sim.P;
  const int E = N - m, periods = N - 1;
  if (int err = lmm1d_simulate(w, periods, gen, P, steps, 1, spot)) return err;
  t->P = P;
  t->E = E;
  t->first = 0;
  t->U = 0.0;
  const size_t cells = static_cast<size_t>(E) * static_cast<size_t>(P);
  t->Z.assign(cells, 0.0);
  t->Nu.assign(cells, 0.0);
  for (int e = 0; e < E; e++) {
    w.set_swaption(m + e, N);
    for (long p = 0; p < P; p++) {
      w.load(lmm1d_row(static_cast<int>(p), periods, m + e));
      const double z = in.N * w.payoff(in, spot), nu = Numeraire(m + e, w.state, spot);
      t->Z[static_cast<size_t>(e) * P + p] = z;
      t->Nu[static_cast<size_t>(e) * P + p] = nu;
      t->U = std::max(t->U, z * nu);
    }
  }
  return 0;
}

}  // namespace

int CALC_LMM1D_STDi_MC_Andersen_BermudanSwaption(void *Opt, void *Mod, PricingMethod *met) {
  const Lmm1dInputs in = lmm1d_inputs(Opt, Mod);
  const long P_fit = kFitPaths(met->Par);
  const long P = kPaths(met->Par);
  const int steps = kSteps(met->Par);
  const int gen = kGenerator(met->Par);
  const int spot = kMeasure(met->Par);
  const int kink_points = kKinks(met->Par);
  double *price = &kLmm1dPrice(met->Res);
  double *error = &kLmm1dErrorPrice(met->Res);
  *error = 0.0;
  // A count above the exercise dates less one is reduced to that; below one
  // there is no threshold to fit.
  if (int err = quorvel_count_range_check(
          "MC_Andersen_BermudanSwaption", "N Kink-Points", kink_points, 1, INT_MAX,
          "(counts above the number of exercise dates less one are reduced to it)"))
    return err;
  return quorvel_guard([&]() -> int {
    int n, m;
    if (int err = lmm1d_grid(in, LMM1D_NEAREST, &n, &m)) return err;
    const int N = n;
    Lmm1dWork w;
    if (int err = w.build(in, n, m, N)) return err;
    if (int status = lmm1d_rand_init(gen, in.nfactors, std::max(P_fit, P))) return status;
    const double num0 = Numeraire(0, w.L, spot);
    const int E = N - m;
    AndersenTable t;
    t.kinks = std::max(1, std::min(E - 1, kink_points));
    quorvel_reserve(quorvel_bytes(2LL * E * std::max(P_fit, P), sizeof(double)));
    if (int err = build_table(&t, w, in, m, N, {gen, P_fit, steps, spot})) return err;
    t.H.assign(E, 0.0);
    andersen_kinks(&t);

    KovaFunc F{func_shifted, &t};
    double r = 0.0;
    for (int k = t.kinks; k >= 1; k--) {
      t.first = t.D[k - 1];
      t.kink = t.D[k - 1];
      const double a = k == t.kinks ? 0.0 : r / 2.0;
      const double b = k == t.kinks ? t.U / 2.0 : (t.U + r / 2.0) / 2.0;
      double y = 0.0;
      golden(&F, &y, a + t.U, b + t.U, 2.0 * t.U, 1e-10);
      r = y - t.U;
      t.H[t.kink] = r;
    }

    if (int err = build_table(&t, w, in, m, N, {gen, P, steps, spot})) return err;
    double mean_error = 0.0;
    *price = num0 * AmOption_Price_Andersen(&t, &mean_error);
    *error = num0 * mean_error;
    return quorvel_finite({*price, *error});
  });
}

PricingMethod LMM1D_STDi_MC_Andersen_BermudanSwaption =
    quorvel_method("MC_Andersen_BermudanSwaption", kParams,
                   CALC_LMM1D_STDi_MC_Andersen_BermudanSwaption, lmm1d_price_error_results,
                   quorvel_chk_accepts<lmm1d_chk_bermudan>, CHK_ok, quorvel_method_init<kParams>);
