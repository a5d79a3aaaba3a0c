// Shared pieces of the American Monte Carlo methods of BSND_STDND.
#include "mod/BSND/BSND_STDND/bsnd_amer_mc.h"

#include <algorithm>
#include <cmath>

#include "common/math/utilities/sample_error.h"
#include "kova/kova_bs.h"
#include "opt/STDND/STDND.h"

namespace {

// Black-Scholes call or put, the discounted intrinsic value of the forward
// without volatility.
double bs_call_put(bool call, double x, double K, double tau, double r, double q, double sigma) {
  if (!(sigma * std::sqrt(tau) > 1e-12)) {
    const double fwd = x * std::exp(-q * tau), dK = K * std::exp(-r * tau);
    return std::max(call ? fwd - dK : dK - fwd, 0.0);
  }
  return kova_bs_call_put(call ? 1 : 0, x, K, tau, r, q, sigma);
}

}  // namespace

std::vector<double> bsnd_equicorrelation(int d, double rho) {
  std::vector<double> C(static_cast<size_t>(d) * d, rho);
  for (int i = 0; i < d; i++) C[static_cast<size_t>(i) * d + i] = 1.0;
  return C;
}

double bsnd_payoff_at(NumFunc_nd *payoff, const double *x, int d) {
  const KovaVect v = kova_vect_wrap_array(x, d);
  return payoff->Compute(payoff->Par, &v);
}

void bsnd_regressors(const KovaBasis *B, NumFunc_nd *payoff, const double *x, const double *y,
                     int d, int m, bool with_payoff, double *phi) {
  int k = 0;
  if (with_payoff && m > 0) phi[k++] = bsnd_payoff_at(payoff, x, d);
  for (int j = 0; k < m; j++, k++) phi[k] = kova_basis_i(B, y, j);
}

namespace {

// The European call or put of strike K on the geometric mean of the prices
// x with tau years left; its payoff at tau <= 0. The geometric mean is
// log-normal: its log has the mean of the assets' drifts and the variance
// sum_ij sigma_i sigma_j rho_ij / d^2.
double geometric_call_put(const BsndInputs &m, bool call, const double *x, double K, double tau) {
  const int d = m.d;
  double logG = 0.0, drift = 0.0, var = 0.0;
  for (int i = 0; i < d; i++) {
    logG += std::log(x[i]);
    drift += m.q[i] + 0.5 * m.sigma[i] * m.sigma[i];
    for (int j = 0; j < d; j++) var += m.sigma[i] * m.sigma[j] * (i == j ? 1.0 : m.rho);
  }
  logG /= d;
  const double G = std::exp(logG);
  if (!(tau > 0.0)) return std::max(call ? G - K : K - G, 0.0);
  drift /= d;
  var = std::max(var, 0.0) / (static_cast<double>(d) * d);
  // As a Black-Scholes asset: dividend rate drift - var/2.
  return bs_call_put(call, G, K, tau, m.r, drift - 0.5 * var, std::sqrt(var));
}

}  // namespace

double bsnd_continuation_floor(const BsndInputs &m, NumFunc_nd *payoff, const double *x,
                               double tau) {
  const int d = m.d;
  if (!(tau > 0.0)) return bsnd_payoff_at(payoff, x, d);
  const auto f = payoff->Compute;
  const double K = kStdndPayoffStrike(payoff->Par), r = m.r;
  if (f == CallBasket_nd || f == PutBasket_nd) {
    // Jensen: the option on the mean is worth at least the option on the
    // mean's forward.
    double fwd = 0.0;
    for (int i = 0; i < d; i++) fwd += x[i] * std::exp(-m.q[i] * tau);
    fwd /= d;
    const double dK = K * std::exp(-r * tau);
    return std::max(f == CallBasket_nd ? fwd - dK : dK - fwd, 0.0);
  }
  if (f == CallMax_nd || f == PutMin_nd) {
    // The maximum is above each asset, the minimum below each.
    const bool call = f == CallMax_nd;
    double best = 0.0;
    for (int i = 0; i < d; i++)
      best = std::max(best, bs_call_put(call, x[i], K, tau, r, m.q[i], m.sigma[i]));
    return best;
  }
  if (f == CallGeom_nd || f == PutGeom_nd)
    return geometric_call_put(m, f == CallGeom_nd, x, K, tau);
  return 0.0;
}

BsndStoppedControl::BsndStoppedControl(const BsndInputs &model, NumFunc_nd *payoff)
    : m(&model), f(payoff) {
  const auto c = payoff->Compute;
  K = kStdndPayoffStrike(payoff->Par);
  if (c == CallBasket_nd || c == CallGeom_nd)
    kind = GEOMETRIC_CALL;
  else if (c == PutBasket_nd || c == PutGeom_nd)
    kind = GEOMETRIC_PUT;
  else if (c == CallMax_nd)
    kind = CALLS;
  else if (c == PutMin_nd)
    kind = PUTS;
  active = kind != NONE && model.d > 0;
}

double BsndStoppedControl::at(const double *x, double tau) const {
  switch (kind) {
    case GEOMETRIC_CALL:
    case GEOMETRIC_PUT:
      return geometric_call_put(*m, kind == GEOMETRIC_CALL, x, K, tau);
    case CALLS:
    case PUTS: {
      double sum = 0.0;
      for (int i = 0; i < m->d; i++)
        sum += tau > 0.0 ? bs_call_put(kind == CALLS, x[i], K, tau, m->r, m->q[i], m->sigma[i])
                         : std::max(kind == CALLS ? x[i] - K : K - x[i], 0.0);
      return sum;
    }
    default:
      return 0.0;
  }
}

double BsndControlSums::estimate(double z0) const {
  if (n < 1) return 0.0;
  const double N = static_cast<double>(n), my = y / N, mz = z / N;
  const double vz = zz / N - mz * mz, cyz = yz / N - my * mz;
  // Without spread in the control (every path stopped today, or a control
  // that does not move) there is nothing to correct.
  if (!(vz > 1e-14 * (zz / N + 1e-300))) return my;
  return my - cyz / vz * (mz - z0);
}

double BsndControlSums::error() const {
  if (n < 2) return 0.0;
  const double N = static_cast<double>(n), mz = z / N;
  const double vz = zz / N - mz * mz;
  return control_variate_error(y, z, yy, yz, zz, N, vz > 1e-14 * (zz / N + 1e-300));
}
