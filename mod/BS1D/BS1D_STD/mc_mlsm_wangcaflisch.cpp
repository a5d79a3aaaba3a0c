// Least-squares Monte Carlo for American options with dispersed initial
// states. The paths start at the quantiles of a narrow lognormal law around
// the spot instead of at the spot itself; after the usual backward
// regression over the exercise dates, one more regression of the discounted
// path values on the starting points gives a function of the initial spot
// whose value at the spot is the price and whose slope there is the delta.
// The price's standard error is that of a mean of the residuals of this
// last regression (their spread over sqrt(paths)): the fitted value at the
// spot, the centre of the starting law, carries about the noise of a mean.
//
// Every value is discounted to time 0 and divided by the spot, so all
// regressions (one variable, the spot over the initial spot) compare like
// with like, and the final expansion g gives the price as s0 g(S/s0).
#include <algorithm>
#include <climits>
#include <cmath>

#include "common/error_msg.h"
#include "common/math/mc_regression/regression_size.h"
#include "common/math/utilities/sample_error.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_basis.h"
#include "kova/kova_matrix.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "kova/kova_vector.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d_paths.h"

namespace {

// Parameter positions.
enum Param {
  N_SIMULATIONS = 0,
  N_EXERCISE_DATES,
  N_STEPS_PER_PERIOD,
  RANDOM_GENERATOR,
  BASIS,
  DIMENSION_APPROXIMATION,
  NPAR
};
// 100 exercise dates by default: on 20 the Bermudan right and the
// regression policy left the American put 1.3% low and the call spread,
// whose cap is crossed between dates and exercised late, 7%; on 50 the
// spread is 4.2% low, on 100 2.9% (the loss falls like 1/sqrt(dates)). The
// cost grows with paths times dates: 120000 paths keep the price within
// about 2.5 seconds, the put's prices over four generators within 0.5% of
// each other; fewer paths on more dates leave the put's policy low beyond
// its noise (1.6% low on 250 dates with 60000 paths).
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N Simulations", QUORVEL_COUNTTYPE, 120000),
                  quorvel_int_var("N Exercise Dates", QUORVEL_INTEGERTYPE, 100),
                  quorvel_int_var("N Steps per Period", QUORVEL_INTEGERTYPE, 1),
                  // The paths draw many normals per point from one stream,
                  // which a quasi-random generator cannot supply: only
                  // pseudo-random ones are offered.
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_enum_var("Basis", &QuorvelEnumBasis, 0),
                  quorvel_int_var("Dimension Approximation", QUORVEL_INTEGERTYPE, 10)});
static_assert(kParams.n == NPAR);
constexpr auto kNSimulations = quorvel_param<long>(kParams, N_SIMULATIONS, "N Simulations");
constexpr auto kNExerciseDates = quorvel_param<int>(kParams, N_EXERCISE_DATES, "N Exercise Dates");
constexpr auto kNStepsPerPeriod =
    quorvel_param<int>(kParams, N_STEPS_PER_PERIOD, "N Steps per Period");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kBasis = quorvel_param<int>(kParams, BASIS, "Basis");
constexpr auto kDimensionApproximation =
    quorvel_param<int>(kParams, DIMENSION_APPROXIMATION, "Dimension Approximation");

// Working storage of one pricing, released on every exit.
struct Workspace {
  KovaBasis *basis = nullptr;
  KovaMat *paths = nullptr;  // L rows (dates) by P columns (paths)
  KovaVect *W = nullptr;     // discounted path values over the spot
  KovaVect *E = nullptr;     // discounted exercise values over the spot, one date
  KovaMat *xr = nullptr;     // regression points, one column
  KovaVect *yr = nullptr;    // regression values
  KovaVect *coef = nullptr;  // expansion coefficients
  KovaVect *pt = nullptr;    // one evaluation point
  ~Workspace() {
    kova_basis_free(&basis);
    kova_mat_free(&paths);
    kova_vect_free(&W);
    kova_vect_free(&E);
    kova_mat_free(&xr);
    kova_vect_free(&yr);
    kova_vect_free(&coef);
    kova_vect_free(&pt);
  }
};

// A regression that cannot be fitted: a line, and COMPUTATION_FAILED.
int failed_fit(const char *name) {
  Fprintf(0,
          "%s: the regression of the continuation values failed (values that are not "
          "numbers, or fewer paths in the money than basis functions); more simulations or a "
          "smaller Dimension Approximation\n",
          name);
  return COMPUTATION_FAILED;
}

constexpr const char *kName = "MC_MLSM_WangCaflisch";

