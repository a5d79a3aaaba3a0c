// Fixed-strike Asian option, continuous average: Milevsky and Posner's
// reciprocal gamma law matched to the first two moments of the normalised
// average. The put is integrated, the call follows by parity.
#include <cmath>
#include <vector>

#include "common/math/functions/gauss_legendre.h"
#include "common/math/functions/special_functions.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

namespace {

constexpr int NODES = 300;

int milevsky_posner(const Bs1dPadInputs &in, const Bs1dPadAsian &eff, double *price,
                    double *delta) {
  const double tau = in.tau, beta = in.b * tau, v = in.sigma * std::sqrt(tau);
  const double m1 = Moments(1, beta, v, 1), m2 = Moments(2, beta, v, 1);
  const double alpha = (2 * m2 - m1 * m1) / (m2 - m1 * m1);
  const double theta = (m2 - m1 * m1) / (m1 * m2);
  const double a = eff.k_eff / eff.s_eff;
  std::vector<double> x(NODES + 1), w(NODES + 1);
  gauleg(x.data(), w.data(), NODES, 0, a);
  double P = 0, Q = 0;
  for (int i = 1; i <= NODES; i++) {
    const double p = gammadensity(1 / x[i], alpha, theta) / (x[i] * x[i]);
    P += w[i] * (a - x[i]) * p;
    Q -= w[i] * x[i] * p;
  }
  const double D = std::exp(-in.r * tau), F = bs1d_pad_average_growth(in.r, in.q, tau);
  // The put, then the call by parity (the caller turns it back into the put
  // when the payoff is the put's).
  *price = eff.s_eff * D * P - eff.k_eff * D + eff.s_eff * D * F;
  *delta = D * Q + D * F;
  return 0;
}

}  // namespace

int CALC_BS1D_PAD_AP_FixedAsian_MilevskyPosner(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_pad_fixed_asian_run(Opt, Mod, met, milevsky_posner);
}

PricingMethod BS1D_PAD_AP_FixedAsian_MilevskyPosner = quorvel_method(
    "AP_FixedAsian_MilevskyPosner", quorvel_no_params, CALC_BS1D_PAD_AP_FixedAsian_MilevskyPosner,
    quorvel_price_delta, quorvel_chk_accepts<bs1d_pad_fixed_asian_option>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
