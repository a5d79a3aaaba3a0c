// European call on the maximum and put on the minimum of two assets: the
// closed form of Stulz for the call; the put as the discounted strike, minus
// the call on the minimum with strike 0, plus the call on the minimum.
#include <cmath>
#include <cstring>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"

namespace {

// The call on the maximum (call true) or the put on the minimum.
int extreme_an(bool call, const Bs2dPairInputs &c, double *price, double *delta1, double *delta2) {
  const auto &[S1, S2, K, tau, r, q1, q2, sigma1, sigma2, rho] = c;
  const double sigma =
      std::sqrt(std::fmax(sigma1 * sigma1 + sigma2 * sigma2 - 2 * rho * sigma1 * sigma2, 0.0));
  const double e1 = std::exp(-q1 * tau), e2 = std::exp(-q2 * tau);
  const double A1 = S1 * e1, A2 = S2 * e2, B = K * std::exp(-r * tau);
  // Perfectly correlated assets of equal volatility: a call on the asset
  // worth more, or a put on the asset worth less, once its dividends are
  // paid.
  if (rho + 1e-7 >= 1 && sigma - 1e-7 <= 0) {
    const auto vanilla = call ? kova_cf_call_bs : kova_cf_put_bs;
    if (call ? A1 >= A2 : A1 <= A2) {
      *delta2 = 0;
      return vanilla(S1, K, tau, r, q1, sigma1, price, delta1);
    }
    *delta1 = 0;
    return vanilla(S2, K, tau, r, q2, sigma2, price, delta2);
  }
  // No randomness at all: the discounted intrinsic value of the forwards.
  if (sigma1 == 0 && sigma2 == 0) {
    const bool first = call ? A1 >= A2 : A1 <= A2;
    const double A = first ? A1 : A2;
    const bool in_money = call ? A > B : B > A;
    *price = in_money ? (call ? A - B : B - A) : 0.0;
    const double sign = call ? 1.0 : -1.0;
    *delta1 = in_money && first ? sign * e1 : 0.0;
    *delta2 = in_money && !first ? sign * e2 : 0.0;
    return 0;
  }
  const double sq = std::sqrt(tau);
  const double d1 = (std::log(S1 / K) + (r - q1 + sigma1 * sigma1 / 2) * tau) / (sigma1 * sq);
  const double d2 = (std::log(S2 / K) + (r - q2 + sigma2 * sigma2 / 2) * tau) / (sigma2 * sq);
  const double d = (std::log(S1 / S2) + (q2 - q1 + sigma * sigma / 2) * tau) / (sigma * sq);
  const double rho1 = (sigma1 - rho * sigma2) / sigma;
  const double rho2 = (sigma2 - rho * sigma1) / sigma;
  if (call) {
    const double P1 = kova_cdf2nor(d1, d, rho1);
    const double P2 = kova_cdf2nor(d2, sigma * sq - d, rho2);
    const double P0 = kova_cdf2nor(sigma1 * sq - d1, sigma2 * sq - d2, rho);
    *price = A2 * P2 + A1 * P1 - (1 - P0) * B;
    *delta1 = e1 * P1;
    *delta2 = e2 * P2;
  } else {
    const double M1 = kova_cdf2nor(d1, -d, -rho1);
    const double M2 = kova_cdf2nor(d2, d - sigma * sq, -rho2);
    const double M0 = kova_cdf2nor(d1 - sigma1 * sq, d2 - sigma2 * sq, rho);
    const double Nd = cdf_nor(d), Nds = cdf_nor(d - sigma * sq);
    *price = B - (A2 * Nds + A1 * (1 - Nd)) + (A2 * M2 + A1 * M1 - M0 * B);
    *delta1 = e1 * (M1 + Nd - 1);
    *delta2 = e2 * (M2 - Nds);
  }
  return quorvel_finite({*price, *delta1, *delta2});
}

template <bool Call>
int compute_extreme(void *Opt, void *Mod, PricingMethod *met) {
  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  const Bs2dModelInputs &m = in.m;
  VAR *res = met->Res;
  const Bs2dPairInputs c{m.S1, m.S2, in.K(), in.T, m.r, m.q1, m.q2, m.sigma1, m.sigma2, m.rho};
  return extreme_an(Call, c, &kBs2dResPrice(res), &kBs2dResDelta1(res), &kBs2dResDelta2(res));
}

template <bool Call>
constexpr QuorvelAccepts extreme_accepts = quorvel_accepts({Call ? "CallMaximumEuro"
                                                                 : "PutMinimumEuro"});

template <bool Call>
constexpr PricingMethod extreme_record(const char *name) {
  return quorvel_method(name, quorvel_no_params, compute_extreme<Call>, bs2d_price_deltas,
                        quorvel_chk_accepts<extreme_accepts<Call>>, CHK_ok,
                        quorvel_method_init<quorvel_no_params>);
}

}  // namespace

int CallMaxAn(const Bs2dPairInputs &c, double *price, double *delta1, double *delta2) {
  return extreme_an(true, c, price, delta1, delta2);
}

int PutMinAn(const Bs2dPairInputs &c, double *price, double *delta1, double *delta2) {
  return extreme_an(false, c, price, delta1, delta2);
}

PricingMethod BS2D_STD2D_CF_CallMax = extreme_record<true>("CF_CallMax");
PricingMethod BS2D_STD2D_CF_PutMin = extreme_record<false>("CF_PutMin");