// Refused: no path, no basis function, a step count that gives the
// generator no dimension, sizes beyond what the matrices can index, and a
// basis family the menu does not offer. 0 or an error index after a message.
int check_sizes(long P_long, int L, int steps, int basis_key, int D) {
  const char *name = kName;
  if (P_long < 1)
    return quorvel_refuse_param(name, "N Simulations", P_long, "it must be at least 1");
  if (D < 1)
    return quorvel_refuse_param(name, "Dimension Approximation", D, "it must be at least 1");
  if (int err = quorvel_count_range_check(name, "Dimension Approximation", D, 1,
                                          QUORVEL_MOST_REGRESSION_FUNCTIONS,
                                          QUORVEL_REGRESSION_FUNCTIONS_WHY))
    return err;
  if (steps < 1)
    return quorvel_refuse_param(name, "N Steps per Period", steps, "it must be at least 1");
  // The paths of all the dates, and their steps, are indexed by an int.
  if (static_cast<long long>(L) * steps > INT_MAX || static_cast<long long>(L) * P_long > INT_MAX) {
    Fprintf(0,
            "%s: \"N Exercise Dates\" %d times \"N Simulations\" %ld or \"N Steps per "
            "Period\" %d is more than %d\n",
            name, L, P_long, steps, INT_MAX);
    return COMPUTATION_FAILED;
  }
  if (basis_key < 0 || basis_key > 2)
    return quorvel_refuse_param(name, "Basis", basis_key, "it must be 0, 1 or 2");
  return 0;
}

// The workspace of P paths over L dates and a basis of D functions. 0 or
// MEMORY_ALLOCATION_FAILURE.
int allocate(Workspace &ws, int basis_key, int D, int L, int P) {
  ws.basis = kova_basis_create(basis_key, D, 1);
  ws.paths = kova_mat_create(L, P);
  ws.W = kova_vect_create(P);
  ws.E = kova_vect_create(P);
  ws.xr = kova_mat_create(P, 1);
  ws.yr = kova_vect_create(P);
  ws.coef = kova_vect_create(D);
  ws.pt = kova_vect_create(1);
  if (ws.basis == nullptr || ws.paths == nullptr || ws.W == nullptr || ws.E == nullptr ||
      ws.xr == nullptr || ws.yr == nullptr || ws.coef == nullptr || ws.pt == nullptr)
    return MEMORY_ALLOCATION_FAILURE;
  return 0;
}

// Starting points: the (i+1)/(P+1) quantiles of the lognormal law of mean
// s0 and log-variance 0.05 sigma^2 T; then one step per period of dt.
void simulate_paths(const Bs1dInputs &in, int L, int P, double dt, int gen, double *X) {
  const double s0 = in.S, T = in.T, r = in.r, q = in.q, sigma = in.sigma;
  auto at = [P](int l, int i) { return static_cast<long>(l) * P + i; };
  const double v0 = 0.05 * sigma * sigma * T;
  const double sd0 = std::sqrt(v0);
  const double vol = sigma * std::sqrt(dt);
  const double drift = (r - q - 0.5 * sigma * sigma) * dt;
  double z[64];  // each path's normals, in blocks of up to 64 dates
  for (int i = 0; i < P; i++) {
    const double u = static_cast<double>(i + 1) / (static_cast<double>(P) + 1.0);
    X[at(0, i)] = s0 * std::exp(sd0 * kova_inv_cdfnor(u) - 0.5 * v0);
    for (int l0 = 1; l0 < L; l0 += 64) {
      const int nz = L - l0 < 64 ? L - l0 : 64;
      kova_rand_normal_fill(z, nz, gen);
      for (int l = l0; l < l0 + nz; l++)
        X[at(l, i)] = X[at(l - 1, i)] * std::exp(vol * z[l - l0] + drift);
    }
  }
}

// Backward induction down to date 0 included: regress the values of the
// in-the-money paths on their spots, exercise where the discounted payoff
// beats the regressed continuation. 0 or an error index.
int backward_induction(const Bs1dInputs &in, Workspace &ws, int L, int P, double dt) {
  const double s0 = in.S, T = in.T, r = in.r;
  const double disc_step = std::exp(-r * dt);
  const double disc_T = std::exp(-r * T);
  const double *X = ws.paths->array;
  double *W = ws.W->array, *E = ws.E->array;
  auto at = [P](int l, int i) { return static_cast<long>(l) * P + i; };
  for (int i = 0; i < P; i++) W[i] = in.f(X[at(L - 1, i)]) * disc_T / s0;
  double D_l = disc_T;
  for (int l = L - 2; l >= 0; l--) {
    D_l /= disc_step;
    int n = 0;
    for (int i = 0; i < P; i++) {
      E[i] = in.f(X[at(l, i)]) * D_l / s0;
      if (E[i] > 0.0) n++;
    }
    if (n == 0) continue;  // nothing can be exercised at this date
    if (kova_mat_resize(ws.xr, n, 1) != 0 || kova_vect_resize(ws.yr, n) != 0)
      return MEMORY_ALLOCATION_FAILURE;
    for (int i = 0, k = 0; i < P; i++) {
      if (E[i] > 0.0) {
        ws.xr->array[k] = X[at(l, i)] / s0;
        ws.yr->array[k] = W[i];
        k++;
      }
    }
    // A failed fit (non-finite data or a failed solve) would give NaN
    // continuation values: report it instead of a meaningless price.
    if (kova_basis_fit_ls(ws.basis, ws.coef, ws.xr, ws.yr) != 0) return failed_fit(kName);
    for (int i = 0; i < P; i++) {
      const double e = E[i];
      if (e > 0.0) {
        ws.pt->array[0] = X[at(l, i)] / s0;
        if (e > kova_basis_eval(ws.basis, ws.coef, ws.pt->array)) W[i] = e;
      }
    }
  }
  return 0;
}

