// Fixed-strike Asian option, continuous average: Turnbull and Wakeman's
// lognormal approximation with an Edgeworth correction from the third and
// fourth cumulants of the normalised average Y.
#include <cmath>

#include "common/math/functions/special_functions.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

namespace {

struct Cumulants {
  double k2, k3, k4;
};

Cumulants cumulants(const double c[5]) {
  const double c1 = c[1], c2 = c[2], c3 = c[3], c4 = c[4];
  return {c2 - c1 * c1, 2 * c1 * c1 * c1 + c3 - 3 * c1 * c2,
          12 * c2 * c1 * c1 + c4 - 4 * c3 * c1 - 3 * c2 * c2 - 6 * c1 * c1 * c1 * c1};
}

int turnbull_wakeman(const Bs1dPadInputs &in, const Bs1dPadAsian &eff, double *price,
                     double *delta) {
  const double tau = in.tau, beta = in.b * tau, v = in.sigma * std::sqrt(tau);
  double m[5], l[5];
  for (int k = 1; k <= 4; k++) m[k] = Moments(k, beta, v, 1);
  const double mu = 2 * std::log(m[1]) - std::log(m[2]) / 2;
  const double V = std::log(m[2]) - 2 * std::log(m[1]);
  const double s = std::sqrt(V);
  for (int k = 1; k <= 4; k++) l[k] = momlog(k, mu, V);
  // The correction integrates the derivatives of the matched lognormal
  // density of Y against the call payoff in Y: they are taken at Y's
  // strike point k_eff/s_eff, and the correction to E[(s_eff Y - k_eff)+] is
  // s_eff times it.
  const double x = eff.k_eff / eff.s_eff;
  const double f1 = Der1Logdens(x, mu, s), f2 = Der2Logdens(x, mu, s);
  const Cumulants cm = cumulants(m), cl = cumulants(l);
  const double dK2 = cm.k2 - cl.k2, dK3 = cm.k3 - cl.k3, dK4 = cm.k4 - cl.k4;
  const double corr = std::exp(-in.r * tau) * ((3 * dK2 + dK4) * f2 / 24 - dK3 * f1 / 6);
  Levy_FixedAsian(in.payoff, price, delta, eff.s_eff, eff.k_eff, tau, in.r, in.q, in.sigma);
  *price += eff.s_eff * corr;
  *delta -= corr;
  return 0;
}

}  // namespace

int CALC_BS1D_PAD_AP_FixedAsian_TurnbullWakeman(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_pad_fixed_asian_run(Opt, Mod, met, turnbull_wakeman);
}

PricingMethod BS1D_PAD_AP_FixedAsian_TurnbullWakeman = quorvel_method(
    "AP_FixedAsian_TurnbullWakeman", quorvel_no_params, CALC_BS1D_PAD_AP_FixedAsian_TurnbullWakeman,
    quorvel_price_delta, quorvel_chk_accepts<bs1d_pad_fixed_asian_option>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
