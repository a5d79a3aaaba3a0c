// European call and put by Alos' decomposition: the Black-Scholes price at
// the average variance plus a first-order correction in the correlation.
#include <cmath>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

int ApAlosHeston(const Hes1dInputs &in, double *ptprice, double *ptdelta) {
  NumFunc_1 *p = in.payoff;
  const double S = in.S, T = in.T, r = in.r, divid = in.q, V0 = in.V0, kappa = in.kappa,
               theta = in.theta, sigma = in.sigma, rho = in.rho;
  const double K = kStdPayoffStrike(p->Par);
  const double ekT = std::exp(-kappa * T);
  const double vbar2 = theta + (V0 - theta) * (1.0 - ekT) / (kappa * T);
  const double vbar = std::sqrt(vbar2);
  double price = 0.0, delta = 0.0;
  if (p->Compute == Call)
    kova_cf_call_bs(S, K, T, r, divid, vbar, &price, &delta);
  else
    kova_cf_put_bs(S, K, T, r, divid, vbar, &price, &delta);
  const double J =
      (sigma / (kappa * kappa)) *
      ((2.0 * theta + (theta - V0) * kappa * T - V0) * ekT + (kappa * T - 2.0) * theta + V0);
  // The correction is a derivative of the Black-Scholes price in the
  // log-spot: with a dividend it acts on the dividend-discounted spot
  // Sq = S e^(-divid T), and its d1 has the drift r - divid like the
  // Black-Scholes part (so that the price depends on the rates only through
  // the forward and the discount factor).
  const double Sq = S * std::exp(-divid * T);
  const double L = std::log(Sq / K) + (r + vbar2 / 2.0) * T;
  const double sqT = std::sqrt(T), s2pi = std::sqrt(2.0 * M_PI);
  const double d = L / (vbar * sqT), E = std::exp(-d * d / 2.0);
  *ptprice = price + (rho / 2.0) * J * Sq * E / (vbar * s2pi * sqT) * (1.0 - d / (vbar * sqT));
  // The delta's correction is the spot derivative of the price's:
  // d/dS [Sq phi(d) (1 - d/s) / s] = e^(-divid T) phi(d) ((1 - d/s)^2 - 1/s^2) / s,
  // s = vbar sqrt(T).
  const double s = vbar * sqT, ds = 1.0 - d / s;
  *ptdelta =
      delta + (rho / 2.0) * J * std::exp(-divid * T) * E / (s2pi * s) * (ds * ds - 1.0 / (s * s));
  return 0;
}

int CALC_HES1D_STD_AP_Alos_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  if (int err = hes1d_std_zero_vol_of_variance(in.sigma)) return err;
  double &price = kResPrice(met->Res), &delta = kResDelta(met->Res);
  ApAlosHeston(in, &price, &delta);
  return quorvel_finite({price, delta});
}

PricingMethod HES1D_STD_AP_Alos_Heston = quorvel_method(
    "AP_Alos_Heston", quorvel_no_params, CALC_HES1D_STD_AP_Alos_Heston, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok, quorvel_method_init<quorvel_no_params>);
