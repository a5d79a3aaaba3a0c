// American options on Alfonsi paths by one step of policy improvement. An
// initial exercise policy (exercise once the payoff reaches every European
// price over the remaining horizons, or a Longstaff-Schwartz rule) is priced
// on the paths; the improved policy exercises where the payoff is at least
// the regressed value of following the initial policy from any date of a
// window of coming dates. The standard error is that of the improved
// policy's price (the first result): the spread of its discounted cash
// flows over sqrt(paths), 0 where immediate exercise wins.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/math/utilities/sample_error.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_STD/hes1d_amermc.h"
#include "opt/STD/STD.h"

namespace {

QuorvelEnumMember InitStrategy_members[] = {
    {"Andersen-like strategy", 1, 0, {}},
    {"Longstaff-Schwartz strategy", 2, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnum InitStrategy = {sizeof(QuorvelEnumMember), InitStrategy_members, "InitStrategy"};

enum Strategy { ANDERSEN_LIKE = 1, LONGSTAFF_SCHWARTZ = 2 };

enum Param {
  INITIAL_STRATEGY = 0,
  N_SIMULATIONS,
  N_EXERCISE_DATES,
  N_STEPS_PER_PERIOD,
  RANDOM_GENERATOR,
  CIR_ORDER,
  BASIS,
  DIMENSION_APPROXIMATION,
  WINDOW_PARAMETER,
  NPAR
};
// 20 exercise dates by default: the Bermudan right approximates the
// American one, and on 10 dates (one simulation step a period) the put
// came out 14% below its American value at the model's defaults, the call
// spread 7%; on 20 they are 8% and 5% low, in about two seconds (the
// Andersen-like policy evaluates a European price for every remaining
// horizon, so the cost grows with the square of the dates). The rest is the
// policies' own low bias: both prices are values of exercise rules.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("Initial Strategy", &InitStrategy, ANDERSEN_LIKE),
                  quorvel_long_var("N Simulations", QUORVEL_COUNTTYPE, 50000),
                  quorvel_int_var("N Exercise Dates", QUORVEL_INTEGERTYPE, 20),
                  quorvel_int_var("N Steps per Period", QUORVEL_INTEGERTYPE, 1),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_enum_var("Cir Order", &QuorvelEnumCirOrder, 2),
                  quorvel_enum_var("Basis", &QuorvelEnumBasis, 0),
                  quorvel_int_var("Dimension Approximation", QUORVEL_INTEGERTYPE, 10),
                  quorvel_int_var("Window Parameter", QUORVEL_INTEGERTYPE, 5)});
static_assert(kParams.n == NPAR);
constexpr auto kInitialStrategy = quorvel_param<int>(kParams, INITIAL_STRATEGY, "Initial Strategy");
constexpr auto kWindowParameter = quorvel_param<int>(kParams, WINDOW_PARAMETER, "Window Parameter");
constexpr Hes1dAmPositions kPositions = {
    N_SIMULATIONS, N_EXERCISE_DATES,        N_STEPS_PER_PERIOD, RANDOM_GENERATOR,
    BASIS,         DIMENSION_APPROXIMATION, CIR_ORDER};

enum Result { RES_PRICE_2ND = 0, RES_PRICE_1ST = 1, RES_ERROR_2ND = 2 };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price by 2nd Strategy"), quorvel_result("Price by 1st  Strategy"),
                  quorvel_result("Error Price")});
constexpr auto kResultPrice2nd =
    quorvel_param<double>(kResults, RES_PRICE_2ND, "Price by 2nd Strategy");
constexpr auto kResultPrice1st =
    quorvel_param<double>(kResults, RES_PRICE_1ST, "Price by 1st  Strategy");
constexpr auto kResultError2nd = quorvel_param<double>(kResults, RES_ERROR_2ND, "Error Price");

// The model values the initial policy reads.
struct PointModel {
  double dt, S0, VS, r, q, kappa, theta, sigma, rho;  // VS: the variance scale
};

// Longstaff-Schwartz continuation: the fitted function at (S/S0, V/VS),
// floored at 0.
double LimInitialStrategy_LoSc(const KovaBasis *basis, const KovaVect *coef, double S, double V,
                               const PointModel &m) {
  const double x[2] = {S / m.S0, V / m.VS};
  return std::fmax(0.0, kova_basis_eval(basis, coef, x));
}

