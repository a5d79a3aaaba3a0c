// European basket options and the American basket put as the solution
// u(t, x) of a backward stochastic differential equation with a linear
// driver (European) or a penalised driver (American), approximated on a
// polynomial basis in (t, x_1, ..., x_d) by Picard iterations with adaptive
// control variates: at each iteration the current expansion serves as a
// control variate, the remaining error is estimated by Monte Carlo at a set
// of random points, and the corrected values are fitted again on the basis
// by least squares. The price is the corrected value at (0, S0), the deltas
// the spatial derivatives of the final expansion there. The price's
// standard error is that of the last correction's mean at (0, S0): the
// expansion it corrects is its control variate.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/utilities/checked_size.h"
#include "common/math/utilities/sample_error.h"
#include "common/memory_budget.h"
#include "common/param_binder.h"
#include "common/size_limits.h"
#include "kova/kova_basis.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_rand.h"
#include "kova/kova_rng.h"
#include "kova/kova_vector.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"

namespace {

enum Param { RANDOM_GENERATOR = 0, BASIS, DEGREE, NB_OF_POINTS, NB_OF_MC, PENAL, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_enum_var("Basis", &QuorvelEnumBasis, 0),
                  quorvel_int_var("Degree", QUORVEL_INTEGERTYPE, 3),
                  quorvel_int_var("Nb of Points", QUORVEL_INTEGERTYPE, 500),
                  quorvel_int_var("nb of MC", QUORVEL_INTEGERTYPE, 100),
                  quorvel_real_var("Penal", QUORVEL_REALTYPE, 0.0)});
static_assert(kParams.n == NPAR);
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kBasis = quorvel_param<int>(kParams, BASIS, "Basis");
constexpr auto kDegree = quorvel_param<int>(kParams, DEGREE, "Degree");
constexpr auto kNbOfPoints = quorvel_param<int>(kParams, NB_OF_POINTS, "Nb of Points");
constexpr auto kNbOfMc = quorvel_param<int>(kParams, NB_OF_MC, "nb of MC");
constexpr auto kPenal = quorvel_param<double>(kParams, PENAL, "Penal");

