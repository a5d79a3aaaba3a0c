// Longstaff-Schwartz regression for American options on two assets: the
// discounted cash flows of the paths in the money are regressed on a small
// polynomial basis of the two prices and the option's European value over
// the dates left, on paths generated backwards in time by a Brownian bridge
// so that only one date of every path is held. A path is never exercised
// where its payoff lies below that European value, a lower bound of the
// value of holding the option.
#include <cmath>

#include "common/error_msg.h"
#include "common/math/mc_regression/bermudan.h"
#include "common/math/mc_regression/longstaff_schwartz_bridge.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_amer_mc.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"

double CanonicalD2(const double *x, int i, NumFunc_2 *) {
  const double x1 = x[0], x2 = x[1];
  switch (i) {
    case 1:
      return x1;
    case 2:
      return x2;
    case 3:
      return x1 * x1;
    case 4:
      return x2 * x2;
    case 5:
      return x1 * x2;
    case 6:
      return x1 * x1 * x1;
    case 7:
      return x2 * x2 * x2;
    case 8:
      return x1 * x2 * x2;
    case 9:
      return x2 * x1 * x1;
    default:
      return 1.0;
  }
}

double CanonicalOpD2(const double *x, int i, NumFunc_2 *payoff) {
  if (i == 0) return payoff->Compute(payoff->Par, x[0], x[1]);
  // The other functions are those of the canonical basis one index lower.
  return i <= 10 ? CanonicalD2(x, i - 1, payoff) : 1.0;
}

