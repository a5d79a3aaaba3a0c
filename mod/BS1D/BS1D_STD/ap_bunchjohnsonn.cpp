// American call and put: the option exercisable at T/2 and at T, priced in
// closed form, extrapolated linearly with the European price (Bunch-Johnson).
#include <cmath>
#include <cstring>

#include "BS1D/BS1D_STD/bs1d_std.h"
#include "error_msg.h"
#include "kova_bs.h"
#include "kova_normal.h"

namespace {

int BS1D_STD_Init(PricingMethod *met, Option *) {
  met->init = 1;
  return 0;
}

// The fixed point below moves by a small fraction of K per step when
// exercise is barely worthwhile; this cap is far above any converging run.
constexpr int kMaxIterations = 100000;

// European value V1, delta D1, and the value V2 and delta D2 of the option
// exercisable at T/2 and at T. Returns 0, or 1 when the critical price
// does not settle.
int two_date_values(const Bs1dInputs &in, double *V1, double *D1, double *V2, double *D2) {
  const double S = in.S, K = in.K(), T = in.T, r = in.r, q = in.q, sigma = in.sigma;
  const bool call = in.payoff->Compute == Call;
  const double phi = call ? 1.0 : -1.0;
  if (call)
    kova_cf_call_bs(S, K, T, r, q, sigma, V1, D1);
  else
    kova_cf_put_bs(S, K, T, r, q, sigma, V1, D1);
  // Early exercise never pays (call with q <= 0 <= r, put with r <= 0 <= q):
  // the critical price is infinite (call) or zero (put) and V2 = V1.
  if ((call && q <= 0.0 && r >= 0.0) || (!call && r <= 0.0 && q >= 0.0)) {
    *V2 = *V1;
    *D2 = *D1;
    return 0;
  }
  const double tau = T / 2.0;
  double x = K, x_prev, v, d;
  int it = 0;
  do {
    if (++it > kMaxIterations) return 1;
    x_prev = x;
    if (call) {
      kova_cf_call_bs(x, K, tau, r, q, sigma, &v, &d);
      x = K + v;
    } else {
      kova_cf_put_bs(x, K, tau, r, q, sigma, &v, &d);
      x = K - v;
    }
    if (!std::isfinite(x)) return 1;
  } while (std::fabs((x_prev - x) / x) > 1e-4);
  const double Sstar = x;
  const double st = sigma * std::sqrt(tau), sT = sigma * std::sqrt(T);
  const double a1 = (std::log(S / Sstar) + (r - q + sigma * sigma / 2.0) * tau) / st;
  const double a2 = a1 - st;
  const double b1 = (std::log(S / K) + (r - q + sigma * sigma / 2.0) * T) / sT;
  const double b2 = b1 - sT;
  const double rho = -0.7071067811865476;
  const double A_S = std::exp(-q * tau) * cdf_nor(phi * a1) +
                     std::exp(-q * T) * kova_cdf2nor(-phi * a1, phi * b1, rho);
  const double A_K = std::exp(-r * tau) * cdf_nor(phi * a2) +
                     std::exp(-r * T) * kova_cdf2nor(-phi * a2, phi * b2, rho);
  *V2 = phi * (S * A_S - K * A_K);
  *D2 = phi * A_S;
  return 0;
}

}  // namespace

int CALC_BS1D_STD_AP_BunchJohnsonn(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  if (!(in.sigma > 0.0)) return COMPUTATION_FAILED;
  double V1, D1, V2, D2;
  if (two_date_values(in, &V1, &D1, &V2, &D2) != 0) return COMPUTATION_FAILED;
  const double price = 2.0 * V2 - V1, delta = 2.0 * D2 - D1;
  if (!std::isfinite(price) || !std::isfinite(delta)) return COMPUTATION_FAILED;
  met->Res[0].Vvalue.V_DOUBLE = price;
  met->Res[1].Vvalue.V_DOUBLE = delta;
  return 0;
}

int CHK_OPT_BS1D_STD_AP_BunchJohnsonn(Option *opt, Model *) {
  return (std::strcmp(opt->Name, "CallAmer") == 0 || std::strcmp(opt->Name, "PutAmer") == 0) ? 0 : 1;
}

PricingMethod BS1D_STD_AP_BunchJohnsonn = {
    "AP_BunchJohnsonn", {{}}, CALC_BS1D_STD_AP_BunchJohnsonn, BS1D_PRICE_DELTA,
    CHK_OPT_BS1D_STD_AP_BunchJohnsonn, CHK_ok, BS1D_STD_Init, 0, nullptr};
