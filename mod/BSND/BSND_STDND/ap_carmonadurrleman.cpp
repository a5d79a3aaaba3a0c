// Lower bound of a European call or put on the arithmetic mean of d
// correlated Black-Scholes assets. The payoff is a sum of d + 1 signed
// log-normal terms (the assets and the strike); the bound is the maximum,
// over a direction u of the d + 1 Gaussian factors and a level theta, of
// sum_i eps_i X_i Phi(theta + sigma_i sqrt(T) (L_i . u)/|u|), found by
// nonlinear conjugate gradients with Brent line searches. The hedge ratios
// are those of the bound.
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/optimisation/conjugate_gradient.h"
#include "common/memory_budget.h"
#include "common/param_binder.h"
#include "common/size_limits.h"
#include "kova/kova_linalg.h"
#include "kova/kova_normal.h"
#include "kova/kova_vector.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"

namespace {

enum Result { LOWER_PRICE = 0, LOWER_DELTA, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Lower Price"),
                  quorvel_storage_var("Lower Delta", QUORVEL_VECTORTYPE, QUORVEL_ITERABLE)});
constexpr auto kResultLowerPrice = quorvel_param<double>(kResults, LOWER_PRICE, "Lower Price");
constexpr auto kResultLowerDelta = quorvel_param<KovaVect *>(kResults, LOWER_DELTA, "Lower Delta");
static_assert(kResults.n == NRES);

// The "Lower Delta" vector follows the option's size at every initialisation.
int BSND_STDND_Init(PricingMethod *met, Option *opt) {
  quorvel_method_defaults(met, quorvel_no_params);
  bsnd_stdnd_size_result(kResultLowerDelta(met->Res), bsnd_stdnd_option_size(opt));
  return 0;
}

using Vec = std::vector<double>;

// The d + 1 signed terms and the factor loadings of their logarithms.
struct Bound {
  int n = 0;          // d + 1 terms, term 0 the strike
  double sqT;         // sqrt(T)
  Vec X, sigma, eps;  // X in units of the sum of the amounts (see carmona_durrleman)
  Vec rac;            // n x n, row 0 and column 0 zero

  // z_i for the point v = (u_0 .. u_d, theta); also |u| and the products
  // row_i . u.
  void levels(const Vec &v, Vec &z, Vec &Lu, double &norm) const {
    double nn = 0.0;
    for (int j = 0; j < n; j++) nn += v[j] * v[j];
    norm = std::sqrt(nn);
    const double theta = v[n];
    for (int i = 0; i < n; i++) {
      double s = 0.0;
      for (int j = 0; j < n; j++) s += rac[i * n + j] * v[j];
      Lu[i] = s;
      z[i] = theta + (norm > 0.0 ? sigma[i] * sqT * s / norm : 0.0);
    }
  }
  double cost(const Vec &v) const {
    Vec z(n), Lu(n);
    double norm = 0.0;
    levels(v, z, Lu, norm);
    double s = 0.0;
    for (int i = 0; i < n; i++) s += eps[i] * X[i] * cdf_nor(z[i]);
    return -s;
  }
  void gradcost(const Vec &v, Vec &grad) const {
    Vec z(n), Lu(n);
    double norm = 0.0;
    levels(v, z, Lu, norm);
    grad.assign(n + 1, 0.0);
    if (norm == 0.0) return;
    for (int i = 0; i < n; i++) {
      const double w = eps[i] * X[i] * kova_normal_density(z[i]);
      grad[n] -= w;
      const double a = w * sigma[i] * sqT / norm;
      for (int j = 0; j < n; j++) grad[j] -= a * (rac[i * n + j] - Lu[i] * v[j] / (norm * norm));
    }
  }
};

