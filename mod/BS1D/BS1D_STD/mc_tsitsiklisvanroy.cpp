// Tsitsiklis-Van Roy regression method for American options: the option
// value itself (max of payoff and continuation) is regressed on normalised
// Hermite functions of the spot, along paths generated backwards by a
// Brownian bridge. The price is the mean of the regressed-value estimator
// and the cash flows of the exercise rule the regression induces. Its
// standard error is that of the cash flows' mean.
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "common/error_msg.h"
#include "common/math/mc_regression/bermudan.h"
#include "common/math/utilities/sample_error.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_rand.h"
#include "kova/kova_vector.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"

namespace {

// Parameter positions.
enum Param {
  N_ITERATIONS = 0,
  RANDOM_GENERATOR,
  DELTA_INCREMENT_REL,
  DIMENSION_APPROXIMATION,
  NUMBER_OF_EXERCISE_DATES,
  NPAR
};
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 50000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Delta Increment Rel", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_int_var("Dimension Approximation", QUORVEL_INTEGERTYPE, 8),
                  quorvel_int_var("Number of Exercise Dates (0->Geske Johnson Formulae",
                                  QUORVEL_INTEGERTYPE, 20)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kDeltaIncrementRel =
    quorvel_param<double>(kParams, DELTA_INCREMENT_REL, "Delta Increment Rel");
constexpr auto kDimensionApproximation =
    quorvel_param<int>(kParams, DIMENSION_APPROXIMATION, "Dimension Approximation");
constexpr auto kNumberOfExerciseDates = quorvel_param<int>(
    kParams, NUMBER_OF_EXERCISE_DATES, "Number of Exercise Dates (0->Geske Johnson Formulae");

// Hermite polynomial H_j(x) / sqrt(2^j j!) for j = 0..5; the constant 1 for
// every other index.
double hermite(double x, int j) {
  const double x2 = x * x;
  switch (j) {
    case 1:
      return 1.414213562 * x;
    case 2:
      return 1.414213562 * x2 - 0.707106781;
    case 3:
      return (1.154700538 * x2 - 1.732050808) * x;
    case 4:
      return (0.816496581 * x2 - 2.449489743) * x2 + 0.612372436;
    case 5:
      return ((0.516397779 * x2 - 2.581988897) * x2 + 1.936491673) * x;
    default:
      return 1.0;
  }
}

struct Workspace {
  std::vector<double> fp, cur, next, w;
  KovaMat *A = nullptr;
  KovaVect *b = nullptr, *c = nullptr, *phi = nullptr;
  ~Workspace() {
    kova_mat_free(&A);
    kova_vect_free(&b);
    kova_vect_free(&c);
    kova_vect_free(&phi);
  }
};

// One Bermudan price with M exercise dates 0, dt, ..., T at spot s0, and its
// standard error. Returns 0 or MEMORY_ALLOCATION_FAILURE.
int TsRoB(double *price, double *error, long N, const Bs1dInputs &in, int D, int gen, int M,
          double s0) {
  *price = 0.0;
  *error = 0.0;
  Workspace ws;
  const int alloc = quorvel_guard([&] {
    quorvel_reserve(quorvel_size_product({N, 4, static_cast<long long>(sizeof(double))}));
    ws.fp.resize(N);
    ws.cur.resize(N);
    ws.next.resize(N);
    ws.w.resize(N);
    return 0;
  });
  if (alloc != 0) return alloc;
  ws.A = kova_mat_create_from_zero(D, D);
  ws.b = kova_vect_create_from_zero(D);
  ws.c = kova_vect_create_from_zero(D);
  ws.phi = kova_vect_create_from_zero(D);
  if (ws.A == nullptr || ws.b == nullptr || ws.c == nullptr || ws.phi == nullptr)
    return MEMORY_ALLOCATION_FAILURE;
  double *fp = ws.fp.data(), *cur = ws.cur.data(), *next = ws.next.data(), *w = ws.w.data();
  double *A = ws.A->array, *b = ws.b->array, *c = ws.c->array, *phi = ws.phi->array;

  const double T = in.T, sigma = in.sigma;
  const double dt = T / (M - 1);
  const double disc = std::exp(-in.r * dt);
  const double a = 0.5 * sigma * sigma - in.r + in.q;
  const double sref = s0;
  auto continuation = [&](double s) {
    const double x = s / sref;
    double k = 0.0;
    for (int j = 0; j < D; j++) k += c[j] * hermite(x, j);
    return k;
  };

  const double sqT = std::sqrt(T);
  kova_rand_normal_fill(w, N, gen);
  for (long i = 0; i < N; i++) {
    w[i] = w[i] * sqT;
    next[i] = s0 * std::exp(sigma * w[i] - a * T);
  }
  for (int n = M - 2; n >= 1; n--) {
    const double ratio = static_cast<double>(n) / (n + 1);
    const double sd = std::sqrt(dt * ratio);
    // The normals of the date go through cur, which the spots then overwrite.
    kova_rand_normal_fill(cur, N, gen);
    for (long i = 0; i < N; i++) {
      w[i] = w[i] * ratio + cur[i] * sd;
      cur[i] = s0 * std::exp(sigma * w[i] - a * n * dt);
    }
    for (int k = 0; k < D * D; k++) A[k] = 0.0;
    for (int j = 0; j < D; j++) b[j] = 0.0;
    for (long i = 0; i < N; i++) {
      const double x = cur[i] / sref;
      for (int j = 0; j < D; j++) phi[j] = hermite(x, j);
      // The upper half of the symmetric normal matrix (mirrored below).
      for (int j = 0; j < D; j++) {
        const double pj = phi[j];
        for (int k = j; k < D; k++) A[j * D + k] += pj * phi[k];
      }
      const double p = in.f(next[i]);
      double v;
      if (n == M - 2) {
        v = p;
        fp[i] = p;
      } else {
        const double k = continuation(next[i]);
        v = p > k ? p : k;
        if (v == p) fp[i] = p;
      }
      for (int j = 0; j < D; j++) b[j] += v * phi[j];
    }
    for (int j = 1; j < D; j++)
      for (int k = 0; k < j; k++) A[j * D + k] = A[k * D + j];
    for (int k = 0; k < D * D; k++) A[k] /= N;
    for (int j = 0; j < D; j++) b[j] /= N;
    // Rank deficiency (the repeated constants from index 6 on) is absorbed
    // by the minimum-norm solution; only a solver failure is reported.
    if (kova_mat_ls(ws.A, ws.b) != 0) return MEMORY_ALLOCATION_FAILURE;
    for (int j = 0; j < D; j++) c[j] = disc * b[j];
    for (long i = 0; i < N; i++) fp[i] *= disc;
    std::swap(ws.cur, ws.next);
    cur = ws.cur.data();
    next = ws.next.data();
  }
  // Last slice t_1 (t_M-1 = T when M = 2: the terminal slice, cash flows
  // not yet set).
  double sum_v = 0.0, sum_fp = 0.0, sum_ff = 0.0;
  for (long i = 0; i < N; i++) {
    const double p = in.f(next[i]);
    const double k = M == 2 ? 0.0 : continuation(next[i]);
    const double v = p > k ? p : k;
    const double cf = (M == 2 || std::fabs(p - v) < 1e-7) ? p : fp[i];
    fp[i] = disc * cf;
    sum_v += v;
    sum_fp += fp[i];
    sum_ff += fp[i] * fp[i];
  }
  const double p0 = in.f(s0);
  const double e1 = std::fmax(p0, disc * sum_v / N);
  const double e2 = std::fmax(p0, sum_fp / N);
  *price = 0.5 * (e1 + e2);
  // The regressed values are smooth in the spot, so their spread across the
  // paths is far below the noise they carry, that of the cash flows they
  // fit: both halves count with the cash flows' error (an estimator
  // replaced by the exercise value p0 adds none).
  const double weight = (e1 > p0 ? 0.5 : 0.0) + (e2 > p0 ? 0.5 : 0.0);
  *error = weight * sample_mean_error(sum_fp, sum_ff, static_cast<double>(N));
  return 0;
}

// Price at spot s0: Bermudan with M dates, or the Geske-Johnson combination
// when M is 0 (the method never exercises at the start).
int tvr_price(double *out, double *error, long N, const Bs1dInputs &in, int D, int gen, int M,
              double s0) {
  return bermudan_or_geske_johnson(out, error, M, false, [&](double *p, double *e, int m, int) {
    return TsRoB(p, e, N, in, D, gen, m, s0);
  });
}

}  // namespace