// European price over the horizon t of the option's payoff at (S, V) by
// the Antonelli-Scarlatti expansion, which prices the call and the put of a
// strike: the call spread is the difference of the calls at its two
// strikes, and the digital (the rebate when the spot ends at or above the
// strike) the rebate times the fall of the call's price across the strike
// per unit of strike. (Handed the call spread itself, the expansion would
// price the put at its lower strike, and the policy would exercise the
// spread as soon as the spot passed that strike.)
double european_price(NumFunc_1 *payoff, double S, double t, double V, const PointModel &m) {
  double P = 0.0, delta = 0.0;
  const bool spread = payoff->Compute == CallSpread, digit = payoff->Compute == Digit;
  if (!spread && !digit) {
    ApAntonelliScarlattiHeston({S, m.r, m.q, V, m.kappa, m.theta, m.sigma, m.rho, t, payoff, 0}, &P,
                               &delta);
    return P;
  }
  NumFunc_1 call = *payoff;
  call.Compute = Call;
  auto call_at = [&](double K) {
    kStdPayoffStrike(call.Par) = K;
    double c = 0.0, d = 0.0;
    ApAntonelliScarlattiHeston({S, m.r, m.q, V, m.kappa, m.theta, m.sigma, m.rho, t, &call, 0}, &c,
                               &d);
    return c;
  };
  const double K = kStdPayoffStrike(payoff->Par);
  const double second = kStdPayoffStrike2(payoff->Par);
  if (spread) return call_at(K) - call_at(second);
  const double h = 1e-4 * K;
  return second * (call_at(K - h) - call_at(K + h)) / (2.0 * h);
}

// Andersen-like continuation at date k of N: the largest of the discounted
// payoff and the discounted European prices for the horizons i dt, i = 1 ..
// N - 1 - k; 0 at the last date.
double LimInitialStrategy_EuOpt(NumFunc_1 *payoff, int k, int N, double S, double D, double V,
                                const PointModel &m) {
  if (k == N - 1) return 0.0;
  double best = hes1d_am_payoff(payoff, S) * D;
  for (int i = 1; i <= N - 1 - k; i++)
    best = std::fmax(best, D * european_price(payoff, S, i * m.dt, V, m));
  return best;
}

// A point of a path: spot S, discount factor D and variance V.
struct PathPoint {
  double S, D, V;
};

// The initial policy's continuation value at date k for the strategy key.
double LimInitialStrategy(NumFunc_1 *payoff, int k, int N, const KovaBasis *basis,
                          const KovaVect *coef, int strategy, const PathPoint &at,
                          const PointModel &m) {
  const double S = at.S, D = at.D, V = at.V;
  switch (strategy) {
    case ANDERSEN_LIKE:
      return LimInitialStrategy_EuOpt(payoff, k, N, S, D, V, m);
    case LONGSTAFF_SCHWARTZ:
      return LimInitialStrategy_LoSc(basis, coef, S, V, m);
    default:
      return 0.0;
  }
}

struct Prices {
  double second = 0.0, first = 0.0, error = 0.0;
};

// The paths and the regression storage of one policy iteration over N
// dates and M paths: the prices S and variances V of every path, the design
// X, the targets Y and Z, the basis of D functions, the discount factors U
// and the first policy's exercise dates.
struct Iteration {
  const Hes1dInputs &in;
  NumFunc_1 *p;
  int N, Mi, D, strategy;
  PointModel pm;
  Hes1dMatPtr S, V, X;
  Hes1dVectPtr Y, Z, coef, lsrow;
  Hes1dBasisPtr basis;
  std::vector<double> U, ls;
  std::vector<int> next;

  double Sat(int k, int j) const { return kova_mat_get(S.get(), k, j); }
  double Vat(int k, int j) const { return kova_mat_get(V.get(), k, j); }
  int fit(const KovaVect *targets) {
    if (kova_basis_fit_ls(basis.get(), coef.get(), X.get(), targets) == 0) return 0;
    Fprintf(0, "The regression of the continuation values failed\n");
    return static_cast<int>(COMPUTATION_FAILED);
  }
  void design(int k) {
    for (int j = 0; j < Mi; j++) {
      kova_mat_set(X.get(), j, 0, Sat(k, j) / pm.S0);
      kova_mat_set(X.get(), j, 1, Vat(k, j) / pm.VS);
    }
  }
  KovaVect *ls_row(int k) {
    std::copy(ls.begin() + static_cast<long>(k) * D, ls.begin() + static_cast<long>(k + 1) * D,
              lsrow->array);
    return lsrow.get();
  }
  int &nx(int k, int j) { return next[static_cast<size_t>(k) * Mi + j]; }
  // The discounted payoff of path j at the first policy's exercise date at
  // or after k.
  double policy_value(int k, int j) {
    const int t = nx(k, j);
    return hes1d_am_payoff(p, Sat(t, j)) * U[t];
  }

