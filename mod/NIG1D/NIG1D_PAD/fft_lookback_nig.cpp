// NIG routines of the discretely monitored lookback pricers: the
// characteristic function of the signed log-price walk, its drift, the
// frequency step and the two pricing routines (floating and fixed strike).
#include <cmath>
#include <complex>

#include "common/math/levy/discrete_lookback.h"
#include "common/memory_budget.h"
#include "common/payoff.h"
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"
#include "mod/jump_path_methods/lookback_walk.h"
#include "opt/PAD/PAD.h"

namespace {

using cx = std::complex<double>;

// Both strike kinds share this body: it turns (sigma, theta, kappa) into the walk's parameters and
// a frequency step, then lets discrete_lookback_price call back for each moment it needs.
int fft_nig_lookback(bool floating, const NumFunc_2 *payoff, int n, int N, double *price, double m0,
                     const NigPadMarket &mk, const NigParams &law) {
  const double S0 = mk.S0, T = mk.T, r = mk.r, q = mk.q;
  const double sigma = law.sigma, theta = law.theta, kappa = law.kappa;
  // Any payoff other than these two calls is priced as a put.
  const bool call = payoff->Compute == Call_StrikeSpot2 || payoff->Compute == Call_OverSpot2;
  const double K = floating ? 0.0 : kPadPayoffStrike(payoff->Par);
  const double dt = T / n;
  const double s2 = sigma * sigma;
  // Here alpha^2 - beta^2 = 1/(sigma^2 kappa), so alpha > |beta|. With sigma 0.2, theta -0.1 and
  // kappa 0.5, alpha is 7.5, beta -2.5 and delta 0.283.
  const double alpha = std::sqrt(s2 / kappa + theta * theta) / s2, beta = theta / s2,
               delta = sigma / std::sqrt(kappa);
  const double mu = nig_lookback_drift(r, q, delta, alpha, beta);
  // The step falls as 1/sqrt(N) while the range N h grows as sqrt(N), so four times the N halves h
  // and doubles the range.
  const double h =
      std::sqrt(M_PI * std::min(std::fabs(alpha - beta), std::fabs(alpha + beta)) / (delta * dt)) /
      std::sqrt(static_cast<double>(N));
  quorvel_reserve(discrete_extremum_bytes(N));
  *price = discrete_lookback_price(floating, call, m0, K, S0, T, r, q, [&](double a, double x0) {
    // The callback's a serves as both tilt and signed exponent, as the moment needs a = s.
    return estiation_NIG(N, n, x0, dt, {mu, delta, alpha, beta}, h, a, a);
  });
  return 0;
}

}  // namespace

// Solves Phi_t(-i) = e^((r - q) t) at s = 1 for mu. It needs |beta + 1| <= alpha, or the first
// root is NaN. With alpha 7.5, beta -2.5 and delta 0.283 the correction is about +0.078.
double nig_lookback_drift(double r, double q, double delta, double alpha, double beta) {
  return (r - q) + delta * (std::sqrt(alpha * alpha - (beta + 1.0) * (beta + 1.0)) -
                            std::sqrt(alpha * alpha - beta * beta));
}

cx fi_NIG(double t, const NigWalk &w, cx u, double s) {
  const double mu = w.mu, delta = w.delta, alpha = w.alpha, beta = w.beta;
  // This is i s u written out in real and imaginary parts; u = -i with s = 1 gives exactly 1.
  const cx isu(-s * u.imag(), s * u.real());
  const cx shifted = beta + isu;
  return std::exp(t * (mu * isu + delta * (std::sqrt(alpha * alpha - beta * beta) -
                                           std::sqrt(alpha * alpha - shifted * shifted))));
}

namespace {
// The walk's characteristic function as the shared steps take it.
struct NigPhi {
  // Held by reference, so the walk must outlive the functor; each use below builds it for a single
  // call.
  const NigWalk &w;
  cx operator()(double t, cx u, double s) const { return fi_NIG(t, w, u, s); }
};
}  // namespace

cx fi_NIG_star(double t, const NigWalk &w, cx u, double a, double s) {
  return lookback_walk_tilted(NigPhi{w}, t, u, a, s);
}

void G_diag_fi_NIG(std::vector<cx> &v, int N, double t, const NigWalk &w, double h, double a,
                   double s) {
  lookback_walk_weigh(NigPhi{w}, v, N, t, h, a, s);
}

cx estiation_NIG(int N, int n, double x0, double dt, const NigWalk &w, double h, double a,
                 double s) {
  return lookback_walk_moment(NigPhi{w}, N, n, x0, dt, h, a, s);
}

int fft_NIG_lookbackfloating(const NumFunc_2 *payoff, int n, int N, double *price, double m0,
                             const NigPadMarket &mk, const NigParams &law) {
  return fft_nig_lookback(true, payoff, n, N, price, m0, mk, law);
}

int fft_NIG_lookbackfixed(const NumFunc_2 *payoff, int n, int N, double *price, double m0,
                          const NigPadMarket &mk, const NigParams &law) {
  return fft_nig_lookback(false, payoff, n, N, price, m0, mk, law);
}
