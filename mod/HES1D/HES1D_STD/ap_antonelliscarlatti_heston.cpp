// European call and put by the Antonelli-Scarlatti expansion: first order in
// the correlation, second order in the volatility of variance, around the
// Black-Scholes forward price at the integrated expected variance. The put
// comes from the call's forward value by parity.
#include <cmath>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

// Works in undiscounted units: the strike becomes Kf = K e^(-(r - divid) T), and the single factor
// e^(-divid T) at the end turns S and Kf into S e^(-divid T) and K e^(-r T). Both kappa and Sigma
// are divisors, so neither may be 0.
int ApAntonelliScarlattiHeston(const Hes1dInputs &in, double *ptprice, double *ptdelta) {
  const NumFunc_1 *p = in.payoff;
  const double S = in.S, T = in.T, r = in.r, divid = in.q, V0 = in.V0, kappa = in.kappa;
  const double theta = in.theta, sigma = in.sigma, rho = in.rho;
  const double K = kStdPayoffStrike(p->Par);
  const double x = std::log(S), k = std::log(K), mu = (r - divid) * T, Kf = K * std::exp(-mu);
  const double e = std::exp(-kappa * T), e2 = std::exp(-2.0 * kappa * T);
  // Sigma is the total variance expected over [0, T], not a yearly rate, so d1 and d2 need no
  // sqrt(T). With V0 = theta = 0.04 and T = 2 it is 0.08.
  const double Sigma = (V0 - theta) * (1.0 - e) / kappa + theta * T, sS = std::sqrt(Sigma);
  const double d1 = (x - k + mu + Sigma / 2.0) / sS, d2 = d1 - sS;
  const double pd2 = kova_normal_density(d2);
  // C1 is linear in rho * sigma and vanishes at d2 = 0; C2 scales with sigma^2 and does not
  // involve rho.
  const double C1 = -rho * Kf * pd2 * d2 * sigma / (2.0 * kappa * Sigma) *
                    ((theta - (V0 - theta) * e) * T + (V0 - 2.0 * theta) * (1.0 - e) / kappa);
  const double kT = kappa * T;
  const double W = 4.0 * theta * kT * e + theta * e2 - 5.0 * theta + 2.0 * theta * kT + 2.0 * V0 +
                   4.0 * theta * e - 2.0 * V0 * e2 - 4.0 * V0 * kT * e;
  const double C2 = (d1 * d2 - 1.0) * Kf * pd2 * (sigma * sigma / (2.0 * kappa * kappa * kappa)) *
                    W * std::pow(Sigma, -1.5) / 8.0;
  const double Cf = S * cdf_nor(d1) - Kf * cdf_nor(d2) + C1 + C2;
  // Q is the bracket of C1 divided by kappa. The second term of Df is then the spot derivative of
  // C1, because -d2 pd2 has the derivative -(1 - d2^2) pd2 / (S sS); a change to C1 must be
  // carried over here.
  const double Q = (V0 - 2.0 * theta) * (1.0 - e) / (kappa * kappa) + theta * T / kappa -
                   (V0 - theta) * T * e / kappa;
  const double Df =
      cdf_nor(d1) - rho * (sigma / 2.0) * (1.0 - d2 * d2) * Kf * pd2 * Q / (S * Sigma * sS);
  // Before this factor, call minus put is S - Kf, so both types share the same corrections and the
  // deltas differ by exactly 1.
  const double disc = std::exp(-divid * T);
  if (p->Compute == Call) {
    *ptprice = disc * Cf;
    *ptdelta = disc * Df;
  } else {
    *ptprice = disc * (Cf - S + Kf);
    *ptdelta = disc * (Df - 1.0);
  }
  return 0;
}

int CALC_HES1D_STD_AP_AntonelliScarlatti_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  if (int err = hes1d_std_zero_vol_of_variance(in.sigma)) return err;
  // These references write straight into the result slots, before the finiteness test sees the
  // values.
  double &price = kResPrice(met->Res), &delta = kResDelta(met->Res);
  ApAntonelliScarlattiHeston(in, &price, &delta);
  return quorvel_finite({price, delta});
}

PricingMethod HES1D_STD_AP_AntonelliScarlatti_Heston = quorvel_method(
    "AP_AntonelliScarlatti_Heston", quorvel_no_params, CALC_HES1D_STD_AP_AntonelliScarlatti_Heston,
    quorvel_price_delta, quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
