// Stochastic grid method of Jain and Oosterlee for the American call on the
// maximum of two assets, with one bundle: at every exercise date the option
// values of all paths are regressed on a polynomial in the larger asset
// price, and the continuation value of a path is the discounted
// conditional expectation of that polynomial one date ahead, in closed form
// from the cumulants of the maximum of the two next-date log-prices (with a
// third- and fourth-cumulant correction). The exercise rule so found stops
// the paths, and the price is their mean discounted payoff. A path is not
// stopped where its payoff is below the larger of the two assets' own
// European calls, a lower bound of the value of holding the call on the
// maximum: the regression's error would otherwise stop calls without
// dividends early (1.1% below the European price). The sum of the two
// calls at each path's stopping date is the control variate of the mean.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/mc_regression/max_normals.h"
#include "common/math/utilities/sample_error.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_basis.h"
#include "kova/kova_bs.h"
#include "kova/kova_matrix.h"
#include "kova/kova_rand.h"
#include "kova/kova_rng.h"
#include "kova/kova_vector.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_amer_mc.h"

namespace {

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
                  quorvel_real_var("Delta Increment Rel", QUORVEL_NONNEGTYPE, 0.1),
                  quorvel_int_var("Dimension Approximation", QUORVEL_INTEGERTYPE, 6),
                  quorvel_int_var("Number of Exercise Dates", QUORVEL_INTEGERTYPE, 20)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kDeltaIncrementRel =
    quorvel_param<double>(kParams, DELTA_INCREMENT_REL, "Delta Increment Rel");
constexpr auto kDimensionApproximation =
    quorvel_param<int>(kParams, DIMENSION_APPROXIMATION, "Dimension Approximation");
constexpr auto kNumberOfExerciseDates =
    quorvel_param<int>(kParams, NUMBER_OF_EXERCISE_DATES, "Number of Exercise Dates");

// "Price", "Delta1", "Delta2", and the standard error of the price.
enum Result_ { JO2D_ERROR_PRICE = BS2D_RES_N, NRES };
constexpr QuorvelVarList kResults =
    quorvel_join(bs2d_price_deltas, quorvel_list({quorvel_result("Error Price")}));
constexpr auto kResultJo2dErrorPrice =
    quorvel_param<double>(kResults, JO2D_ERROR_PRICE, "Error Price");
static_assert(kResults.n == NRES);

constexpr char kHelp[] = "MC_JainOosterlee";

// Storage of one run, released on every exit.
struct Workspace {
  std::vector<double> x;     // (j, k): path j at date k, two prices
  std::vector<int> tau;      // stopping dates
  std::vector<double> cont;  // continuation values
  KovaMat *G = nullptr;      // the Gaussian draws of one path
  KovaMat *points = nullptr;
  KovaVect *values = nullptr, *coef = nullptr;
  KovaBasis *basis = nullptr;
  ~Workspace() {
    kova_mat_free(&G);
    kova_mat_free(&points);
    kova_vect_free(&values);
    kova_vect_free(&coef);
    kova_basis_free(&basis);
  }
};

// The workspace of N paths over n dates and a basis of degree d reduced
// by the first spot S1. 0 or MEMORY_ALLOCATION_FAILURE.
int prepare_workspace(Workspace &ws, int n, long N, int d, double S1) {
  const size_t Nn = static_cast<size_t>(N), stride = 2 * (static_cast<size_t>(n) + 1);
  const int alloc = quorvel_guard([&] {
    quorvel_reserve(quorvel_size_product({N, 2LL * n + 7, 8}));
    ws.x.resize(Nn * stride);
    ws.tau.assign(Nn, n);
    ws.cont.resize(Nn);
    return 0;
  });
  if (alloc != 0) return alloc;
  ws.G = kova_mat_create(n, 2);
  ws.points = kova_mat_create(static_cast<int>(N), 1);
  ws.values = kova_vect_create(static_cast<int>(N));
  ws.coef = kova_vect_create(d + 1);
  ws.basis = kova_basis_create_from_degree(0, d, 1);
  if (ws.G == nullptr || ws.points == nullptr || ws.values == nullptr || ws.coef == nullptr ||
      ws.basis == nullptr)
    return MEMORY_ALLOCATION_FAILURE;
  KovaVect *centre = kova_vect_create_from_scalar(1, 0.0);
  KovaVect *width = kova_vect_create_from_scalar(1, S1);
  if (centre == nullptr || width == nullptr) {
    kova_vect_free(&centre);
    kova_vect_free(&width);
    return MEMORY_ALLOCATION_FAILURE;
  }
  kova_basis_set_reduced(ws.basis, centre, width);
  kova_vect_free(&centre);
  kova_vect_free(&width);
  return 0;
}

// The two assets and the call on their maximum over n dates of dt, with
// the stored paths' layout (stride reals a path).
struct Jo2d {
  double S1, S2, sigma1, sigma2, rho, T, K, q1, q2, r;
  double dt, sq, disc, mu1, mu2, c2;
  size_t stride;
  Workspace &ws;