enum Result { PRICE = 0, DELTA, ERROR_PRICE, NRES };
constexpr QuorvelVarList kResults = quorvel_list(
    {quorvel_result("Price"), quorvel_storage_var("Delta", QUORVEL_VECTORTYPE, QUORVEL_ITERABLE),
     quorvel_result("Error Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, PRICE, "Price");
constexpr auto kResultDelta = quorvel_param<KovaVect *>(kResults, DELTA, "Delta");
constexpr auto kResultErrorPrice = quorvel_param<double>(kResults, ERROR_PRICE, "Error Price");
static_assert(kResults.n == NRES);

constexpr int kMaxPoints = 2000;
constexpr int kMaxSamples = 30000;
constexpr int kPicardIterations = 5;
constexpr double kAmericanPenal = 1.5;

// Exercise kind (1 American, 0 European) for which "Penal" last received its
// default; -1 before the first initialisation.
int penal_kind = -1;

// On the first call the defaults, with "Penal" 1.5 for an American option
// and 0 for a European one. Later calls keep the user's values, except that
// an option of the other exercise kind brings that kind's default "Penal"
// back, so an American option priced after a European one is penalised.
// "Delta" follows the option's size.
int BSND_STDND_Init(PricingMethod *met, Option *opt) {
  const bool first = quorvel_method_defaults(met, kParams);
  int american = 0;
  if (opt != nullptr && opt->OptionParams != nullptr)
    american = kStdndExercise(opt->OptionParams) == 1 ? 1 : 0;
  if (first || american != penal_kind) {
    kPenal(met->Par) = american ? kAmericanPenal : 0.0;
    penal_kind = american;
  }
  bsnd_stdnd_size_result(kResultDelta(met->Res), bsnd_stdnd_option_size(opt));
  return 0;
}

// Storage of one run, released on every exit.
struct Workspace {
  KovaMat *L = nullptr, *points = nullptr, *hes = nullptr;
  KovaVect *times = nullptr, *lo = nullptr, *hi = nullptr, *xmin = nullptr, *xmax = nullptr,
           *alpha = nullptr, *values = nullptr, *grad = nullptr, *G = nullptr;
  KovaBasis *basis = nullptr;
  ~Workspace() {
    kova_mat_free(&L);
    kova_mat_free(&points);
    kova_mat_free(&hes);
    for (KovaVect **v : {&times, &lo, &hi, &xmin, &xmax, &alpha, &values, &grad, &G})
      kova_vect_free(v);
    kova_basis_free(&basis);
  }
};

struct Bsde {
  const BsndInputs &m;
  const BsndOptionInputs &o;
  bool american;
  double penal;
  KovaRng *rng;
  Workspace &ws;
  std::vector<double> corr;  // d x d correlation matrix

  // The driver f(y) with exercise value h.
  double driver(double y, double h) const {
    const double f = -m.r * y;
    return american ? f + penal * std::max(h - y, 0.0) : f;
  }
  double payoff(const double *x) const {
    const KovaVect v = kova_vect_wrap_array(x, m.d);
    return o.payoff->Compute(o.payoff->Par, &v);
  }
  // out := the prices at t1 of the assets at prices in at t0 (out may be in).
  void simul_asset(double *out, const double *in, double t0, double t1) const {
    const int d = m.d;
    kova_vect_rng_normal(ws.G, d, rng);
    const double dt = t1 - t0, sq = std::sqrt(std::max(dt, 0.0));
    const double *L = ws.L->array, *g = ws.G->array;
    for (int j = d - 1; j >= 0; j--) {
      double w = 0.0;
      for (int l = 0; l <= j; l++) w += L[j * d + l] * g[l];
      const double s = m.sigma[j];
      out[j] = in[j] * std::exp((m.r - m.q[j] - s * s / 2) * dt + s * sq * w);
    }
  }
};

// The method's parameters: the random generator, the basis and its degree,
// the points, the samples per point and the penalisation of the driver.
struct BsdeSettings {
  int generator, basis, degree, points, samples;
  double penal;
};

int bsde_labart(const BsndInputs &m, const BsndOptionInputs &o, const BsdeSettings &settings,
                double *price, std::vector<double> *delta, double *error) {
  const int generator = settings.generator, basis_key = settings.basis, degree = settings.degree,
            points = settings.points, samples = settings.samples;
  const double penal = settings.penal;
  *error = 0.0;
  const int d = m.d;
  const double T = o.T;
  if (generator < 0 || generator >= KOVA_RNG_NB_IDS || KovaRngArray[generator] == nullptr ||
      KovaRngArray[generator]->rand_or_quasi != KOVA_MC || degree < 0 || points < 1 ||
      samples < 1 || !(penal >= 0.0)) {
    Fprintf(2,
            "Needs a pseudo-random generator, a degree of at least 0, at least one point and "
            "one sample, and a non-negative penalisation\n");
    return COMPUTATION_FAILED;
  }
  const int Np = std::min(points, kMaxPoints);
  const int M = std::min(samples, kMaxSamples);
  KovaRng *rng = KovaRngArray[generator];
  Workspace ws;
  ws.L = kova_mat_create_from_zero(d, d);
  ws.points = kova_mat_create(Np, d + 1);
  ws.hes = kova_mat_create(d + 1, d + 1);
  ws.times = kova_vect_create(Np);
  ws.lo = kova_vect_create(d);
  ws.hi = kova_vect_create(d);
  ws.xmin = kova_vect_create(d + 1);
  ws.xmax = kova_vect_create(d + 1);
  ws.alpha = kova_vect_create(0);
  ws.values = kova_vect_create(Np);
  ws.grad = kova_vect_create(d + 1);
  ws.G = kova_vect_create(d);
  ws.basis = kova_basis_create_from_degree(basis_key, degree, d + 1);
  if (ws.basis == nullptr)
    Fprintf(0,
            "MC_BSDE_Labart_nd: no regression basis of \"Degree\" %d in %d variables (the "
            "degree must not be negative, and its functions must fit the memory budget); a "
            "smaller degree\n",
            degree, d + 1);
  if (ws.L == nullptr || ws.points == nullptr || ws.hes == nullptr || ws.times == nullptr ||
      ws.lo == nullptr || ws.hi == nullptr || ws.xmin == nullptr || ws.xmax == nullptr ||
      ws.alpha == nullptr || ws.values == nullptr || ws.grad == nullptr || ws.G == nullptr ||
      ws.basis == nullptr)
    return MEMORY_ALLOCATION_FAILURE;
  // Each sample of each point and iteration evaluates the expansion with its
  // gradient and Hessian: about nb_func (d + 1)^2 / 15 steps of the Monte
  // Carlo budget (measured: 1.6 microseconds at degree 3 in 3 assets). The
  // samples used (at most kMaxSamples) are refused past what fits in a
  // minute.
  {
    const double per_sample = kPicardIterations * static_cast<double>(Np) * ws.basis->nb_func *
                              (d + 1.0) * (d + 1.0) / 15.0;
    char why[160];
    std::snprintf(why, sizeof why,
                  "(with %d points and %d basis functions, more would take over a minute)", Np,
                  ws.basis->nb_func);
    const long long most = quorvel_count_within(QUORVEL_MC_MAX_WORK, per_sample);
    if (M > most) return quorvel_count_range_check("MC_BSDE_Labart_nd", "nb of MC", samples, 1,
                                                   std::min<long long>(kMaxSamples, most), why);
  }

  // Correlation and its lower factor (every asset on the first factor when
  // rho = 1).
  Bsde b{m, o, o.american == 1, penal, rng, ws, std::vector<double>(static_cast<size_t>(d) * d)};
  for (int i = 0; i < d; i++)
    for (int j = 0; j < d; j++) {
      b.corr[i * d + j] = i == j ? 1.0 : m.rho;
      kova_mat_set(ws.L, i, j, b.corr[i * d + j]);
    }
  if (d > 1 && m.rho == 1.0) {
    kova_mat_set_zero(ws.L);
    for (int j = 0; j < d; j++) kova_mat_set(ws.L, j, 0, 1.0);
  } else if (kova_mat_chol(ws.L) != 0) {
    Fprintf(2, "The correlation matrix of the assets is not positive definite\n");
    return NON_DEFINITE_MATRIX;
  }

  // Domain box of the prices: three deviations of the widest volatility
  // around the drifts of the extreme rates.
  const auto [smin, smax] = std::minmax_element(m.sigma.begin(), m.sigma.end());
  const auto [qmin, qmax] = std::minmax_element(m.q.begin(), m.q.end());
  const double sqT = std::sqrt(T);
  ws.xmin->array[0] = 0.0;
  ws.xmax->array[0] = T;
  for (int j = 0; j < d; j++) {
    ws.lo->array[j] = m.spot[j] * std::exp((m.r - *qmax - *smax * *smax / 2) * T - 3 * *smax * sqT);
    ws.hi->array[j] = m.spot[j] * std::exp((m.r - *qmin - *smin * *smin / 2) * T + 3 * *smax * sqT);
    ws.xmin->array[j + 1] = ws.lo->array[j];
    ws.xmax->array[j + 1] = ws.hi->array[j];
  }
  kova_basis_set_domain(ws.basis, ws.xmin, ws.xmax);

  // Points: Np times, then Np price vectors in the box; point 0 is (0, S0).
  kova_rng_sseed(rng, 0);
  kova_vect_rng_uni(ws.times, Np, 0.0, T, rng);
  {
    KovaMat *x = kova_mat_create(Np, d);
    if (x == nullptr) return MEMORY_ALLOCATION_FAILURE;
    kova_mat_rng_uni(x, Np, d, ws.lo, ws.hi, rng);
    for (int i = 0; i < Np; i++) {
      double *p = ws.points->array + static_cast<size_t>(i) * (d + 1);
      p[0] = ws.times->array[i];
      for (int j = 0; j < d; j++) p[j + 1] = x->array[static_cast<size_t>(i) * d + j];
    }
    kova_mat_free(&x);
  }
  ws.points->array[0] = 0.0;
  for (int j = 0; j < d; j++) ws.points->array[j + 1] = m.spot[j];

  std::vector<double> tx(d + 1), tT(d + 1), u(Np);
  double *Stau = tx.data() + 1, *ST = tT.data() + 1;
  const double *hes = ws.hes->array, *grad = ws.grad->array;
  const int n1 = d + 1;
  bool fitted = false;
  for (int it = 0; it < kPicardIterations; it++) {
    for (int i = 0; i < Np; i++) {
      const double *pt = ws.points->array + static_cast<size_t>(i) * n1;
      const double ti = pt[0], Di = T - ti;
      const double ui = fitted ? kova_basis_eval(ws.basis, ws.alpha, pt) : 0.0;
      double sum = 0.0, sum2 = 0.0;
      for (int s = 0; s < M; s++) {
        const double tau = kova_rng_uni_ab(ti, T, rng);
        b.simul_asset(Stau, pt + 1, ti, tau);
        b.simul_asset(ST, Stau, tau, T);
        const double h = b.payoff(Stau), gT = b.payoff(ST);
        if (!fitted) {
          const double term = gT + Di * b.driver(0.0, h);
          sum += term;
          sum2 += term * term;
          continue;
        }
        tx[0] = tau;
        double v = 0.0;
        kova_basis_eval_derivs(ws.basis, ws.alpha, tx.data(), &v, ws.grad, ws.hes);
        // The generator of the assets applied to the expansion.
        double Lu = grad[0];
        for (int j = 0; j < d; j++) {
          Lu += (m.r - m.q[j]) * Stau[j] * grad[j + 1];
          const double aj = Stau[j] * m.sigma[j];
          for (int l = 0; l < d; l++)
            Lu += 0.5 * aj * Stau[l] * m.sigma[l] * b.corr[j * d + l] * hes[(j + 1) * n1 + l + 1];
        }
        tT[0] = T;
        const double uT = kova_basis_eval(ws.basis, ws.alpha, tT.data());
        const double term = Di * (Lu + b.driver(v, h)) + gT - uT;
        sum += term;
        sum2 += term * term;
      }
      u[i] = ui + sum / M;
      if (i == 0) *error = sample_mean_error(sum, sum2, M);
      ws.values->array[i] = u[i];
    }
    if (kova_basis_fit_ls(ws.basis, ws.alpha, ws.points, ws.values) != 0) {
      Fprintf(2, "The least-squares fit of the approximation failed\n");
      return COMPUTATION_FAILED;
    }
    fitted = true;
  }
  *price = u[0];
  delta->assign(d, 0.0);
  for (int j = 0; j < d; j++)
    (*delta)[j] = kova_basis_eval_D(ws.basis, ws.alpha, ws.points->array, j + 1);
  int st = quorvel_finite({*price});
  for (int j = 0; j < d && st == 0; j++) st = quorvel_finite({(*delta)[j]});
  return st;
}

}  // namespace

int CALC_BSND_STDND_MC_BSDE_Labart(void *Opt, void *Mod, PricingMethod *met) {
  kResultPrice(met->Res) = 0.0;
  if (const int st = bsnd_inputs_consistent(static_cast<const VAR *>(Mod)); st != 0) return st;
  const BsndInputs m = bsnd_model_inputs(static_cast<const VAR *>(Mod));
  const BsndOptionInputs o = bsnd_option_inputs(Opt, m);
  double price = 0.0, error = 0.0;
  std::vector<double> delta;
  const int st = quorvel_guard([&] {
    return bsde_labart(m, o,
                       {.generator = kRandomGenerator(met->Par),
                        .basis = kBasis(met->Par),
                        .degree = kDegree(met->Par),
                        .points = kNbOfPoints(met->Par),
                        .samples = kNbOfMc(met->Par),
                        .penal = kPenal(met->Par)},
                       &price, &delta, &error);
  });
  if (st != 0) return st;
  kResultPrice(met->Res) = price;
  kResultErrorPrice(met->Res) = error;
  KovaVect *&out = kResultDelta(met->Res);
  if (out == nullptr) out = kova_vect_create_from_zero(m.d);
  if (out == nullptr || kova_vect_resize(out, m.d) != 0) return MEMORY_ALLOCATION_FAILURE;
  for (int j = 0; j < m.d; j++) out->array[j] = delta[j];
  return 0;
}

int CHK_OPT_BSND_STDND_MC_BSDE_Labart(Option *opt, Model *) {
  static const char *const names[] = {"CallBasketEuro_nd", "PutBasketEuro_nd", "PutBasketAmer_nd",
                                      nullptr};
  return bsnd_stdnd_option_named(opt, names);
}

PricingMethod BSND_STDND_MC_BSDE_Labart =
    quorvel_method("MC_BSDE_Labart_nd", kParams, CALC_BSND_STDND_MC_BSDE_Labart, kResults,
                   CHK_OPT_BSND_STDND_MC_BSDE_Labart, CHK_ok, BSND_STDND_Init);