  int longstaff_schwartz_rows(long M);
  double first_policy();
  int second_policy(int window);
};

// The Longstaff-Schwartz coefficients of the initial policy, row k for
// date k (row 0: the mean cash flow as the constant term). 0 or
// COMPUTATION_FAILED after a message.
int Iteration::longstaff_schwartz_rows(long M) {
  double *C = Y->array;
  for (int j = 0; j < Mi; j++) C[j] = hes1d_am_payoff(p, Sat(N - 1, j)) * U[N - 1];
  for (int k = N - 2; k >= 1; k--) {
    design(k);
    if (const int e = fit(Y.get())) return e;
    std::copy(coef->array, coef->array + D, ls.begin() + static_cast<long>(k) * D);
    for (int j = 0; j < Mi; j++) {
      const double h = hes1d_am_payoff(p, Sat(k, j)) * U[k];
      if (h > 0.0 && h > kova_basis_eval(basis.get(), coef.get(), X->array + 2 * j)) C[j] = h;
    }
  }
  double sum = 0.0;
  for (int j = 0; j < Mi; j++) sum += C[j];
  ls[0] = sum / M;
  return 0;
}

// First policy: next[k][j] = the first exercise date at or after k. Returns
// the sum over the paths of the discounted payoff it pays.
double Iteration::first_policy() {
  for (int j = 0; j < Mi; j++) nx(N - 1, j) = N - 1;
  for (int k = N - 2; k >= 1; k--) {
    for (int j = 0; j < Mi; j++) {
      const double h = hes1d_am_payoff(p, Sat(k, j)) * U[k];
      const bool exercise =
          h > 0.0 && h >= LimInitialStrategy(p, k, N, basis.get(), ls_row(k), strategy,
                                             {Sat(k, j), U[k], Vat(k, j)}, pm);
      nx(k, j) = exercise ? k : nx(k + 1, j);
    }
  }
  const double h0 = hes1d_am_payoff(p, in.S);
  const bool exercise0 = h0 > 0.0 && h0 >= LimInitialStrategy(p, 0, N, basis.get(), ls_row(0),
                                                              strategy, {in.S, U[0], in.V0}, pm);
  for (int j = 0; j < Mi; j++) nx(0, j) = exercise0 ? 0 : (N > 1 ? nx(1, j) : 0);
  double sum1 = 0.0;
  for (int j = 0; j < Mi; j++) sum1 += policy_value(0, j);
  return sum1;
}

// Second policy over the window of the coming dates: the cash flows Y of
// exercising where the payoff reaches the largest regressed first-policy
// value over the window. 0 or COMPUTATION_FAILED after a message.
int Iteration::second_policy(int window) {
  double *Yv = Y->array;
  for (int j = 0; j < Mi; j++) Yv[j] = hes1d_am_payoff(p, Sat(N - 1, j)) * U[N - 1];
  std::vector<double> wcoef;
  for (int k = N - 2; k >= 1; k--) {
    const int e = static_cast<int>(std::min<long>(k + static_cast<long>(window) + 1, N));
    design(k);
    wcoef.assign(static_cast<size_t>(e - k) * D, 0.0);
    for (int w = k; w < e; w++) {
      for (int j = 0; j < Mi; j++) Z->array[j] = policy_value(w, j);
      if (const int st = fit(Z.get())) return st;
      std::copy(coef->array, coef->array + D, wcoef.begin() + static_cast<long>(w - k) * D);
    }
    for (int j = 0; j < Mi; j++) {
      const double h = hes1d_am_payoff(p, Sat(k, j)) * U[k];
      if (!(h > 0.0)) continue;
      double m = 0.0;
      for (int w = k; w < e; w++) {
        std::copy(wcoef.begin() + static_cast<long>(w - k) * D,
                  wcoef.begin() + static_cast<long>(w - k + 1) * D, coef->array);
        m = std::fmax(m, kova_basis_eval(basis.get(), coef.get(), X->array + 2 * j));
      }
      // The Andersen-like rule exercises wherever the payoff reaches the
      // European prices of the remaining horizons, lower bounds of the
      // continuation: the optimal region lies inside its region, so the
      // improved policy never stops outside it (a regression error there
      // would stop a call that is never worth exercising).
      const bool in_first_region = strategy != ANDERSEN_LIKE || nx(k, j) == k;
      if (h >= m && in_first_region) Yv[j] = h;
    }
  }
  return 0;
}