  double *X(size_t j, int k) const { return &ws.x[j * stride + 2 * static_cast<size_t>(k)]; }
  double g(const double *p) const { return std::fmax(std::fmax(p[0], p[1]) - K, 0.0); }
  // The larger of the assets' own European calls with tau years left.
  double floor(const double *p, double tau) const {
    auto call = [&](double x, double q, double sigma) {
      if (!(sigma > 0.0)) return std::fmax(x * std::exp(-q * tau) - K * std::exp(-r * tau), 0.0);
      return kova_bs_call(x, K, tau, r, q, sigma);
    };
    return std::fmax(call(p[0], q1, sigma1), call(p[1], q2, sigma2));
  }
  // The sum of the assets' own European calls with tau_left years left.
  double european(const double *p, double tau_left) const {
    auto call = [&](double x, double q, double sigma) {
      return sigma > 0.0 && tau_left > 0.0
                 ? kova_bs_call(x, K, tau_left, r, q, sigma)
                 : std::fmax(x * std::exp(-q * tau_left) - K * std::exp(-r * tau_left), 0.0);
    };
    return call(p[0], q1, sigma1) + call(p[1], q2, sigma2);
  }
};

// Forward paths of N paths over n dates.
void forward_paths(const Jo2d &m, KovaRng *rng, int n, size_t Nn) {
  kova_rng_sseed(rng, 0);
  for (size_t j = 0; j < Nn; j++) {
    kova_mat_rng_normal(m.ws.G, n, 2, rng);
    const double *G = m.ws.G->array;
    double *p = m.X(j, 0);
    p[0] = m.S1;
    p[1] = m.S2;
    for (int k = 0; k < n; k++) {
      const double g0 = G[2 * k], g1 = G[2 * k + 1];
      p[2] = p[0] * std::exp(m.sigma1 * m.sq * g0 + m.mu1 * m.dt);
      p[3] = p[1] * std::exp(m.sigma2 * m.sq * (m.rho * g0 + m.c2 * g1) + m.mu2 * m.dt);
      p += 2;
    }
  }
}

// Regression of the values at date k on the larger price, then the
// continuation values of date k - 1 (date 0 is not an exercise date). 0 or
// COMPUTATION_FAILED.
int regress_and_continue(const Jo2d &m, int k, size_t Nn) {
  Workspace &ws = m.ws;
  double *pts = ws.points->array, *cont = ws.cont.data();
  const double *a = ws.coef->array;
  const int nf = ws.basis->len_T;
  for (size_t j = 0; j < Nn; j++) pts[j] = std::fmax(m.X(j, k)[0], m.X(j, k)[1]);
  if (kova_basis_fit_ls(ws.basis, ws.coef, ws.points, ws.values) != 0) {
    Fprintf(0, "MC_JainOosterlee2D: the regression at exercise date %d failed (non-finite "
               "values or a singular fit)\n", k);
    return COMPUTATION_FAILED;
  }
  if (k == 1) return 0;  // date 0 is not an exercise date
  for (size_t j = 0; j < Nn; j++) {
    const double *p = m.X(j, k - 1);
    double kappa[4];
    max_of_two_normals_cumulants(std::log(p[0]) + m.mu1 * m.dt, std::log(p[1]) + m.mu2 * m.dt,
                                 m.sigma1 * m.sq, m.sigma2 * m.sq, m.rho, kappa);
    double c = 0.0;
    for (int i = 0; i < nf; i++) {
      const double e = ws.basis->T->array[i];
      c += a[i] * std::pow(m.S1, -e) * std::exp(e * kappa[0] + e * e * kappa[1] / 2) *
           (1 + e * e * e * kappa[2] / 6 + e * e * e * e * kappa[3] / 24);
    }
    cont[j] = m.disc * c;
  }
  return 0;
}

// The mean discounted payoff, with the sum of the assets' own European
// calls at each path's stopping date as control variate (their
// discounted value is a martingale: its mean is the sum of today's
// calls). The same control as the method of several assets, so that both
// give the same price on the same draws.
void controlled_estimate(const Jo2d &m, long N, double *result, double *error) {
  const size_t Nn = static_cast<size_t>(N);
  double sy = 0.0, sz = 0.0, szz = 0.0, syz = 0.0, syy = 0.0;
  for (size_t j = 0; j < Nn; j++) {
    const int t = m.ws.tau[j];
    const double disc_t = std::exp(-m.r * t * m.dt);
    const double y = disc_t * m.g(m.X(j, t)), z = disc_t * m.european(m.X(j, t), m.T - t * m.dt);
    sy += y;
    sz += z;
    szz += z * z;
    syz += y * z;
    syy += y * y;
  }
  const double start[2] = {m.S1, m.S2};
  const double z0 = m.european(start, m.T);
  *result = bs2d_controlled_mean(sy, sz, szz, syz, N, z0);
  if (error != nullptr) {
    // The error of the cash flows' controlled mean, under the same test of
    // the control as the mean (the policy's own noise, fitted on the same
    // paths, is not in it).
    const double n_paths = static_cast<double>(N), mz = sz / n_paths;
    const double vz = szz / n_paths - mz * mz;
    const bool corrected = std::isfinite(mz) && std::isfinite(z0) &&
                           std::isfinite(syz / n_paths - sy / n_paths * mz) &&
                           vz > 1e-14 * (szz / n_paths + 1e-300);
    *error = control_variate_error(sy, sz, syy, syz, szz, n_paths, corrected);
  }
}

}  // namespace