namespace {

QuorvelEnumMember Basis2d_members[] = {
    {"Canonical", 1, 0, {}},
    {"CanonicalOpD2", 2, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnum Basis2d = {sizeof(QuorvelEnumMember), Basis2d_members, "Basis2d"};

enum Param {
  N_ITERATIONS = 0,
  RANDOM_GENERATOR,
  DELTA_INCREMENT_REL,
  BASIS,
  DIMENSION_APPROXIMATION,
  NUMBER_OF_EXERCISE_DATES,
  NPAR
};
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 50000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Delta Increment Rel", QUORVEL_NONNEGTYPE, 0.1),
                  quorvel_enum_var("Basis", &Basis2d, 2),
                  quorvel_int_var("Dimension Approximation", QUORVEL_INTEGERTYPE, 9),
                  quorvel_int_var("Number of Exercise Dates (0->Geske Johnson Formulae)",
                                  QUORVEL_INTEGERTYPE, 20)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kDeltaIncrementRel =
    quorvel_param<double>(kParams, DELTA_INCREMENT_REL, "Delta Increment Rel");
constexpr auto kBasis = quorvel_param<int>(kParams, BASIS, "Basis");
constexpr auto kDimensionApproximation =
    quorvel_param<int>(kParams, DIMENSION_APPROXIMATION, "Dimension Approximation");
constexpr auto kNumberOfExerciseDates = quorvel_param<int>(
    kParams, NUMBER_OF_EXERCISE_DATES, "Number of Exercise Dates (0->Geske Johnson Formulae)");

// "Price", "Delta1", "Delta2", and the standard error of the price.
enum Result_ { LS2D_ERROR_PRICE = BS2D_RES_N, NRES };
constexpr QuorvelVarList kResults =
    quorvel_join(bs2d_price_deltas, quorvel_list({quorvel_result("Error Price")}));
constexpr auto kResultLs2dErrorPrice =
    quorvel_param<double>(kResults, LS2D_ERROR_PRICE, "Error Price");
static_assert(kResults.n == NRES);

using Basis2dFunc = double (*)(const double *, int, NumFunc_2 *);

// One Bermudan price with n dates 0, dt, ..., T (dt = T/(n - 1)) from
// (s1, s2), and its standard error; exercise at date 0 only when
// no_start_exercise is 0. Returns 0 or MEMORY_ALLOCATION_FAILURE.
int LoScRet(double *price, double *error, long N, const Bs2dInputs &in, int basis_key, int D,
            int gen, double s1, double s2, int n, int no_start_exercise) {
  const Basis2dFunc basis = basis_key == 2 ? CanonicalOpD2 : CanonicalD2;
  const Bs2dModelInputs &m = in.m;
  const double dt = in.T / (n - 1);
  const double mu1 = m.r - m.q1 - m.sigma1 * m.sigma1 / 2;
  const double mu2 = m.r - m.q2 - m.sigma2 * m.sigma2 / 2;
  const double s21 = m.rho * m.sigma2,
               s22 = m.sigma2 * std::sqrt(std::fmax(1 - m.rho * m.rho, 0.0));
  // The D functions of the basis, then the European value (Stulz's closed
  // forms for the put on the minimum and the call on the maximum, Margrabe's
  // for the exchange option, a closed-form lower bound for the best-of and
  // the baskets). Without it the polynomial fit of the continuation, a few
  // tenths off deep in the money, exercised paths worth more alive: the
  // price fell as dates were added, below the European price where early
  // exercise is never worth it (the call on the maximum without dividends
  // 17.21 at 100 dates against 17.51).
  const LsBridgeRun run{N, 2, D + 1, gen, n, in.T, m.r, no_start_exercise, D};
  const Bs2dEuropeanBounds eu(in);
  auto point = [&](int k, const double *w, double *x) {
    const double t = k == n - 1 ? in.T : k * dt;
    x[0] = s1 * std::exp(mu1 * t + m.sigma1 * w[0]);
    x[1] = s2 * std::exp(mu2 * t + s21 * w[0] + s22 * w[1]);
  };
  auto payoff = [&](const double *x) { return in.f(x[0], x[1]); };
  // The basis is evaluated at the prices over their starting values: raw
  // prices near 100 give the cubic terms a scale of 10^6 and the normal
  // equations a condition number beyond double precision, whose solver then
  // drops directions of the fit. With the payoff as first function, that
  // function keeps the payoff h itself.
  auto values = [&](int k, const double *x, double h, double *v) {
    const double y[2] = {x[0] / s1, x[1] / s2};
    for (int i = 0; i < D; i++) v[i] = basis(y, i, in.payoff);
    if (basis_key == 2) v[0] = h;
    v[D] = eu.european_or_floor(x[0], x[1], in.T - k * dt);
  };
  return ls_bridge_price(price, error, run, in.f(s1, s2), point, payoff, values);
}

}  // namespace

int CALC_BS2D_STD2D_MC_LongstaffSchwartz2D(void *Opt, void *Mod, PricingMethod *met) {
  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  const long N = kNIterations(met->Par);
  const int gen = kRandomGenerator(met->Par);
  const double delta = kDeltaIncrementRel(met->Par);
  const int basis_key = kBasis(met->Par);
  const int D = kDimensionApproximation(met->Par);
  const int n = kNumberOfExerciseDates(met->Par);
  // One date gives no time step and a zero increment an infinite delta.
  if (N < 1 || D < 1 || n < 0 || n == 1 || !(delta > 0)) {
    Fprintf(2,
            "Needs at least one path, a basis dimension of at least 1, 0 or at least 2 exercise "
            "dates and a positive delta increment\n");
    return COMPUTATION_FAILED;
  }
  const int init = kova_rand_init(gen, 1, N);
  if (init != 0) return init;
  // The paths draw many normals each: pseudo-random generators only.
  if (kova_rand_or_quasi(gen) != 0) {
    Fprintf(0, "MC_LongstaffSchwartz2d: \"RandomGenerator\" is %d, a quasi-random generator; the "
               "paths take a pseudo-random one\n", gen);
    return COMPUTATION_FAILED;
  }
  const Bs2dModelInputs &m = in.m;
  // The standard error of the first run, the price at the spots.
  double error = -1;
  auto run = [&](double *out, double s1, double s2) {
    double e[5] = {0, 0, 0, 0, 0};
    const int st = bermudan_or_geske_johnson(out, n, false, [&](double *p, int dates, int z) {
      return LoScRet(p, &e[n == 0 ? dates : 0], N, in, basis_key, D, gen, s1, s2, dates, z);
    });
    if (error < 0) error = n == 0 ? geske_johnson_error(e[2], e[3], e[4]) : e[0];
    return st;
  };
  if (const int st = bs2d_bumped_deltas(met, m, delta, run)) return st;
  kResultLs2dErrorPrice(met->Res) = error;
  return 0;
}

PricingMethod BS2D_STD2D_MC_LongstaffSchwartz2D =
    quorvel_method("MC_LongstaffSchwartz2d", kParams, CALC_BS2D_STD2D_MC_LongstaffSchwartz2D,
                   kResults, bs2d_american_only, CHK_mc, quorvel_method_init<kParams>);
