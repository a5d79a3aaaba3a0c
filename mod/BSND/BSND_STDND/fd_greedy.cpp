// European basket options on up to five assets: the discounted put payoff
// times the Gaussian density of the log-prices, sampled on a tensor grid of
// a box, is replaced by a greedy sum of products of one-dimensional
// functions and integrated dimension by dimension. The call follows by
// parity.
#include <cmath>
#include <limits>
#include <memory>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/math/svd_approximation/svd_bs.h"
#include "common/memory_budget.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_tridiag.h"
#include "kova/kova_vector.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"

namespace {

enum Param { DISCRETIZATION_POINTS = 0, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Discretization points per dimension", QUORVEL_POSINTTYPE, 51)});
static_assert(kParams.n == NPAR);
constexpr auto kDiscretizationPoints =
    quorvel_param<int>(kParams, DISCRETIZATION_POINTS, "Discretization points per dimension");
enum Result_ { PRICE = 0, NRES };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, PRICE, "Price");
static_assert(kResults.n == NRES);

constexpr int kMaxAssets = 5;
// Half-width of the integration box in standard deviations of every
// log-return: the Gaussian mass outside it is below 1e-6 per dimension
// (three deviations would leave a bias near 1 % of a put's price).
constexpr double kBoxHalfWidth = 5.0;

constexpr char kHelp[] = "FD_svd_bs";

// Intervals per standard deviation of the box that resolve the put's kink:
// 0.6, 7 points over the 10 deviations (6 points leave the call 6% off at a
// maturity of 0.25, 5 points 15% at the defaults; 7 points within 2.1% at
// volatilities 0.2 and 0.4 and maturities 0.25 and 1).
constexpr double kIntervalsPerDeviation = 0.6;

// The basket put at the point x of the unit cube (log-prices from the
// model's log-drifts, which hold the dividend yields) times the discounted
// density of the standardised coordinates there.
double PrixPut_model_log(const KovaVect *x, const svd_bs::LogBS_Model &model,
                         const svd_bs::Option &option) {
  const int d = x->size;
  const double sT = std::sqrt(option.T);
  double basket = 0.0;
  for (int i = 0; i < d; i++) {
    const double y = model.lo + x->array[i] * (model.hi - model.lo);
    basket += option.S0->array[i] * std::exp(model.mu->array[i] + y * model.sigma->array[i] * sT);
  }
  const double put = option.K - basket / d;
  if (put <= 0.0) return 0.0;
  return put * model.density(x, option.T);
}

}  // namespace

