// European put on the minimum of two assets: the discounted strike, minus
// the call on the minimum with strike 0, plus the call on the minimum.
#include <cmath>
#include <cstring>

#include "common/compute_guard.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"

// Values the put by parity from the call on the minimum, after two degenerate cases that would
// otherwise divide by a zero volatility. CALC_BS2D_STD2D_CF_PutMin reads the inputs and hands over
// the result slots to be filled in place. The record at the end ties that routine to its name
// check and its parameter set-up.
int PutMinAn(double *price, double *delta1, double *delta2, double S1, double S2, double K,
             double tau, double r, double q1, double q2, double sigma1, double sigma2, double rho) {
  // Volatility of S1/S2. The floor at 0 keeps rounding from feeding the square root a tiny
  // negative number when rho is near 1.
  const double sigma =
      std::sqrt(std::fmax(sigma1 * sigma1 + sigma2 * sigma2 - 2 * rho * sigma1 * sigma2, 0.0));
  const double e1 = std::exp(-q1 * tau), e2 = std::exp(-q2 * tau);
  const double A1 = S1 * e1, A2 = S2 * e2, B = K * std::exp(-r * tau);
  // Perfectly correlated assets of equal volatility: a put on the asset
  // worth less once its dividends are paid.
  if (rho + 1e-7 >= 1 && sigma - 1e-7 <= 0) {
    // The kova call receives only one delta pointer, so the other delta must be zeroed here. A tie
    // goes to the first asset.
    if (A1 <= A2) {
      *delta2 = 0;
      return kova_cf_put_bs(S1, K, tau, r, q1, sigma1, price, delta1);
    }
    *delta1 = 0;
    return kova_cf_put_bs(S2, K, tau, r, q2, sigma2, price, delta2);
  }
  // No randomness at all: the discounted intrinsic value of the forwards.
  if (sigma1 == 0 && sigma2 == 0) {
    // With A1 = 90, A2 = 100 and B = 95 the first asset is the lower, the price is 5, delta1 is
    // -e1 and delta2 is 0.
    const bool first = A1 <= A2;
    const bool in_money = B > (first ? A1 : A2);
    *price = in_money ? B - (first ? A1 : A2) : 0.0;
    *delta1 = in_money && first ? -e1 : 0.0;
    *delta2 = in_money && !first ? -e2 : 0.0;
    return 0;
  }
  const double sq = std::sqrt(tau);
  const double d1 = (std::log(S1 / K) + (r - q1 + sigma1 * sigma1 / 2) * tau) / (sigma1 * sq);
  const double d2 = (std::log(S2 / K) + (r - q2 + sigma2 * sigma2 / 2) * tau) / (sigma2 * sq);
  const double d = (std::log(S1 / S2) + (q2 - q1 + sigma * sigma / 2) * tau) / (sigma * sq);
  const double rho1 = (sigma1 - rho * sigma2) / sigma;
  const double rho2 = (sigma2 - rho * sigma1) / sigma;
  // M1 and M2 weigh the outcomes where that asset is the lower one and still ends above the
  // strike; M0 is the chance that both end above it. The signs of d and of the correlation are
  // flipped because the event is S1 below S2, not above.
  const double M1 = kova_cdf2nor(d1, -d, -rho1);
  const double M2 = kova_cdf2nor(d2, d - sigma * sq, -rho2);
  const double M0 = kova_cdf2nor(d1 - sigma1 * sq, d2 - sigma2 * sq, rho);
  const double Nd = cdf_nor(d), Nds = cdf_nor(d - sigma * sq);
  *price = B - (A2 * Nds + A1 * (1 - Nd)) + (A2 * M2 + A1 * M1 - M0 * B);
  *delta1 = e1 * (M1 + Nd - 1);
  *delta2 = e2 * (M2 - Nds);
  return quorvel_finite({*price, *delta1, *delta2});
}

namespace {

int BS2D_STD2D_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, quorvel_no_params);
  return 0;
}

}  // namespace

int CALC_BS2D_STD2D_CF_PutMin(void *Opt, void *Mod, PricingMethod *met) {
  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  const Bs2dModelInputs &m = in.m;
  VAR *res = met->Res;
  return PutMinAn(&res[BS2D_RES_PRICE].Vvalue.V_DOUBLE, &res[BS2D_RES_DELTA1].Vvalue.V_DOUBLE,
                  &res[BS2D_RES_DELTA2].Vvalue.V_DOUBLE, m.S1, m.S2, in.K(), in.T, m.r, m.q1, m.q2,
                  m.sigma1, m.sigma2, m.rho);
}

// strcmp gives 0 on a match, so 0 means the option is accepted and any other value rejects it.
int CHK_OPT_BS2D_STD2D_CF_PutMin(Option *opt, Model *) {
  return std::strcmp(opt->Name, "PutMinimumEuro");
}

PricingMethod BS2D_STD2D_CF_PutMin =
    quorvel_method("CF_PutMin", quorvel_no_params, CALC_BS2D_STD2D_CF_PutMin, bs2d_price_deltas,
                   CHK_OPT_BS2D_STD2D_CF_PutMin, CHK_ok, BS2D_STD2D_Init);
