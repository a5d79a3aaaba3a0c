// Closed-form approximation of European multi-asset spread options: a call
// pays (S_1 - S_2 - ... - S_d - K)^+. The exercise boundary is replaced by
// its second-order expansion in the Gaussian factors of the subtracted
// assets, and the exercise probabilities under the measures of the first
// asset, of each subtracted asset and of the bond are second-order
// corrections of a normal distribution function. The put follows by parity.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/param_binder.h"
#include "kova/kova_normal.h"
#include "kova/kova_vector.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"

namespace {

enum Result { PRICE = 0, DELTAS, NRES };
constexpr QuorvelVarList kResults = quorvel_list(
    {quorvel_result("Price"), quorvel_storage_var("Deltas", QUORVEL_VECTORTYPE, QUORVEL_ITERABLE)});
constexpr auto kResultPrice = quorvel_param<double>(kResults, PRICE, "Price");
constexpr auto kResultDeltas = quorvel_param<KovaVect *>(kResults, DELTAS, "Deltas");
static_assert(kResults.n == NRES);

// The "Deltas" vector follows the option's size at every initialisation.
int BSND_STDND_Init(PricingMethod *met, Option *opt) {
  quorvel_method_defaults(met, quorvel_no_params);
  bsnd_stdnd_size_result(kResultDeltas(met->Res), bsnd_stdnd_option_size(opt));
  return 0;
}

// Small dense square matrices, row-major.
using Mat = std::vector<double>;

Mat mat_mul(const Mat &A, const Mat &B, int m) {
  Mat P(static_cast<size_t>(m) * m, 0.0);
  for (int i = 0; i < m; i++)
    for (int k = 0; k < m; k++)
      for (int j = 0; j < m; j++) P[i * m + j] += A[i * m + k] * B[k * m + j];
  return P;
}
std::vector<double> mat_vec(const Mat &A, const std::vector<double> &x, int m) {
  std::vector<double> y(m, 0.0);
  for (int i = 0; i < m; i++)
    for (int j = 0; j < m; j++) y[i] += A[i * m + j] * x[j];
  return y;
}
double dot(const std::vector<double> &a, const std::vector<double> &b) {
  double s = 0.0;
  for (size_t i = 0; i < a.size(); i++) s += a[i] * b[i];
  return s;
}

struct Spread {
  int m;
  Mat Q, Q2;
  double trQ, trQ2;

  // The corrected exercise probability for the shift delta and the vector u.
  double J(double delta, const std::vector<double> &u) const {
    const double kappa = 1.0 / (1.0 + dot(u, u));
    const double sk = std::sqrt(kappa);
    const double z = delta * sk;
    const double P = dot(u, mat_vec(Q, u, m));
    const double R = dot(u, mat_vec(Q2, u, m));
    const double d2 = delta * delta;
    const double B = (((2.0 - 3.0 * d2) * kappa + 9.0) - (4.0 - d2) * d2 * kappa * kappa) * kappa *
                         kappa * P * P +
                     2.0 * trQ2 - 4.0 * kappa * (1.0 - kappa) * (1.0 - trQ) * P -
                     2.0 * kappa * ((1.0 - 2.0 * d2) * kappa + 5.0) * R;
    return cdf_nor(z) + kova_normal_density(z) *
                            ((d2 * kappa - 1.0) * kappa * sk * P - 0.5 * delta * kappa * sk * B);
  }
};

}  // namespace

