// Monte Carlo of a European option on several assets with adaptive
// importance sampling: a constant drift is added to the independent
// Brownian motions that drive the assets, chosen by Newton's method to
// minimise the sample variance of the re-weighted payoff; the same Gaussian
// sample serves for the search and for the estimate.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/mc_framework/mc_newton.h"
#include "common/math/mc_paths/bs_path.h"
#include "common/memory_budget.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_linalg.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/BSND/BSND_STDND/bsnd_importance.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"

namespace {

// Prices a European option twice over one stored Gaussian sample: jourdain_davure first evaluates
// the undrifted payoffs, hands them with the sample to bsnd_is_drift for a drift theta, then
// reprices the same rows under theta and multiplies each payoff by its likelihood ratio. The
// sample must therefore stay unchanged between the two passes. The CALC function reads the market,
// option and method parameters, runs this and copies the estimate into the results only on
// success.
enum Param { RANDOM_GENERATOR = 0, N_ITERATIONS, CONFIDENCE_VALUE, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_int_var("N iterations", QUORVEL_POSINTTYPE, 10000),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
static_assert(kParams.n == NPAR);
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kNIterations = quorvel_param<int>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kConfidenceValue =
    quorvel_param<double>(kParams, CONFIDENCE_VALUE, "Confidence Value");

enum Result { PRICE = 0, ERROR_PRICE, INF_PRICE, SUP_PRICE, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price"),
                  quorvel_result("Inf Price"), quorvel_result("Sup Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, PRICE, "Price");
constexpr auto kResultErrorPrice = quorvel_param<double>(kResults, ERROR_PRICE, "Error Price");
constexpr auto kResultInfPrice = quorvel_param<double>(kResults, INF_PRICE, "Inf Price");
constexpr auto kResultSupPrice = quorvel_param<double>(kResults, SUP_PRICE, "Sup Price");
static_assert(kResults.n == NRES);

// kova_mat_free takes the address of a pointer; the by-value parameter supplies one, so the
// unique_ptr itself is left alone.
struct MatFree {
  void operator()(KovaMat *m) const { kova_mat_free(&m); }
};
struct VectFree {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};
using MatPtr = std::unique_ptr<KovaMat, MatFree>;
using VectPtr = std::unique_ptr<KovaVect, VectFree>;

// error is the standard error of the price, not the half-width of the interval: inf and sup lie z
// errors below and above price.
struct Estimate {
  double price = 0.0, error = 0.0, inf = 0.0, sup = 0.0;
};

// Returns 0 or an error status; every return before the last lines leaves *out untouched.
int jourdain_davure(const BsndInputs &m, const BsndOptionInputs &o, int gen, long N,
                    double confidence, Estimate *out) {
  const int d = m.d;
  const double T = o.T;
  if (N < 1) {
    Fprintf(0, "N iterations must be at least 1\n");
    return COMPUTATION_FAILED;
  }
  // Written as a negation so that NaN is refused too. A confidence of 1 would ask for the normal
  // quantile at 1, which is infinite.
  if (!(confidence > 0.0 && confidence < 1.0)) {
    Fprintf(0, "Confidence Value must lie strictly between 0 and 1\n");
    return COMPUTATION_FAILED;
  }
  // Counts the two large blocks, N x d normals and N payoffs; the cast makes the product 64-bit
  // before it is formed.
  quorvel_reserve(quorvel_bytes(N * static_cast<long long>(d + 1), sizeof(double)));

  MatPtr L(kova_mat_create_from_zero(d, d)), path(kova_mat_create_from_zero(2, d)),
      g(kova_mat_create_from_zero(1, d)), sample(kova_mat_new());
  VectPtr spot(kova_vect_create_from_ptr(d, m.spot.data())),
      sigma(kova_vect_create_from_ptr(d, m.sigma.data())),
      divid(kova_vect_create_from_ptr(d, m.q.data())), theta(kova_vect_create_from_zero(d));
  if (!L || !path || !g || !sample || !spot || !sigma || !divid || !theta)
    return MEMORY_ALLOCATION_FAILURE;
  for (int i = 0; i < d; i++)
    for (int j = 0; j < d; j++) kova_mat_set(L.get(), i, j, i == j ? 1.0 : m.rho);
  // With rho = 1 the correlation matrix is all ones, hence singular, and Cholesky cannot be relied
  // on. A first column of ones with zeros elsewhere still satisfies L L' = correlation.
  if (m.rho == 1.0) {
    // Every asset loads on the first factor.
    kova_mat_set_zero(L.get());
    for (int i = 0; i < d; i++) kova_mat_set(L.get(), i, 0, 1.0);
  } else if (kova_mat_chol(L.get()) != 0) {
    Fprintf(0, "The correlation matrix of the assets is not positive definite\n");
    return NON_DEFINITE_MATRIX;
  }
  BsPathModel model{spot.get(), L.get(), sigma.get(), m.r, divid.get(), d, 1};

  if (kova_rand_init(gen, d, N) != 0) return COMPUTATION_FAILED;
  kova_mat_rand_normal(sample.get(), static_cast<int>(N), d, gen);
  if (sample->m != N || sample->n != d) return MEMORY_ALLOCATION_FAILURE;

  // Payoff at maturity of each sample, without drift.
  std::vector<double> f(N);
  // Copies row i of the sample into g and builds a path with one step of length T, so row 1 of
  // path, starting at offset d, holds the prices at maturity. A null drift gives the pilot payoff.
  // g and path are shared by all calls, so each call overwrites the last.
  auto terminal_payoff = [&](long i, const KovaVect *drift, double *value) {
    for (int j = 0; j < d; j++) g->array[j] = sample->array[i * d + j];
    if (const int st = quorvel_bs_path(path.get(), &model, g.get(), drift, T); st != 0) return st;
    const KovaVect last = kova_vect_wrap_array(path->array + d, d);
    *value = o.payoff->Compute(o.payoff->Par, &last);
    return 0;
  };
  for (long i = 0; i < N; i++)
    if (const int st = terminal_payoff(i, nullptr, &f[i]); st != 0) return st;

  int iterations = 0;
  // The search sees only the undrifted payoffs and their normals, so the pilot loop must have
  // filled f completely.
  if (const int st = bsnd_is_drift(f.data(), sample->array, N, d, T, theta->array, &iterations);
      st != 0)
    return st;

  double th2 = 0.0;
  for (int j = 0; j < d; j++) th2 += theta->array[j] * theta->array[j];
  const double sqT = std::sqrt(T);
  double sum = 0.0, sum2 = 0.0;
  for (long i = 0; i < N; i++) {
    double payoff = 0.0;
    if (const int st = terminal_payoff(i, theta.get(), &payoff); st != 0) return st;
    double tg = 0.0;
    for (int j = 0; j < d; j++) tg += theta->array[j] * sample->array[i * d + j];
    // Ratio of the normal densities at g + sqrt(T) theta and at g, which keeps the mean equal to
    // that of the undrifted payoff. With d = 1, T = 1, theta = 0.5 and g = 1 it is exp(-0.125 -
    // 0.5), about 0.535.
    const double h = payoff * std::exp(-0.5 * th2 * T - sqT * tg);
    sum += h;
    sum2 += h * h;
  }
  const double disc = std::exp(-m.r * T);
  const double price = disc * sum / N;
  const double var = disc * disc * sum2 / N - price * price;
  // Rounding can push the variance slightly below zero when the weighted payoffs are nearly
  // constant; clamping keeps the square root real.
  const double error = std::sqrt((var > 0.0 ? var : 0.0) / N);
  // Two-sided quantile: confidence 0.95 leaves 0.025 in each tail, so z is the quantile at 0.975,
  // about 1.96.
  const double z = kova_inv_cdfnor(1.0 - (1.0 - confidence) / 2.0);
  out->price = price;
  out->error = error;
  out->inf = price - z * error;
  out->sup = price + z * error;
  return quorvel_finite({price, error, out->inf, out->sup});
}

}  // namespace

// Newton's method on T |theta|^2 / 2 + log s(theta), where s is the mean of f^2 exp(-sqrt(T)
// theta.G); this is the log of the weighted payoff's second moment. theta ends at the last step
// applied, and *iterations counts those steps. The result is 0 even if the loop stops early.
int bsnd_is_drift(const double *f, const double *G, long N, int d, double T, double *theta,
                  int *iterations) {
  *iterations = 0;
  for (int j = 0; j < d; j++) theta[j] = 0.0;
  MatPtr A(kova_mat_create_from_zero(d, d));
  VectPtr y(kova_vect_create_from_zero(d));
  if (!A || !y) return MEMORY_ALLOCATION_FAILURE;
  std::vector<double> gv(d), H(static_cast<size_t>(d) * d);
  const double sqT = std::sqrt(T);
  for (int it = 0; it < 30; it++) {
    double s = 0.0;
    std::fill(gv.begin(), gv.end(), 0.0);
    std::fill(H.begin(), H.end(), 0.0);
    for (long i = 0; i < N; i++) {
      // A zero payoff adds nothing to the sums but still counts in the divisor N.
      if (f[i] == 0.0) continue;
      const double *Gi = G + i * d;
      double tg = 0.0;
      for (int j = 0; j < d; j++) tg += theta[j] * Gi[j];
      const double w = f[i] * f[i] * std::exp(-sqT * tg);
      s += w;
      for (int j = 0; j < d; j++) {
        gv[j] += w * Gi[j];
        const double wg = w * Gi[j];
        // Only the lower triangle is accumulated; the matrix A is filled symmetrically from it
        // below.
        for (int k = 0; k <= j; k++) H[j * d + k] += wg * Gi[k];
      }
    }
    s /= N;
    for (int j = 0; j < d; j++) gv[j] *= sqT / N;
    for (int j = 0; j < d; j++)
      for (int k = 0; k <= j; k++) H[j * d + k] *= T / N;
    // Reached with s = 0 when every payoff is zero: theta then stays at zero and the estimate is
    // plain Monte Carlo. The test also stops on NaN and infinity, before s is used as a divisor.
    if (!(s >= 2.220446049250313e-16) || !std::isfinite(s)) break;
    double e = 0.0;
    for (int j = 0; j < d; j++) {
      // Gradient divided by T. The matrix below is the Hessian divided by the same T, so the
      // factor cancels in the Newton step.
      y->array[j] = theta[j] - gv[j] / (T * s);
      e += y->array[j] * y->array[j];
      for (int k = 0; k <= j; k++) {
        // Identity plus the covariance of G under the weights w, which is why the objective is
        // convex.
        const double a =
            (j == k ? 1.0 : 0.0) + H[j * d + k] / (T * s) - gv[j] * gv[k] / (T * s * s);
        kova_mat_set(A.get(), j, k, a);
        kova_mat_set(A.get(), k, j, a);
      }
    }
    e = std::sqrt(e);
    if (!mc_newton_solve(A.get(), y.get())) break;
    for (int j = 0; j < d; j++) theta[j] -= y->array[j];
    *iterations = it + 1;
    // e is the gradient norm before this step, so the step just taken is kept when the test
    // passes.
    if (e < d * 1e-8) break;
  }
  return 0;
}

// The results are zeroed first and written only after a zero status, so a failed run leaves zeros.
int CALC_BSND_STDND_MC_Jourdain_Davure(void *Opt, void *Mod, PricingMethod *met) {
  for (int k = 0; k < NRES; k++) met->Res[k].Vvalue.V_DOUBLE = 0.0;  // raw: every result cleared
  if (const int st = bsnd_inputs_consistent(static_cast<const VAR *>(Mod)); st != 0) return st;
  const BsndInputs m = bsnd_model_inputs(static_cast<const VAR *>(Mod));
  const BsndOptionInputs o = bsnd_option_inputs(Opt, m);
  Estimate e;
  const int st = quorvel_guard([&] {
    return jourdain_davure(m, o, kRandomGenerator(met->Par), kNIterations(met->Par),
                           kConfidenceValue(met->Par), &e);
  });
  if (st != 0) return st;
  kResultPrice(met->Res) = e.price;
  kResultErrorPrice(met->Res) = e.error;
  kResultInfPrice(met->Res) = e.inf;
  kResultSupPrice(met->Res) = e.sup;
  return 0;
}

// Gives 0 when the name test returns 0 for the two baskets listed; otherwise the exercise
// parameter decides, 0 giving 0 and other values 1.
int CHK_OPT_BSND_STDND_MC_Jourdain_Davure(Option *opt, Model *) {
  static const char *const names[] = {"CallBasketEuro_nd", "PutBasketEuro_nd", nullptr};
  if (bsnd_stdnd_option_named(opt, names) == 0) return 0;
  return kStdndExercise(opt->OptionParams) == 0 ? 0 : 1;
}

PricingMethod BSND_STDND_MC_Jourdain_Davure =
    quorvel_method("MC_JourdainDavure", kParams, CALC_BSND_STDND_MC_Jourdain_Davure, kResults,
                   CHK_OPT_BSND_STDND_MC_Jourdain_Davure, CHK_ok, quorvel_method_init<kParams>);
