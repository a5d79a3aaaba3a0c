// NIG routines of the discretely monitored Asian pricers by the backward
// convolution: the transform of the increment and the two pricing routines.
#include <cmath>
#include <complex>

#include "common/math/levy/cerny_kyriakou.h"
#include "common/payoff.h"
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"
#include "opt/PAD/PAD.h"

namespace {

using cx = std::complex<double>;

// P for the law (alpha, beta, delta) with drift (r - q) for the fixed
// member, or the reversed law under the share measure (beta becomes
// -(beta + 1)) with drift -(r - q) for the floating member.
int nig_cernykyriakou(bool floating, const NumFunc_2 *payoff, int n, double *price,
                      const NigPadMarket &mk, const NigParams &law) {
  const double S0 = mk.S0, T = mk.T, r = mk.r, q = mk.q;
  const double sigma = law.sigma, theta = law.theta, kappa = law.kappa;
  const bool call = payoff->Compute == Call_OverSpot2 || payoff->Compute == Call_StrikeSpot2;
  const double K = floating ? 0.0 : kPadPayoffStrike(payoff->Par);
  const double s2 = sigma * sigma;
  const double alpha = std::sqrt(s2 / kappa + theta * theta) / s2, delta = sigma / std::sqrt(kappa);
  const double beta = floating ? -(theta / s2 + 1.0) : theta / s2;
  const double psi1 = std::log(NIG_laplace_transform(cx(1.0), 1.0, alpha, beta, delta, 0.0).real());
  const double omega = (floating ? -(r - q) : (r - q)) - psi1;
  const double h = T / n;
  const double a0 = 1.0 / (n + 1) - (floating ? 1.0 : K / S0);
  // E[e^dX] = e^(+-(r - q) h) by the choice of omega.
  const double growth = NIG_laplace_transform(cx(1.0), h, alpha, beta, delta, omega).real();
  double P = 0.0;
  const int status = cerny_kyriakou_expectation(
      n, a0, growth,
      [&](double u) { return NIG_laplace_transform(cx(0.0, u), h, alpha, beta, delta, omega); },
      &P);
  if (status != 0) return status;
  *price = cerny_kyriakou_price(floating, call, n, P, S0, K, T, r, q);
  return 0;
}

}  // namespace

cx NIG_laplace_transform(cx s, double t, double alpha, double beta, double delta, double omega) {
  const cx shifted = beta + s;
  const cx psi = delta * (std::sqrt(alpha * alpha - beta * beta) -
                          std::sqrt(alpha * alpha - shifted * shifted));
  return std::exp(t * (omega * s + psi));
}

int nig_ap_cernykyriakou_asianfixed(const NumFunc_2 *payoff, int n, double *price,
                                    const NigPadMarket &mk, const NigParams &law) {
  return nig_cernykyriakou(false, payoff, n, price, mk, law);
}

int nig_ap_cernykyriakou_asianfloating(const NumFunc_2 *payoff, int n, double *price,
                                       const NigPadMarket &mk, const NigParams &law) {
  return nig_cernykyriakou(true, payoff, n, price, mk, law);
}
