// American call and put: the Bjerksund-Stensland (1993) flat-boundary
// approximation; the put by the put-call transformation, delta by a central
// difference.
#include <cmath>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"

namespace {

// American call with rate r, dividend yield q, spot S and strike X.
double FormulaBjS(double r, double q, double sigma, double T, double S, double X) {
  const double b = r - q;
  // With a yield of zero or less the European closed form is the answer. Leaving here also keeps r
  // - b, the divisor in B_0, above zero and beta above 1.
  if (b >= r) {
    double price, delta;
    kova_cf_call_bs(S, X, T, r, q, sigma, &price, &delta);
    return price;
  }
  const double s2 = sigma * sigma, sT = sigma * std::sqrt(T);
  const double beta = (0.5 - b / s2) + std::sqrt((b / s2 - 0.5) * (b / s2 - 0.5) + 2.0 * r / s2);
  const double B_inf = beta * X / (beta - 1.0);
  // With X = 100, r = 0.10 and q = 0.05 this is max(100, 200) = 200; with the two rates swapped it
  // is max(100, 50) = 100.
  const double B_0 = std::fmax(X, r * X / (r - b));
  const double h = -(b * T + 2.0 * sT) * B_0 / (B_inf - B_0);
  const double I = B_0 + (B_inf - B_0) * (1.0 - std::exp(h));
  if (S >= I) return S - X;
  const double alpha = (I - X) * std::pow(I, -beta);
  auto phi = [&](double g, double H) {
    const double lambda = (-r + g * b + g * (g - 1.0) * s2 / 2.0) * T;
    const double d = -(std::log(S / H) + (b + (g - 0.5) * s2) * T) / sT;
    const double kappa = 2.0 * b / s2 + 2.0 * g - 1.0;
    return std::exp(lambda) * std::pow(S, g) *
           (cdf_nor(d) - std::pow(I / S, kappa) * cdf_nor(d - 2.0 * std::log(I / S) / sT));
  };
  return alpha * std::pow(S, beta) - alpha * phi(beta, I) + phi(1.0, I) - phi(1.0, X) -
         X * phi(0.0, I) + X * phi(0.0, X);
}

}  // namespace

int CALC_BS1D_STD_AP_BjerksundStensland(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  // A zero volatility leaves every formula undefined.
  if (int err = bs1d_volatility_check(met, in.sigma)) return err;
  const double S = in.S, K = in.K(), S_up = 1.00001 * S, S_dn = 0.99999 * S;
  double price, up, dn;
  if (in.payoff->Compute == Call) {
    price = FormulaBjS(in.r, in.q, in.sigma, in.T, S, K);
    up = FormulaBjS(in.r, in.q, in.sigma, in.T, S_up, K);
    dn = FormulaBjS(in.r, in.q, in.sigma, in.T, S_dn, K);
  } else if (in.payoff->Compute == Put) {
    // The put is a call with spot and strike swapped and r and q swapped, so the bumped spot goes
    // in as the strike.
    price = FormulaBjS(in.q, in.r, in.sigma, in.T, K, S);
    up = FormulaBjS(in.q, in.r, in.sigma, in.T, K, S_up);
    dn = FormulaBjS(in.q, in.r, in.sigma, in.T, K, S_dn);
  } else {
    return OPTION_IRRELEVANT_TO_THIS_METHOD;
  }
  // The bumps are relative: S = 100 gives 100.001 and 99.999, a width of 0.002 = 2e-5 * S.
  const double delta = (up - dn) / (2e-5 * S);
  // Results are written only after this check, so an error return leaves both unset here.
  if (int err = bs1d_finite_check(met, price, delta)) return err;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

PricingMethod BS1D_STD_AP_BjerksundStensland =
    quorvel_method("AP_BjerksundStensland", quorvel_no_params, CALC_BS1D_STD_AP_BjerksundStensland,
                   quorvel_price_delta, quorvel_chk_accepts<quorvel_call_put_amer>, CHK_ok,
                   quorvel_method_init<quorvel_no_params>);