// Final regression of every path value on its starting point: the price
// (at least the immediate payoff), the delta and the standard error of the
// fit's residuals. 0 or an error index after a message.
int final_regression(const Bs1dInputs &in, Workspace &ws, int P, PricingMethod *met) {
  const double s0 = in.S;
  const double *X = ws.paths->array, *W = ws.W->array;
  if (kova_mat_resize(ws.xr, P, 1) != 0 || kova_vect_resize(ws.yr, P) != 0)
    return MEMORY_ALLOCATION_FAILURE;
  for (int i = 0; i < P; i++) {
    ws.xr->array[i] = X[i] / s0;
    ws.yr->array[i] = W[i];
  }
  if (kova_basis_fit_ls(ws.basis, ws.coef, ws.xr, ws.yr) != 0) return failed_fit(kName);
  ws.pt->array[0] = 1.0;
  // An American option is worth at least its immediate payoff; the smooth
  // fit can fall below it where the payoff has a kink or a jump at the spot.
  const double fitted = s0 * kova_basis_eval(ws.basis, ws.coef, ws.pt->array);
  const double price = std::fmax(fitted, in.f(s0));
  const double delta = kova_basis_eval_D(ws.basis, ws.coef, ws.pt->array, 0);
  SampleMoments residuals;
  for (int i = 0; i < P; i++) {
    const double x = ws.xr->array[i];
    residuals.add(W[i] - kova_basis_eval(ws.basis, ws.coef, &x));
  }
  const double error = fitted >= in.f(s0) ? s0 * residuals.error() : 0.0;
  if (!std::isfinite(price) || !std::isfinite(delta) || !std::isfinite(error)) {
    Fprintf(0, "%s: the paths overflow from this spot; no price\n", kName);
    return COMPUTATION_FAILED;
  }
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  kBs1dAmerMcErrorPrice(met->Res) = error;
  return 0;
}

}  // namespace

int CALC_BS1D_STD_MC_MLSM_WANGCAFLISCH(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const long P_long = kNSimulations(met->Par);
  int L = kNExerciseDates(met->Par);
  const int steps = kNStepsPerPeriod(met->Par);
  const int gen = kRandomGenerator(met->Par);
  const int basis_key = kBasis(met->Par);
  const int D = kDimensionApproximation(met->Par);

  // Fewer than two dates means one period: date 0 and the maturity.
  if (L < 2) {
    L = 2;
    kNExerciseDates(met->Par) = L;
  }
  if (const int err = check_sizes(P_long, L, steps, basis_key, D)) return err;
  const int P = static_cast<int>(P_long);

  const int init = kova_rand_init(gen, L * steps, P);
  if (init != 0) return init;
  // Each path takes L - 1 successive normals from the one stream.
  if (kova_rand_or_quasi(gen) != 0) return quorvel_refuse_quasi_random(kName);
  // The paths (L dates by P), five vectors over the paths, and the normal
  // equations of a regression (D by D).
  if (const int e = quorvel_check_budget(quorvel_size_sum(
          quorvel_size_product({L + 5LL, P, static_cast<long long>(sizeof(double))}),
          quorvel_size_product({D + 2LL, D, static_cast<long long>(sizeof(double))}))))
    return e;

  Workspace ws;
  if (const int err = allocate(ws, basis_key, D, L, P)) return err;
  const double dt = in.T / (L - 1);
  simulate_paths(in, L, P, dt, gen, ws.paths->array);
  if (const int err = backward_induction(in, ws, L, P, dt)) return err;
  return final_regression(in, ws, P, met);
}

PricingMethod BS1D_STD_MC_MLSM_WANGCAFLISCH = quorvel_method(
    "MC_MLSM_WangCaflisch", kParams, CALC_BS1D_STD_MC_MLSM_WANGCAFLISCH, bs1d_amer_mc_results,
    quorvel_chk_accepts<bs1d_std_american_only>, CHK_ok, quorvel_method_init<kParams>);
