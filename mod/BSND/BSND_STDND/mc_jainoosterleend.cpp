// Stochastic grid method of Jain and Oosterlee for the Bermudan call on the
// maximum of d assets. Forward paths form the grid; going backward, the
// option values of every date are regressed on a polynomial in the largest
// asset price, and the continuation value of a path one date earlier is the
// discounted conditional expectation of that polynomial, in closed form from
// the cumulants of the maximum of the next-date log-prices (with a third- and
// fourth-cumulant correction). The price is the path estimator: the mean
// discounted payoff of each path at the first date its policy exercises. The
// policy does not exercise where the payoff is below the largest of the
// assets' own European calls, a lower bound of the value of holding the
// call on the maximum: the regression's error would otherwise stop calls
// without dividends early (1.2% below the European price). The sum of those
// calls, discounted from each path's stopping date, is the control variate
// of the mean.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/mc_regression/max_normals.h"
#include "common/math/utilities/checked_size.h"
#include "common/math/utilities/sample_error.h"
#include "common/memory_budget.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_basis.h"
#include "kova/kova_bs.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_rand.h"
#include "kova/kova_rng.h"
#include "kova/kova_vector.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"

namespace {

enum Param {
  N_ITERATIONS = 0,
  RANDOM_GENERATOR,
  APPROXIMATION_ORDER,
  NUMBER_OF_EXERCISE_DATES,
  NPAR
};
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 50000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_int_var("Approximation order", QUORVEL_INTEGERTYPE, 3),
                  quorvel_int_var("Number of Exercise Dates", QUORVEL_INTEGERTYPE, 10)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kApproximationOrder =
    quorvel_param<int>(kParams, APPROXIMATION_ORDER, "Approximation order");
constexpr auto kNumberOfExerciseDates =
    quorvel_param<int>(kParams, NUMBER_OF_EXERCISE_DATES, "Number of Exercise Dates");

enum Result { PRICE = 0, ERROR_PRICE, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, PRICE, "Price");
constexpr auto kResultErrorPrice = quorvel_param<double>(kResults, ERROR_PRICE, "Error Price");
static_assert(kResults.n == NRES);

constexpr char kHelp[] = "MC_JainOosterlee_ND";

// Storage of one run, released on every exit.
struct Workspace {
  std::vector<KovaMat *> paths;  // path i: row t holds the d prices at date t
  KovaMat *G = nullptr;          // the Gaussian draws of one path
  KovaMat *L = nullptr;          // lower factor of the correlation matrix
  KovaVect *values = nullptr, *coef = nullptr, *means = nullptr, *sds = nullptr, *kappa = nullptr;
  KovaBasis *basis = nullptr;
  ~Workspace() {
    for (KovaMat *&m : paths) kova_mat_free(&m);
    kova_mat_free(&G);
    kova_mat_free(&L);
    kova_vect_free(&values);
    kova_vect_free(&coef);
    kova_vect_free(&means);
    kova_vect_free(&sds);
    kova_vect_free(&kappa);
    kova_basis_free(&basis);
  }
};

// The workspace allocated for N paths of M dates of d assets and an
// approximation order p, the correlation factor and the reduced basis set.
// 0 or an error index after a message.
int prepare_workspace(Workspace &ws, const KovaVect *spot, int M, long N, double rho, int p) {
  const int d = spot->size;
  const size_t Nn = static_cast<size_t>(N);
  const int alloc = quorvel_guard([&] {
    // Every path stored in full, plus a matrix header each.
    quorvel_reserve(quorvel_size_product({N, (M + 1LL) * d + 16, 8}));
    ws.paths.assign(Nn, nullptr);
    return 0;
  });
  if (alloc != 0) return alloc;
  for (KovaMat *&m : ws.paths) {
    m = kova_mat_create(M + 1, d);
    if (m == nullptr) return MEMORY_ALLOCATION_FAILURE;
  }
  ws.G = kova_mat_create(M, d);
  ws.L = kova_mat_create_from_scalar(d, d, rho);
  ws.values = kova_vect_create(static_cast<int>(N));
  ws.coef = kova_vect_create(p + 1);
  ws.means = kova_vect_create(d);
  ws.sds = kova_vect_create(d);
  ws.kappa = kova_vect_create(4);
  ws.basis = kova_basis_create_from_degree(0, p, 1);
  if (ws.G == nullptr || ws.L == nullptr || ws.values == nullptr || ws.coef == nullptr ||
      ws.means == nullptr || ws.sds == nullptr || ws.kappa == nullptr || ws.basis == nullptr)
    return MEMORY_ALLOCATION_FAILURE;

  // Correlation factor: with rho = 1 every asset loads on the first factor
  // (the matrix is singular); otherwise the Cholesky factor, refused when the
  // matrix is not positive definite.
  kova_mat_set_diag(ws.L, 1.0, 0);
  if (d > 1 && rho == 1.0) {
    kova_mat_set_zero(ws.L);
    for (int j = 0; j < d; j++) kova_mat_set(ws.L, j, 0, 1.0);
  } else if (kova_mat_chol(ws.L) != 0) {
    Fprintf(2, "The correlation matrix of the assets is not positive definite\n");
    return NON_DEFINITE_MATRIX;
  }

  // Canonical basis reduced by the first spot: function k is (x/x0)^k.
  KovaVect *centre = kova_vect_create_from_scalar(1, 0.0);
  KovaVect *width = kova_vect_create_from_scalar(1, spot->array[0]);
  const bool ok = centre != nullptr && width != nullptr;
  if (ok) kova_basis_set_reduced(ws.basis, centre, width);
  kova_vect_free(&centre);
  kova_vect_free(&width);
  if (!ok) return MEMORY_ALLOCATION_FAILURE;
  return 0;
}

// The prices at date t of a stored path.
const double *row(const KovaMat *m, int t, int d) { return m->array + static_cast<size_t>(t) * d; }

// The call on the maximum of the d prices x.
double max_call(const double *x, int d, double K) {
  double mx = x[0];
  for (int j = 1; j < d; j++) mx = std::fmax(mx, x[j]);
  return std::fmax(mx - K, 0.0);
}

// The one-step drift and volatility of each log-price.
struct LogSteps {
  std::vector<double> drift, vol;
};

// Forward paths from the spot, each from M x d correlated normals.
void forward_paths(Workspace &ws, const KovaVect *spot, KovaRng *rng, int M, const LogSteps &ls) {
  const int d = spot->size;
  kova_rng_sseed(rng, 0);
  const double *Lm = ws.L->array;
  for (KovaMat *path : ws.paths) {
    kova_mat_rng_normal(ws.G, M, d, rng);
    const double *Z = ws.G->array;
    double *x = path->array;
    for (int j = 0; j < d; j++) x[j] = spot->array[j];
    for (int t = 0; t < M; t++) {
      const double *z = Z + static_cast<size_t>(t) * d;
      for (int j = 0; j < d; j++) {
        double w = 0.0;
        for (int l = 0; l <= j; l++) w += Lm[j * d + l] * z[l];
        x[d + j] = x[j] * std::exp(ls.vol[j] * w + ls.drift[j]);
      }
      x += d;
    }
  }
}

// Fit at date t of the values, then the continuation values cont of date
// t - 1; date 0 is not an exercise date, so its continuation (which does not
// enter the path estimator) is not computed. 0 or COMPUTATION_FAILED after
// a message.
int fit_and_continue(Workspace &ws, JainOosterleeParams &params, const LogSteps &ls, int t,
                     double x0, double disc, std::vector<double> &cont) {
  const int d = params.d;
  if (regression(ws.coef, ws.basis, ws.paths.data(), ws.values, t, &params) != 0) {
    Fprintf(2, "The regression on the maximum of the assets failed\n");
    return COMPUTATION_FAILED;
  }
  if (t == 1) return 0;
  const int nf = ws.basis->len_T;
  const double *beta = ws.coef->array;
  for (int j = 0; j < d; j++) ws.sds->array[j] = ls.vol[j];
  for (size_t i = 0; i < ws.paths.size(); i++) {
    const double *x = row(ws.paths[i], t - 1, d);
    for (int j = 0; j < d; j++) ws.means->array[j] = std::log(x[j]) + ls.drift[j];
    moments_max(ws.kappa, ws.means, ws.sds, &params);
    const double *k = ws.kappa->array;
    double c = 0.0;
    for (int f = 0; f < nf; f++) {
      const double e = ws.basis->T->array[f];
      c += beta[f] * std::pow(x0, -e) * std::exp(e * k[0] + e * e * k[1] / 2) *
           (1 + e * e * e * k[2] / 6 + e * e * e * e * k[3] / 24);
    }
    cont[i] = disc * c;
  }
  return 0;
}

}  // namespace