int MC_JainOosterlee2D(const Bs2dPairInputs &in, const Bs2dJo2dSizes &sizes, double *result,
                       double *error) {
  const auto &[S1, S2, K, T, r, q1, q2, sigma1, sigma2, rho] = in;
  const auto &[n, N, generator, d] = sizes;
  *result = 0.0;
  if (error != nullptr) *error = 0.0;
  if (n < 1 || N < 1 || d < 0 || generator < 0 || generator >= KOVA_RNG_NB_IDS ||
      KovaRngArray[generator] == nullptr || KovaRngArray[generator]->rand_or_quasi != KOVA_MC) {
    Fprintf(0, "MC_JainOosterlee2D: dates %d, paths %ld, degree %d, generator %d: each date and "
               "path count takes 1 or more, the degree 0 or more, the generator a pseudo-random "
               "one\n", n, N, d, generator);
    return COMPUTATION_FAILED;
  }
  KovaRng *rng = KovaRngArray[generator];
  const size_t Nn = static_cast<size_t>(N), stride = 2 * (static_cast<size_t>(n) + 1);
  Workspace ws;
  if (const int err = prepare_workspace(ws, n, N, d, S1)) return err;

  const double dt = T / n, sq = std::sqrt(dt), disc = std::exp(-r * dt);
  const double mu1 = r - q1 - sigma1 * sigma1 / 2, mu2 = r - q2 - sigma2 * sigma2 / 2;
  const double c2 = std::sqrt(std::fmax(1 - rho * rho, 0.0));
  const Jo2d m{S1, S2, sigma1, sigma2, rho, T,   K,  q1,     q2,
               r,  dt, sq,     disc,   mu1, mu2, c2, stride, ws};
  forward_paths(m, rng, n, Nn);

  double *vals = ws.values->array, *cont = ws.cont.data();
  for (size_t j = 0; j < Nn; j++) vals[j] = m.g(m.X(j, n));
  int st = regress_and_continue(m, n, Nn);
  for (int k = n - 1; k >= 1 && st == 0; k--) {
    for (size_t j = 0; j < Nn; j++) {
      const double *p = m.X(j, k);
      const double h = m.g(p);
      vals[j] = std::fmax(h, cont[j]);
      if (std::fmax(p[0], p[1]) > K && cont[j] < h && h >= m.floor(p, T - k * dt)) ws.tau[j] = k;
    }
    st = regress_and_continue(m, k, Nn);
  }
  if (st != 0) return st;
  controlled_estimate(m, N, result, error);
  return 0;
}

int CALC_BS2D_STD2D_MC_JainOosterlee2D(void *Opt, void *Mod, PricingMethod *met) {
  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  const Bs2dModelInputs &m = in.m;
  const long N = kNIterations(met->Par);
  const int gen = kRandomGenerator(met->Par);
  const double delta = kDeltaIncrementRel(met->Par);
  const int d = kDimensionApproximation(met->Par);
  const int n = kNumberOfExerciseDates(met->Par);
  if (N < 1 || d < 0 || n < 1 || !(delta > 0) || gen < 0 || gen >= KOVA_RNG_NB_IDS ||
      KovaRngArray[gen] == nullptr || KovaRngArray[gen]->rand_or_quasi != KOVA_MC) {
    Fprintf(2,
            "Needs at least one path, a degree of at least 0, at least one exercise date and a "
            "positive delta increment\n");
    return COMPUTATION_FAILED;
  }
  const double K = in.K();
  // The first run is the one at the spots: its error is the price's.
  double error = 0.0;
  int run = 0;
  kResultJo2dErrorPrice(met->Res) = 0.0;
  const int st = bs2d_bumped_deltas(met, m, delta, [&](double *p, double s1, double s2) {
    return MC_JainOosterlee2D({s1, s2, K, in.T, m.r, m.q1, m.q2, m.sigma1, m.sigma2, m.rho},
                              {n, N, gen, d}, p, run++ == 0 ? &error : nullptr);
  });
  if (st != 0) return st;
  kResultJo2dErrorPrice(met->Res) = error;
  return 0;
}

static constexpr QuorvelAccepts BS2D_STD2D_MC_JainOosterlee2D_accepts =
    quorvel_accepts({"CallMaximumAmer"});

PricingMethod BS2D_STD2D_MC_JainOosterlee2D =
    quorvel_method("MC_JainOosterlee2D", kParams, CALC_BS2D_STD2D_MC_JainOosterlee2D, kResults,
                   quorvel_chk_accepts<BS2D_STD2D_MC_JainOosterlee2D_accepts>, CHK_mc,
                   quorvel_method_init_help<kParams, kHelp>);
