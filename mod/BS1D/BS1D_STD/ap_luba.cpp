// American call and put: the best capped call (exercised as soon as the spot
// reaches a cap) is a lower bound of the American call; an upper bound is the
// European price plus the early-exercise premium integral over an approximate
// exercise boundary. The LUBA value is their average. The put is the
// call with spot and strike exchanged and the two rates exchanged.
#include <cmath>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_STD/bs1d_ap_shared.h"

namespace {

// Exercise boundary at time to maturity t: the cap at which the capped
// call's first-order condition holds with the spot at the cap.
double Ls(const Bs1dCapModel &m, double t) {
  const double X = m.X, sigma = m.sigma, y = m.y, r = m.r, s2 = m.s2, a = m.a, k = m.k;
  const double lambda_plus = m.lambda_plus, lambda_minus = m.lambda_minus;
  if (t == 0.0) return std::fmax(X, r * X / y);
  const double st = sigma * std::sqrt(t);
  auto D = [&](double L) {
    const double z = (std::log(X / L) + a * t) / st;
    return cdf_nor(k * std::sqrt(t) / sigma) * (1.0 - lambda_plus * (1.0 - X / L)) +
           cdf_nor(-k * std::sqrt(t) / sigma) * (1.0 - lambda_minus * (1.0 - X / L)) +
           (2.0 * (a - s2) * std::exp(-y * t) / s2) * (cdf_nor(a * t / st - st) - cdf_nor(z - st)) -
           (2.0 * a * X * std::exp(-r * t) / (s2 * L)) * (cdf_nor(a * t / st) - cdf_nor(z));
  };
  double U = 1000.0 * X;
  if (D(U) >= 0.0)
    for (int i = 0; i < 40 && D(U) > 0.0; i++) U *= 2.0;
  double base = X, step = U - X;
  for (int i = 0; i < 41; i++) {
    step /= 2.0;
    if (D(base + step) >= 0.0) base += step;
  }
  return base;
}

double call_lower_bound(double X, double T, double sigma, double y, double r, double S) {
  const Bs1dCapModel m(X, sigma, y, r);
  return m.call_up_out(S, m.maximise_C(S, T), T);
}

double call_low_up_approx(double X, double T, double sigma, double y, double r, double S) {
  static const double x[5] = {0.1488743389, 0.4333953941, 0.6794095682, 0.8650633666, 0.9739065285};
  static const double w[5] = {0.2955242247, 0.2692667193, 0.2190863625, 0.1494513491, 0.0666713443};
  const Bs1dCapModel m(X, sigma, y, r);
  // Early-exercise premium density at time tau from today.
  auto g = [&](double tau) {
    const double B = Ls(m, T - tau);
    const double d =
        (std::log(S / B) + (r - y + sigma * sigma / 2.0) * tau) / (sigma * std::sqrt(tau + 1e-8));
    return y * S * std::exp(-y * tau) * cdf_nor(d) -
           r * X * std::exp(-r * tau) * cdf_nor(d - sigma * std::sqrt(tau));
  };
  double C_E, delta;
  kova_cf_call_bs(S, X, T, r, y, sigma, &C_E, &delta);
  double sum = 0.0;
  for (int i = 0; i < 5; i++) sum += w[i] * (g(T / 2.0 * (1.0 + x[i])) + g(T / 2.0 * (1.0 - x[i])));
  const double UB = C_E + T / 2.0 * sum;
  const double LB = call_lower_bound(X, T, sigma, y, r, S);
  return 0.5 * UB + 0.5 * LB;
}

}  // namespace

int CALC_BS1D_STD_AP_Luba_CallAmer(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  if (int err = bs1d_volatility_check(met, in.sigma)) return err;
  const double S = in.S, K = in.K(), T = in.T;
  // Without dividends (call) or without interest (put) early exercise never
  // pays: the European closed form.
  if (in.payoff->Compute == Call && in.q == 0.0)
    return kova_cf_call_bs(S, K, T, in.r, in.q, in.sigma, &kResPrice(met->Res),
                           &kResDelta(met->Res));
  if (in.payoff->Compute == Put && in.r == 0.0)
    return kova_cf_put_bs(S, K, T, in.r, in.q, in.sigma, &kResPrice(met->Res),
                          &kResDelta(met->Res));
  return bs1d_call_symmetry_compute(in, met, call_low_up_approx);
}

PricingMethod BS1D_STD_AP_Luba_CallAmer = quorvel_method(
    "AP_Luba", quorvel_no_params, CALC_BS1D_STD_AP_Luba_CallAmer, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_amer>, CHK_ok, quorvel_method_init<quorvel_no_params>);