int MC_JainOosterleeND(const BsndJainOosterleeRun &run, double *price, double *error) {
  const KovaVect *spot = run.spot, *sigma = run.sigma, *divid = run.divid;
  const double rho = run.rho, T = run.T, K = run.K, r = run.r;
  const int M = run.M, generator = run.generator, p = run.p;
  const long N = run.N;
  *price = 0.0;
  if (error != nullptr) *error = 0.0;
  const int d = spot->size;
  if (d < 1 || sigma->size != d || divid->size != d || M < 1 || N < 1 || p < 0 || N > 2147483647L ||
      generator < 0 || generator >= KOVA_RNG_NB_IDS || KovaRngArray[generator] == nullptr ||
      KovaRngArray[generator]->rand_or_quasi != KOVA_MC) {
    Fprintf(2,
            "Needs at least one path, one exercise date, an approximation order of at least 0 "
            "and a pseudo-random generator\n");
    return COMPUTATION_FAILED;
  }
  KovaRng *rng = KovaRngArray[generator];
  const size_t Nn = static_cast<size_t>(N);
  Workspace ws;
  if (const int err = prepare_workspace(ws, spot, M, N, rho, p)) return err;

  const double dt = T / M, sq = std::sqrt(dt), disc = std::exp(-r * dt);
  const double x0 = spot->array[0];
  LogSteps ls{std::vector<double>(d), std::vector<double>(d)};
  for (int j = 0; j < d; j++) {
    const double s = sigma->array[j];
    ls.drift[j] = (r - divid->array[j] - s * s / 2) * dt;
    ls.vol[j] = s * sq;
  }
  // The largest of the assets' own European calls with tau years left.
  auto floor = [&](const double *x, double tau) {
    double best = 0.0;
    for (int j = 0; j < d; j++) {
      const double q = divid->array[j], s = sigma->array[j];
      best = std::fmax(best, s > 0.0 ? kova_bs_call(x[j], K, tau, r, q, s)
                                     : x[j] * std::exp(-q * tau) - K * std::exp(-r * tau));
    }
    return best;
  };
  forward_paths(ws, spot, rng, M, ls);

  JainOosterleeParams params{r,
                             const_cast<KovaVect *>(spot),
                             T,
                             const_cast<KovaVect *>(sigma),
                             const_cast<KovaVect *>(divid),
                             K,
                             rho,
                             M,
                             p,
                             static_cast<int>(N),
                             d};
  std::vector<int> tau(Nn, M);
  std::vector<double> cont(Nn);
  double *V = ws.values->array;
  for (size_t i = 0; i < Nn; i++) V[i] = max_call(row(ws.paths[i], M, d), d, K);
  int st = fit_and_continue(ws, params, ls, M, x0, disc, cont);
  for (int t = M - 1; t >= 1 && st == 0; t--) {
    for (size_t i = 0; i < Nn; i++) {
      const double e = max_call(row(ws.paths[i], t, d), d, K);
      V[i] = std::fmax(e, cont[i]);
      if (e > 0.0 && e > cont[i] && e >= floor(row(ws.paths[i], t, d), T - t * dt)) tau[i] = t;
    }
    st = fit_and_continue(ws, params, ls, t, x0, disc, cont);
  }
  if (st != 0) return st;
  // The mean discounted payoff, with the sum of the assets' discounted
  // European calls at each path's stopping date as control variate (their
  // mean is known: the sum of today's calls).
  auto calls = [&](const double *x, double tau_left) {
    double c = 0.0;
    for (int j = 0; j < d; j++) {
      const double q = divid->array[j], s = sigma->array[j];
      c += s > 0.0 && tau_left > 0.0
               ? kova_bs_call(x[j], K, tau_left, r, q, s)
               : std::fmax(x[j] * std::exp(-q * tau_left) - K * std::exp(-r * tau_left), 0.0);
    }
    return c;
  };
  double sy = 0.0, sz = 0.0, szz = 0.0, syz = 0.0, syy = 0.0;
  for (size_t i = 0; i < Nn; i++) {
    const double disc_i = std::exp(-r * tau[i] * dt);
    const double *x = row(ws.paths[i], tau[i], d);
    const double y = disc_i * max_call(x, d, K), z = disc_i * calls(x, T - tau[i] * dt);
    sy += y;
    sz += z;
    szz += z * z;
    syz += y * z;
    syy += y * y;
  }
  const double n_paths = static_cast<double>(N), my = sy / n_paths, mz = sz / n_paths;
  const double vz = szz / n_paths - mz * mz, cyz = syz / n_paths - my * mz;
  const bool corrected = vz > 1e-14 * (szz / n_paths + 1e-300);
  *price = corrected ? my - cyz / vz * (mz - calls(spot->array, T)) : my;
  // The error of the cash flows' controlled mean (the policy's own noise,
  // fitted on the same paths, is not in it).
  if (error != nullptr) *error = control_variate_error(sy, sz, syy, syz, szz, n_paths, corrected);
  return quorvel_finite({*price});
}