// Basket put price of the assets with spots S0, volatilities sigma and
// continuous dividend yields q under the common correlation rho, on N points
// per dimension. Returns 0, or an error index.
int GreedySvd(const KovaVect *S0, const KovaVect *sigma, const KovaVect *q, int N, double *price,
              double K, double T, double r, double rho) {
  const int d = S0->size;
  if (N < 2) {
    Fprintf(0, "At least 2 discretization points per dimension are needed\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  // The stored data points are at most N^d, with d indices and one value each.
  const double points = std::pow(static_cast<double>(N), d);
  if (!(points * (d * sizeof(int) + 2 * sizeof(double)) < 1e18)) {
    Fprintf(0,
            "FD_Greedy: %d points per dimension in %d dimensions are %g data points, beyond "
            "any memory budget; fewer points\n",
            N, d, points);
    return MEMORY_ALLOCATION_FAILURE;
  }
  if (const int st = quorvel_check_budget(
          static_cast<std::size_t>(points * (d * sizeof(int) + 2 * sizeof(double))));
      st != 0)
    return st;
  const double lo = -kBoxHalfWidth, hi = kBoxHalfWidth;
  std::unique_ptr<KovaTridiagMat, void (*)(KovaTridiagMat *)> mass(
      svd_bs::initialise_mass_matrix(N), [](KovaTridiagMat *M) { kova_tridiag_mat_free(&M); });
  if (mass == nullptr) return MEMORY_ALLOCATION_FAILURE;
  svd_bs::Option option(K, T, S0, lo, hi);
  svd_bs::LogBS_Model model(r, rho, sigma, T, lo, hi);
  if (!std::isfinite(model.det) || model.det <= 0.0) {
    Fprintf(0, "The covariance matrix of the assets is not positive definite\n");
    return NON_DEFINITE_MATRIX;
  }
  // Log-drifts with the dividend yields, before the grid is built from them.
  for (int i = 0; i < d; i++) {
    const double s = sigma->array[i];
    model.mu->array[i] = (r - q->array[i] - 0.5 * s * s) * T;
  }
  svd_bs::non_linear_approximation approx(d, N, PrixPut_model_log, model, option, 1);
  if (approx.failed != 0) return MEMORY_ALLOCATION_FAILURE;
  approx.svd_decomposition(mass.get());
  *price = approx.svd_integral();
  return quorvel_finite({*price});
}

int CALC_BSND_STDND_FD_GreedySvd(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  if (kBsndSize(mod) > kMaxAssets) return MODEL_SIZE_TOO_LARGE;
  kResultPrice(met->Res) = 0.0;
  if (const int st = bsnd_inputs_consistent(mod); st != 0) return st;
  const BsndInputs in = bsnd_model_inputs(mod);
  if (in.d > kMaxAssets) return MODEL_SIZE_TOO_LARGE;
  const BsndOptionInputs o = bsnd_option_inputs(Opt, in);
  const int d = in.d;
  const int points = kDiscretizationPoints(met->Par);
  if (const int st = quorvel_grid_count_check(
          "FD_Greedy", "Discretization points per dimension", points,
          1 + quorvel_grid_min_intervals(2 * kBoxHalfWidth, 1.0, kIntervalsPerDeviation, 1),
          std::numeric_limits<int>::max(), kIntervalsPerDeviation,
          "a standard deviation of each log-return (the box spans 10; the memory budget bounds "
          "the points^assets)",
          1.0);
      st != 0)
    return st;
  return quorvel_guard([&] {
    auto vect = [](const std::vector<double> &x) {
      return std::unique_ptr<KovaVect, void (*)(KovaVect *)>(
          kova_vect_create_from_ptr(static_cast<int>(x.size()), x.data()),
          [](KovaVect *v) { kova_vect_free(&v); });
    };
    auto S0 = vect(in.spot), sigma = vect(in.sigma), q = vect(in.q);
    if (S0 == nullptr || sigma == nullptr || q == nullptr) return int(MEMORY_ALLOCATION_FAILURE);
    double put = 0.0;
    const int st = GreedySvd(S0.get(), sigma.get(), q.get(), kDiscretizationPoints(met->Par), &put,
                             o.K, o.T, in.r, in.rho);
    if (st != 0) return st;
    double price = put;
    if (o.payoff->Compute == CallBasket_nd) {
      // Parity with the basket's forward, each asset discounted by its own
      // dividend yield.
      double forward = 0.0;
      for (int i = 0; i < d; i++) forward += in.spot[i] * std::exp(-in.q[i] * o.T);
      price = put + forward / d - o.K * std::exp(-in.r * o.T);
    }
    kResultPrice(met->Res) = price;
    return int(QUORVEL_OK);
  });
}

int CHK_OPT_BSND_STDND_FD_GreedySvd(Option *opt, Model *) {
  static const char *const names[] = {"CallBasketEuro_nd", "PutBasketEuro_nd", nullptr};
  return bsnd_stdnd_option_named(opt, names);
}

PricingMethod BSND_STDND_FD_GreedySvd = quorvel_method(
    "FD_Greedy", kParams, CALC_BSND_STDND_FD_GreedySvd, kResults, CHK_OPT_BSND_STDND_FD_GreedySvd,
    CHK_split, quorvel_method_init_help<kParams, kHelp>);