int carmona_durrleman(const BsndInputs &m, const BsndOptionInputs &o, bool call, double *price,
                      Vec &delta) {
  const int d = m.d, n = d + 1;
  const double T = o.T;
  Bound B;
  B.n = n;
  B.sqT = std::sqrt(T);
  B.X.assign(n, 0.0);
  B.sigma.assign(n, 0.0);
  B.eps.assign(n, 0.0);
  B.rac.assign(static_cast<size_t>(n) * n, 0.0);
  const double w = 1.0 / d;
  Vec amount(n);
  amount[0] = o.K * std::exp(-m.r * T);
  for (int i = 1; i <= d; i++) amount[i] = w * m.spot[i - 1] * std::exp(-m.q[i - 1] * T);
  // The objective is minimised in units of the total amount: its gradient
  // is then of the order of one, so that the unit first step of each line
  // search stays on the scale of the Gaussian levels. In price units a deep
  // in-the-money option takes a first step far onto the plateau where every
  // normal distribution value is 1, and the search ends at the intrinsic
  // value.
  double total = 0.0;
  for (double a : amount) total += a;
  B.X[0] = amount[0] / total;
  B.eps[0] = call ? -1.0 : 1.0;
  for (int i = 1; i <= d; i++) {
    B.X[i] = amount[i] / total;
    B.sigma[i] = m.sigma[i - 1];
    B.eps[i] = call ? 1.0 : -1.0;
  }
  if (m.rho == 1.0) {
    for (int i = 1; i <= d; i++) B.rac[i * n + 1] = 1.0;
  } else {
    std::unique_ptr<KovaMat, void (*)(KovaMat *)> C(kova_mat_create_from_zero(d, d),
                                                    [](KovaMat *M) { kova_mat_free(&M); });
    if (C == nullptr) return MEMORY_ALLOCATION_FAILURE;
    for (int i = 0; i < d; i++)
      for (int j = 0; j < d; j++) kova_mat_set(C.get(), i, j, i == j ? 1.0 : m.rho);
    if (kova_mat_chol(C.get()) != 0) {
      Fprintf(0, "The correlation matrix of the assets is not positive definite\n");
      return NON_DEFINITE_MATRIX;
    }
    for (int i = 0; i < d; i++)
      for (int j = 0; j <= i; j++) B.rac[(i + 1) * n + j + 1] = kova_mat_get(C.get(), i, j);
  }
  Vec p(n + 1, 1.0 / std::sqrt(static_cast<double>(n)));
  p[n] = 0.0;
  const double fret = conjugate_gradient::polak_ribiere(
      [&](const Vec &x) { return B.cost(x); }, [&](const Vec &x, Vec &g) { B.gradcost(x, g); }, p,
      [](const char *text) { Fprintf(0, "%s", text); });
  *price = -fret * total;
  Vec z(n), Lu(n);
  double norm = 0.0;
  B.levels(p, z, Lu, norm);
  delta.assign(d, 0.0);
  for (int i = 1; i <= d; i++)
    delta[i - 1] = B.eps[i] * w * std::exp(-m.q[i - 1] * T) * cdf_nor(z[i]);
  for (double x : delta)
    if (!std::isfinite(x)) {
      Fprintf(0, "AP_CarmonaDurrleman_nd: a delta is not finite\n");
      return COMPUTATION_FAILED;
    }
  return quorvel_finite({*price});
}

}  // namespace

// The most assets: the two (d + 1)^2 matrices of the bound (the correlation
// and its Cholesky factor) within the memory budget, and the factor's d^3 / 3
// operations with the descent's d^2 per evaluation within a minute (2000
// assets price in about 2 seconds, d^3 = 1e11 in some 25).
static long long carmona_durrleman_most_assets() {
  const double memory = std::sqrt(static_cast<double>(quorvel_memory_budget()) / 16.0) - 1.0;
  return static_cast<long long>(std::fmin(memory, std::cbrt(1e11)));
}

int CALC_BSND_STDND_AP_CarmonaDurrleman(void *Opt, void *Mod, PricingMethod *met) {
  kResultLowerPrice(met->Res) = 0.0;
  if (const int st = quorvel_count_range_check(
          "AP_CarmonaDurrleman_nd", "Model Size",
          kBsndSize(static_cast<const VAR *>(Mod)), 1, carmona_durrleman_most_assets(),
          "(the correlation matrix and its factor within the memory budget and a minute)");
      st != 0)
    return st;
  if (const int st = bsnd_inputs_consistent(static_cast<const VAR *>(Mod)); st != 0) return st;
  const BsndInputs m = bsnd_model_inputs(static_cast<const VAR *>(Mod));
  const BsndOptionInputs o = bsnd_option_inputs(Opt, m);
  const bool call = o.payoff->Compute == CallBasket_nd;
  double price = 0.0;
  Vec delta;
  const int st = quorvel_guard([&] { return carmona_durrleman(m, o, call, &price, delta); });
  if (st != 0) return st;
  KovaVect *&out = kResultLowerDelta(met->Res);
  if (out == nullptr) out = kova_vect_create_from_zero(m.d);
  if (out == nullptr || kova_vect_resize(out, m.d) != 0) return MEMORY_ALLOCATION_FAILURE;
  for (int i = 0; i < m.d; i++) out->array[i] = delta[i];
  kResultLowerPrice(met->Res) = price;
  return 0;
}

int CHK_OPT_BSND_STDND_AP_CarmonaDurrleman(Option *opt, Model *) {
  static const char *const names[] = {"CallBasketEuro_nd", "PutBasketEuro_nd", nullptr};
  return bsnd_stdnd_option_named(opt, names);
}

PricingMethod BSND_STDND_AP_CarmonaDurrleman =
    quorvel_method("AP_CarmonaDurrleman_nd", quorvel_no_params, CALC_BSND_STDND_AP_CarmonaDurrleman,
                   kResults, CHK_OPT_BSND_STDND_AP_CarmonaDurrleman, CHK_ok, BSND_STDND_Init);
