// Longstaff-Schwartz regression method for American options: discounted
// cash flows are regressed on functions of the spot, on paths generated
// backwards in time by a Brownian bridge so that only one time slice of
// the paths is held at once.
#include <cmath>

#include "common/error_msg.h"
#include "common/math/mc_regression/bermudan.h"
#include "common/math/mc_regression/longstaff_schwartz_bridge.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_rand.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"

namespace {

QuorvelEnumMember Basis1d_members[] = {
    {"CanonicalD1", 1, 0, {}},
    {"LaguerreD1", 2, 0, {}},
    {"CanonicalOpD1", 3, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnum Basis1d = {sizeof(QuorvelEnumMember), Basis1d_members, "Basis1d"};

// Parameter positions.
enum Param {
  N_ITERATIONS = 0,
  RANDOM_GENERATOR,
  DELTA_INCREMENT_REL,
  BASIS,
  DIMENSION_APPROXIMATION,
  NUMBER_OF_EXERCISE_DATES,
  NPAR
};
// 600 exercise dates by default: the Bermudan right approximates the
// American one. The call spread is exercised when the spot first reaches
// the cap, which the paths cross between dates and exercise late, a loss that
// falls like 1/sqrt(dates) (about 2.3/sqrt(dates) in price): 7% low on 20
// dates, 1.8% on 200, 1.3% on 400, 1.1% on 600; it sets the date count. The
// put lies within its noise of its American value from 100 dates on. The cost
// grows with paths times dates: 35000 paths keep the price with its delta
// (two runs) within about 3 seconds, its standard error about 0.3% of the
// spread and 0.6% of the put.
// Dimension 5 with the payoff basis: the payoff, 1, x, x^2, x^3. Where a put
// or a call is in the money its payoff is a straight line in the spot, so the
// payoff member adds nothing to 1 and x there and the normal matrix is
// singular; at dimension 4 the fit was a quadratic, whose exercise rule left
// the put 0.7% to 1.1% low at 140000 paths (-3.5 standard errors on 600
// dates) and falling as dates were added. The fifth member keeps a cubic
// for them and the payoff's kink for the spread.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 35000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Delta Increment Rel", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_enum_var("Basis", &Basis1d, 3),
                  quorvel_int_var("Dimension Approximation", QUORVEL_INTEGERTYPE, 5),
                  quorvel_int_var("Number of Exercise Dates (0->Geske Johnson Formulae",
                                  QUORVEL_INTEGERTYPE, 600)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kDeltaIncrementRel =
    quorvel_param<double>(kParams, DELTA_INCREMENT_REL, "Delta Increment Rel");
constexpr auto kBasis = quorvel_param<int>(kParams, BASIS, "Basis");
constexpr auto kDimensionApproximation =
    quorvel_param<int>(kParams, DIMENSION_APPROXIMATION, "Dimension Approximation");
constexpr auto kNumberOfExerciseDates = quorvel_param<int>(
    kParams, NUMBER_OF_EXERCISE_DATES, "Number of Exercise Dates (0->Geske Johnson Formulae");

// x^1 .. x^(n-1) into p[1..n-1] (p[0] = 1), each formed by squaring exactly as
// kova_pow_i forms it (the product of the squares x^(2^k) of the set bits,
// lowest first), so that the values agree with it to the last bit.
inline void powers(double *p, int n, double x) {
  if (n <= 0) return;
  p[0] = 1.0;
  int top = 1;  // highest power of two not above e
  for (int e = 1; e < n; e++) {
    if (e == 2 * top) top = e;
    p[e] = e == 1 ? x : e == top ? p[top / 2] * p[top / 2] : p[e - top] * p[top];
  }
}

// The D basis values at spot x (pay: the payoff there) of the family
// basis_key, the values CanonicalD1, LaguerreD1 and CanonicalOpD1 give one by
// one.
inline void basis_values(double *phi, int basis_key, int D, double x, double pay) {
  if (basis_key == 1) {
    powers(phi, D, x);
  } else if (basis_key == 2) {
    const double e = std::exp(-0.5 * x);
    for (int j = 0; j < D; j++) {
      switch (j) {
        case 1:
          phi[j] = e;
          break;
        case 2:
          phi[j] = e * (1.0 - x);
          break;
        case 3:
          phi[j] = e * (1.0 - x * (2.0 - 0.5 * x));
          break;
        case 4:
          phi[j] = e * (3.0 + x * (-9.0 + x * (4.5 - 0.5 * x)));
          break;
        case 5:
          phi[j] = e * (12.0 + x * (-48.0 + x * (36.0 + x * (-8.0 + 0.5 * x))));
          break;
        case 6:
          phi[j] = e * (60.0 + x * (-300.0 + x * (300.0 + x * (-100.0 + x * (12.5 - 0.5 * x)))));
          break;
        default:
          phi[j] = 1.0;
          break;
      }
    }
  } else {
    phi[0] = pay;
    powers(phi + 1, D - 1, x);
  }
}

// One Bermudan price with M exercise dates 0, dt, ..., T (dt = T/(M-1)) at
// spot s0, and its standard error; exercise at date 0 only when
// no_start_exercise is 0. Returns 0 or MEMORY_ALLOCATION_FAILURE.
// The sample's sizes: paths, the regression basis and its dimension, the
// generator.
struct LsmSample {
  long N;
  int basis_key, D, gen;
};

int LoScRet(double *price, double *error, const Bs1dInputs &in, const LsmSample &sample, double s0,
            int M, int no_start_exercise) {
  const long N = sample.N;
  const int basis_key = sample.basis_key, D = sample.D, gen = sample.gen;
  const double sigma = in.sigma, dt = in.T / (M - 1);
  const double nu = in.r - in.q - 0.5 * sigma * sigma;
  const LsBridgeRun run{N, 1, D, gen, M, in.T, in.r, no_start_exercise};
  auto point = [&](int k, const double *w, double *x) {
    *x = s0 * std::exp((k == M - 1 ? nu * in.T : nu * k * dt) + sigma * *w);
  };
  auto payoff = [&](const double *x) { return in.f(*x); };
  // The basis is evaluated at the spot over its starting value: raw spots
  // near 100 leave the Laguerre functions at e^-50 and give the higher powers
  // normal equations beyond double precision.
  auto basis = [&](int, const double *x, double pay, double *phi) {
    basis_values(phi, basis_key, D, *x / s0, pay);
  };
  return ls_bridge_price(price, error, run, in.f(s0), point, payoff, basis);
}

// Price at spot s0 and its standard error: Bermudan with M dates, or the
// Geske-Johnson combination when M is 0.
int lsm_price(double *out, double *error, const Bs1dInputs &in, const LsmSample &sample, double s0,
              int M) {
  double e[5] = {0, 0, 0, 0, 0};
  const int st =
      bermudan_or_geske_johnson(out, M, false, [&](double *p, int m, int no_start_exercise) {
        return LoScRet(p, &e[M == 0 ? m : 0], in, sample, s0, m, no_start_exercise);
      });
  *error = M == 0 ? geske_johnson_error(e[2], e[3], e[4]) : e[0];
  return st;
}

}  // namespace

int CALC_BS1D_STD_MC_LongstaffSchwartz(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const long N = kNIterations(met->Par);
  const int gen = kRandomGenerator(met->Par);
  const double h = kDeltaIncrementRel(met->Par);
  const int basis_key = kBasis(met->Par);
  const int D = kDimensionApproximation(met->Par);
  const int M = kNumberOfExerciseDates(met->Par);
  // Sizes that would divide by zero, allocate a negative size or give an
  // infinite delta are refused, as is a quasi-random generator (the paths
  // draw many normals per point).
  const char *name = "MC_LongstaffSchwartz";
  if (N < 1) return quorvel_refuse_param(name, "N iterations", N, "it must be at least 1");
  if (D < 1)
    return quorvel_refuse_param(name, "Dimension Approximation", D, "it must be at least 1");
  if (basis_key < 1 || basis_key > 3)
    return quorvel_refuse_param(name, "Basis", basis_key, "it must be 1, 2 or 3");
  if (const int e = bs1d_amer_mc_refuse_dates(name, M, h)) return e;
  const int init = kova_rand_init(gen, 1, N);
  if (init != 0) return init;
  if (kova_rand_or_quasi(gen) != 0) return quorvel_refuse_quasi_random(name);

  double price = 0.0, bumped = 0.0, error = 0.0, bumped_error = 0.0;
  const LsmSample sample{N, basis_key, D, gen};
  int st = lsm_price(&price, &error, in, sample, in.S, M);
  if (st == 0) st = lsm_price(&bumped, &bumped_error, in, sample, in.S * (1.0 + h), M);
  if (st != 0) return st;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = (bumped - price) / (in.S * h);
  kBs1dAmerMcErrorPrice(met->Res) = error;
  return 0;
}

PricingMethod BS1D_STD_MC_LongstaffSchwartz = quorvel_method(
    "MC_LongstaffSchwartz", kParams, CALC_BS1D_STD_MC_LongstaffSchwartz, bs1d_amer_mc_results,
    quorvel_chk_accepts<bs1d_std_american_only>, CHK_mc, quorvel_method_init<kParams>);