int CALC_BSND_STDND_AP_MultiSpread(void *Opt, void *Mod, PricingMethod *met) {
  kResultPrice(met->Res) = 0.0;
  if (const int st = bsnd_inputs_consistent(static_cast<const VAR *>(Mod)); st != 0) return st;
  const BsndInputs in = bsnd_model_inputs(static_cast<const VAR *>(Mod));
  const BsndOptionInputs o = bsnd_option_inputs(Opt, in);
  const int d = in.d, m = d - 1;
  if (d < 2) {
    Fprintf(0, "A spread option needs at least 2 assets\n");
    return COMPUTATION_FAILED;
  }
  const bool call = o.payoff->Compute == CallMultiSpread_nd;
  const double T = o.T, K = o.K, r = in.r, rho = in.rho;
  // The correlation matrix of all d assets must be positive definite (it
  // holds those of the subtracted assets and the conditional variance s^2).
  if (!(rho < 1.0 && 1.0 + (d - 1) * rho > 0.0)) {
    Fprintf(0, "The correlation matrix of the assets is not positive definite\n");
    return NON_DEFINITE_MATRIX;
  }
  std::vector<double> v(d), mu(d), F(d);
  for (int i = 0; i < d; i++) {
    v[i] = in.sigma[i] * std::sqrt(T);
    mu[i] = std::log(in.spot[i]) + (r - in.q[i]) * T - 0.5 * v[i] * v[i];
    F[i] = std::exp(mu[i]);
  }
  // Subtracted assets k = 0..m-1 stand for assets 2..d. C = (1 - rho) I +
  // rho 1 1^T; c = rho 1; x = C^-1 c and the principal square root X of C
  // in closed form (C has the eigenvalues 1 - rho and 1 + (m - 1) rho, the
  // latter on the vector of ones).
  const double lam1 = 1.0 - rho, lamN = 1.0 + (m - 1) * rho;
  Mat C(static_cast<size_t>(m) * m), X(static_cast<size_t>(m) * m);
  const double sq1 = std::sqrt(lam1), sqN = std::sqrt(lamN);
  for (int k = 0; k < m; k++)
    for (int l = 0; l < m; l++) {
      C[k * m + l] = k == l ? 1.0 : rho;
      X[k * m + l] = (k == l ? sq1 : 0.0) + (sqN - sq1) / m;
    }
  const std::vector<double> c(m, rho), x(m, rho / lamN);
  const double s = std::sqrt(1.0 - dot(c, x));
  double sumF = K;
  for (int k = 1; k < d; k++) sumF += F[k];
  const double A = sumF * v[0];
  std::vector<double> g(m);
  for (int k = 0; k < m; k++) g[k] = F[k + 1] * v[k + 1] / A;
  Mat E(static_cast<size_t>(m) * m);
  for (int k = 0; k < m; k++)
    for (int l = 0; l < m; l++) {
      const double D = (k == l ? v[k + 1] * v[k + 1] * F[k + 1] / A : 0.0) - v[0] * g[k] * g[l];
      E[k * m + l] = -D / (2.0 * s);
    }
  const double alpha = (mu[0] - std::log(sumF)) / (s * v[0]);
  std::vector<double> w0(m);
  for (int k = 0; k < m; k++) w0[k] = (x[k] - g[k]) / s;

  Spread sp;
  sp.m = m;
  sp.Q = mat_mul(mat_mul(X, E, m), X, m);
  sp.Q2 = mat_mul(sp.Q, sp.Q, m);
  sp.trQ = sp.trQ2 = 0.0;
  for (int k = 0; k < m; k++) {
    sp.trQ += sp.Q[k * m + k];
    sp.trQ2 += sp.Q2[k * m + k];
  }
  const double alpha1 = alpha + sp.trQ;
  const std::vector<double> b = mat_vec(X, w0, m);

  // u = X (2 v E col) + b and w = v E col + w0 for a column col of C (or c).
  auto term = [&](double vi, const std::vector<double> &col, std::vector<double> &w) {
    const std::vector<double> Ec = mat_vec(E, col, m);
    std::vector<double> twice(m);
    w.assign(m, 0.0);
    for (int k = 0; k < m; k++) {
      w[k] = vi * Ec[k] + w0[k];
      twice[k] = 2.0 * vi * Ec[k];
    }
    std::vector<double> u = mat_vec(X, twice, m);
    for (int k = 0; k < m; k++) u[k] += b[k];
    return u;
  };
  std::vector<double> w;
  const std::vector<double> u1 = term(v[0], c, w);
  const double J1 = sp.J((s + dot(c, w)) * v[0] + alpha1, u1);
  std::vector<double> J(d);
  J[0] = J1;
  for (int k = 0; k < m; k++) {
    const std::vector<double> ck(C.begin() + k * m, C.begin() + (k + 1) * m);
    const std::vector<double> uk = term(v[k + 1], ck, w);
    J[k + 1] = sp.J(v[k + 1] * dot(ck, w) + alpha1, uk);
  }
  const double JK = sp.J(alpha1, b);

  std::vector<double> df(d);
  for (int i = 0; i < d; i++) df[i] = std::exp(-in.q[i] * T);
  double price = in.spot[0] * df[0] * J[0] - K * std::exp(-r * T) * JK;
  for (int k = 1; k < d; k++) price -= in.spot[k] * df[k] * J[k];
  std::vector<double> delta(d);
  delta[0] = df[0] * J[0];
  for (int k = 1; k < d; k++) delta[k] = -df[k] * J[k];
  if (!call) {
    // Parity with the forward of the spread, each asset discounted by its
    // own dividend yield.
    price += K * std::exp(-r * T) - in.spot[0] * df[0];
    for (int k = 1; k < d; k++) price += in.spot[k] * df[k];
    delta[0] -= df[0];
    for (int k = 1; k < d; k++) delta[k] += df[k];
  }
  for (double dv : delta)
    if (!std::isfinite(dv)) {
      Fprintf(0, "AP_MultiSpread: a delta is not finite\n");
      return COMPUTATION_FAILED;
    }
  if (const int st = quorvel_finite({price}); st != 0) return st;
  KovaVect *&out = kResultDeltas(met->Res);
  if (out == nullptr) out = kova_vect_create_from_zero(d);
  if (out == nullptr || kova_vect_resize(out, d) != 0) return MEMORY_ALLOCATION_FAILURE;
  for (int i = 0; i < d; i++) out->array[i] = delta[i];
  kResultPrice(met->Res) = price;
  return 0;
}

int CHK_OPT_BSND_STDND_AP_MultiSpread(Option *opt, Model *) {
  static const char *const names[] = {"CallMultiSpreadEuro_nd", "PutMultiSpreadEuro_nd", nullptr};
  return bsnd_stdnd_option_named(opt, names);
}

PricingMethod BSND_STDND_AP_MultiSpread =
    quorvel_method("AP_MultiSpread", quorvel_no_params, CALC_BSND_STDND_AP_MultiSpread, kResults,
                   CHK_OPT_BSND_STDND_AP_MultiSpread, CHK_ok, BSND_STDND_Init);