int CALC_BS1D_STD_MC_TsitsiklisVanRoy(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const long N = kNIterations(met->Par);
  const int gen = kRandomGenerator(met->Par);
  const double h = kDeltaIncrementRel(met->Par);
  const int D = kDimensionApproximation(met->Par);
  const int M = kNumberOfExerciseDates(met->Par);
  // Sizes that would divide by zero, allocate a negative size or give an
  // infinite delta are refused, as is a quasi-random generator.
  const char *name = "MC_TsitsiklisVanRoy";
  if (N < 1) return quorvel_refuse_param(name, "N iterations", N, "it must be at least 1");
  if (D < 1)
    return quorvel_refuse_param(name, "Dimension Approximation", D, "it must be at least 1");
  if (const int e = bs1d_amer_mc_refuse_dates(name, M, h)) return e;
  int st = kova_rand_init(gen, 1, N);
  if (st != 0) return st;
  if (kova_rand_or_quasi(gen) != 0) return quorvel_refuse_quasi_random(name);

  double price = 0.0, bumped = 0.0, error = 0.0, bumped_error = 0.0;
  st = tvr_price(&price, &error, N, in, D, gen, M, in.S);
  if (st != 0) return st;
  // The bumped run uses the same random numbers (common random numbers).
  st = kova_rand_init(gen, 1, N);
  if (st != 0) return st;
  st = tvr_price(&bumped, &bumped_error, N, in, D, gen, M, in.S * (1.0 + h));
  if (st != 0) return st;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = (bumped - price) / (in.S * h);
  kBs1dAmerMcErrorPrice(met->Res) = error;
  return 0;
}

PricingMethod BS1D_STD_MC_TsitsiklisVanRoy = quorvel_method(
    "MC_TsitsiklisVanRoy", kParams, CALC_BS1D_STD_MC_TsitsiklisVanRoy, bs1d_amer_mc_results,
    quorvel_chk_accepts<bs1d_std_american_only>, CHK_mc, quorvel_method_init<kParams>);
