// European call and put by the Benhamou-Gobet-Miri expansion: second order
// in the volatility of variance around the Black-Scholes price at the
// integrated expected variance; the correction's delta by central
// differences in the spot.
#include <cmath>

#include "common/error_msg.h"
#include "common/math/functions/bs_variance_greeks.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

namespace {

enum BgmParam { BGM_DELTA_INCREMENT = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Delta increment", QUORVEL_REALTYPE, 0.01)});
constexpr auto kBgmDeltaIncrement =
    quorvel_param<double>(kParams, BGM_DELTA_INCREMENT, "Delta increment");

}  // namespace

// The Black-Scholes part depends on the payoff type, but the greeks g take no type: by parity,
// call and put share the same correction.
int CALC_HES1D_STD_AP_BGM_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  if (int err = hes1d_std_zero_vol_of_variance(in.sigma)) return err;
  // The increment is relative to the spot, not an absolute amount. The test below is written as a
  // negation so that a NaN is rejected too.
  const double h = kBgmDeltaIncrement(met->Par);
  // The spot shifts (1 +- h) S must stay positive and distinct.
  if (!(h > 0.0 && h < 1.0)) {
    Fprintf(0, "\"Delta increment\" must lie strictly between 0 and 1\n");
    return COMPUTATION_FAILED;
  }
  const double S = in.S, K = in.K(), T = in.T, r = in.r, q = in.q;
  const double V0 = in.V0, kappa = in.kappa, theta = in.theta, sigma = in.sigma, rho = in.rho;
  const double kT = kappa * T, k2 = kappa * kappa, k3 = k2 * kappa;
  const double m0 = (1.0 - std::exp(-kT)) / kappa, m1 = T - m0;
  // y is total variance over [0, T], which bs_variance_greeks takes as it is, while the closed
  // formulas take the yearly volatility sqrt(y / T). For V0 = theta = 0.04 and T = 2, y is 0.08
  // and the volatility 0.2.
  const double y = m0 * V0 + m1 * theta;
  // The growing exponentials limit the range: E2 overflows a double once kT passes about 355, and
  // r0 and r1 are then no longer finite. At kappa = 0 the quotients become 0/0.
  const double e = std::exp(-kT), E = std::exp(kT), e2 = std::exp(-2.0 * kT),
               E2 = std::exp(2.0 * kT);
  const double p0 = e * (E - 1.0 - kT) / k2, p1 = e * ((kT - 2.0) * E + 2.0 + kT) / k2;
  const double q0 = e * (2.0 * E - kT * (kT + 2.0) - 2.0) / (2.0 * k3);
  const double q1 = e * (2.0 * (kT - 3.0) * E + kT * (kT + 4.0) + 6.0) / (2.0 * k3);
  const double r0 = e2 * (2.0 * E2 - 4.0 * kT * E - 2.0) / (4.0 * k3);
  const double r1 = e2 * ((2.0 * kT - 5.0) * E2 + 4.0 * (kT + 1.0) * E + 1.0) / (4.0 * k3);
  const double rs = rho * sigma;
  // a1 is of first order in sigma, while a2, b0 and b2 are of second order: halving sigma halves
  // a1 and quarters the others. With rho = 0 only b0 remains.
  const double a1 = rs * (p0 * V0 + p1 * theta), a2 = rs * rs * (q0 * V0 + q1 * theta);
  const double b0 = sigma * sigma * (r0 * V0 + r1 * theta), b2 = a1 * a1 / 2.0;
  const BsVarianceGreeks g = bs_variance_greeks(std::log(S), y, K, T, r, q);
  double price = 0.0, delta = 0.0;
  const double vol = std::sqrt(y / T);
  if (in.payoff->Compute == Put)
    kova_cf_put_bs(S, K, T, r, q, vol, &price, &delta);
  else
    kova_cf_call_bs(S, K, T, r, q, vol, &price, &delta);
  // The numbering does not run in parallel: a2 goes with G3 and b0 with G2. The delta below must
  // keep the same pairs.
  price += a1 * g.G1 + a2 * g.G3 + b0 * g.G2 + b2 * g.G4;
  const BsVarianceGreeks up = bs_variance_greeks(std::log((1.0 + h) * S), y, K, T, r, q);
  const BsVarianceGreeks dn = bs_variance_greeks(std::log((1.0 - h) * S), y, K, T, r, q);
  // The coefficients do not depend on the spot, so only the greeks are differenced. With S = 100
  // and h = 0.01 they are taken at 101 and 99 and divided by 2. The Black-Scholes delta is not
  // differenced.
  delta +=
      (a1 * (up.G1 - dn.G1) + a2 * (up.G3 - dn.G3) + b0 * (up.G2 - dn.G2) + b2 * (up.G4 - dn.G4)) /
      (2.0 * h * S);
  // Testing the local values first leaves the result slots untouched when an error is returned.
  if (int err = quorvel_finite({price, delta})) return err;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

PricingMethod HES1D_STD_AP_BGM_Heston = quorvel_method(
    "AP_BGM_Heston", kParams, CALC_HES1D_STD_AP_BGM_Heston, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok, quorvel_method_init<kParams>);