int CALC_BSND_STDND_MC_JainOosterleeND(void *Opt, void *Mod, PricingMethod *met) {
  kResultPrice(met->Res) = 0.0;
  kResultErrorPrice(met->Res) = 0.0;
  if (const int st = bsnd_inputs_consistent(static_cast<const VAR *>(Mod)); st != 0) return st;
  const BsndInputs m = bsnd_model_inputs(static_cast<const VAR *>(Mod));
  const BsndOptionInputs o = bsnd_option_inputs(Opt, m);
  KovaVect spot = kova_vect_wrap_array(m.spot.data(), m.d);
  KovaVect sigma = kova_vect_wrap_array(m.sigma.data(), m.d);
  KovaVect divid = kova_vect_wrap_array(m.q.data(), m.d);
  double price = 0.0, error = 0.0;
  const int st = quorvel_guard([&] {
    const BsndJainOosterleeRun run{&spot,
                                   &sigma,
                                   &divid,
                                   m.rho,
                                   o.T,
                                   o.K,
                                   m.r,
                                   kNumberOfExerciseDates(met->Par),
                                   kNIterations(met->Par),
                                   kRandomGenerator(met->Par),
                                   kApproximationOrder(met->Par)};
    return MC_JainOosterleeND(run, &price, &error);
  });
  if (st != 0) return st;
  kResultPrice(met->Res) = price;
  kResultErrorPrice(met->Res) = error;
  return 0;
}

int CHK_OPT_BSND_STDND_MC_JainOosterleeND(Option *opt, Model *) {
  static const char *const names[] = {"CallMaximumAmer_nd", nullptr};
  return bsnd_stdnd_option_named(opt, names);
}

PricingMethod BSND_STDND_MC_JainOosterleeND = quorvel_method(
    "MC_JainOosterleeND", kParams, CALC_BSND_STDND_MC_JainOosterleeND, kResults,
    CHK_OPT_BSND_STDND_MC_JainOosterleeND, CHK_mc, quorvel_method_init_help<kParams, kHelp>);