int price(const Hes1dInputs &in, const Hes1dAmSettings &s, int strategy, int window, Prices *out) {
  const int N = s.dates;
  const long M = s.paths;
  const int Mi = static_cast<int>(M);
  const int D = s.dims;
  const int init = kova_rand_init(s.generator, N * s.steps, M);
  if (init != 0) return init;
  // Two path matrices and the exercise-date matrix, the design matrix, the
  // cash flows and one value row.
  if (const int e = quorvel_check_budget(quorvel_size_product({3LL * N + 5LL, M, 8LL}))) return e;

  Iteration it{in,
               in.payoff,
               N,
               Mi,
               D,
               strategy,
               PointModel{in.T / (N - 1), in.S, hes1d_am_variance_scale(in), in.r, in.q, in.kappa,
                          in.theta, in.sigma, in.rho},
               Hes1dMatPtr(kova_mat_new()),
               Hes1dMatPtr(kova_mat_new()),
               Hes1dMatPtr(kova_mat_create(Mi, 2)),
               Hes1dVectPtr(kova_vect_create(Mi)),
               Hes1dVectPtr(kova_vect_create(Mi)),
               Hes1dVectPtr(kova_vect_create(D)),
               Hes1dVectPtr(nullptr),
               Hes1dBasisPtr(kova_basis_create(s.basis, D, 2)),
               {},
               {},
               {}};
  if (!it.S || !it.V || !it.X || !it.Y || !it.Z || !it.coef || !it.basis)
    return MEMORY_ALLOCATION_FAILURE;
  if (const int st = hes1d_am_simulate(it.S.get(), it.V.get(), in, in.S, in.V0, in.T, M, N, s))
    return st;
  it.U.assign(N, 0.0);
  const double disc_step = std::exp(-in.r * it.pm.dt);
  it.U[0] = 1.0;
  for (int k = 1; k < N; k++) it.U[k] = it.U[k - 1] * disc_step;
  it.ls.assign(static_cast<size_t>(N) * D, 0.0);
  it.lsrow.reset(kova_vect_create(D));
  if (!it.lsrow) return MEMORY_ALLOCATION_FAILURE;
  if (strategy == LONGSTAFF_SCHWARTZ)
    if (const int e = it.longstaff_schwartz_rows(M)) return e;
  it.next.assign(static_cast<size_t>(N) * Mi, 0);
  const double sum1 = it.first_policy();
  if (const int e = it.second_policy(window)) return e;

  const double h0 = hes1d_am_payoff(in.payoff, in.S);
  const double *Yv = it.Y->array;
  double sum2 = 0.0, squares2 = 0.0;
  for (int j = 0; j < Mi; j++) {
    sum2 += Yv[j];
    squares2 += Yv[j] * Yv[j];
  }
  const double mean2 = sum2 / M;
  const double second = h0 > mean2 ? h0 : mean2;
  const double error = h0 > mean2 ? 0.0 : sample_mean_error(sum2, squares2, static_cast<double>(M));
  const double first = sum1 / M;
  if (const int e = quorvel_finite({first, second, error})) return e;
  out->first = first;
  out->second = second;
  out->error = error;
  return 0;
}

}  // namespace

int CALC_HES1D_STD_MC_AM_Alfonsi_Iterative(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  const Hes1dAmSettings s = hes1d_am_read_settings(met, kPositions);
  const int strategy = kInitialStrategy(met->Par);
  const int window = kWindowParameter(met->Par);
  if (const int err = hes1d_am_check(in, s, true)) return err;
  // The European approximation of the Andersen-like rule divides by the
  // mean reversion.
  if (strategy == ANDERSEN_LIKE && !(in.kappa > 0.0)) {
    Fprintf(0, "The Andersen-like strategy needs a positive \"Mean Reversion\"\n");
    return COMPUTATION_FAILED;
  }
  if (window < 0) {
    Fprintf(0, "\"Window Parameter\" must not be negative\n");
    return COMPUTATION_FAILED;
  }
  Prices pr;
  if (const int st = quorvel_guard([&] { return price(in, s, strategy, window, &pr); })) return st;
  kResultPrice2nd(met->Res) = pr.second;
  kResultPrice1st(met->Res) = pr.first;
  kResultError2nd(met->Res) = pr.error;
  return 0;
}

static constexpr QuorvelAccepts HES1D_STD_MC_AM_Alfonsi_Iterative_accepts =
    quorvel_accepts_exercise(STD_EXERCISE, 1);

PricingMethod HES1D_STD_MC_AM_Alfonsi_Iterative =
    quorvel_method("MC_AM_Alfonsi_Iterative", kParams, CALC_HES1D_STD_MC_AM_Alfonsi_Iterative,
                   kResults, quorvel_chk_accepts<HES1D_STD_MC_AM_Alfonsi_Iterative_accepts>, CHK_ok,
                   quorvel_method_init<kParams>);
