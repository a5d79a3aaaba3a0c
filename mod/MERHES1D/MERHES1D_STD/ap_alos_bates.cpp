// European call and put under the Bates model by a first-order expansion:
// the Heston part is Alos' decomposition (the Black-Scholes price at the
// average expected variance plus the first-order correlation correction),
// and the jumps enter to first order in lambda T: with probability lambda T
// one jump of log-size Y ~ N(m, v) multiplies the spot by e^Y, and the
// compensating drift lowers the spot by the factor 1 - lambda k T,
// k = e^(m + v/2) - 1.
#include <cmath>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"

int ApAlosBates(NumFunc_1 *payoff, const Merhes1dModelInputs &in, double T, double *price,
                double *delta) {
  const double S = in.S, r = in.r, q = in.q, V0 = in.V0, kappa = in.kappa, theta = in.theta;
  const double sigma = in.sigma, rho = in.rho, m = in.m, v = in.v, lambda = in.lambda;
  ApAlosHeston({.S = S,
                .r = r,
                .q = q,
                .V0 = V0,
                .kappa = kappa,
                .theta = theta,
                .sigma = sigma,
                .rho = rho,
                .T = T,
                .payoff = payoff,
                .american = 0},
               price, delta);
  const double K = kStdPayoffStrike(payoff->Par);
  const bool call = payoff->Compute == Call;
  const double vbar2 = theta + (V0 - theta) * (-std::expm1(-kappa * T)) / (kappa * T);
  const double vbar = std::sqrt(vbar2);
  // The Black-Scholes price of the option's own kind, without a jump and
  // averaged over one jump (a lognormal factor of mean e^(m + v/2) whose
  // variance adds v to the total variance).
  const double grow = std::exp(m + v / 2.0), k = grow - 1.0;
  const double volJ = std::sqrt(vbar2 + v / T);
  double P0, D0, PJ, DJ;
  if (call) {
    kova_cf_call_bs(S, K, T, r, q, vbar, &P0, &D0);
    kova_cf_call_bs(S * grow, K, T, r, q, volJ, &PJ, &DJ);
  } else {
    kova_cf_put_bs(S, K, T, r, q, vbar, &P0, &D0);
    kova_cf_put_bs(S * grow, K, T, r, q, volJ, &PJ, &DJ);
  }
  const double G0 = kova_bs_gamma(S, K, T, r, q, vbar);
  const double lT = lambda * T;
  *price += lT * (PJ - P0) - lT * k * S * D0;
  *delta += lT * (grow * DJ - D0) - lT * k * (D0 + S * G0);
  return 0;
}

int CALC_MERHES1D_STD_AP_Alos_Bates(void *Opt, void *Mod, PricingMethod *met) {
  const Merhes1dInputs in = merhes1d_inputs(Opt, Mod);
  const Merhes1dModelInputs &m = in.m;
  if (int err = merhes1d_std_zero_vol_of_variance(m.sigma)) return err;
  if (int err = merhes1d_check_inputs(m)) return err;
  if (!(m.kappa > 0.0 && in.T > 0.0 && m.S > 0.0 && in.K() > 0.0)) {
    Fprintf(0, "AP_Alos_Bates needs a positive Mean Reversion, spot, strike and maturity\n");
    return UNTREATED_CASE;
  }
  double &price = kResPrice(met->Res), &delta = kResDelta(met->Res);
  return quorvel_guard([&] {
    double p, d;
    ApAlosBates(in.payoff, m, in.T, &p, &d);
    price = p;
    delta = d;
    return quorvel_finite({p, d});
  });
}

PricingMethod MERHES1D_STD_AP_Alos_Bates = quorvel_method(
    "AP_Alos_Bates", quorvel_no_params, CALC_MERHES1D_STD_AP_Alos_Bates, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok, quorvel_method_init<quorvel_no_params>);
