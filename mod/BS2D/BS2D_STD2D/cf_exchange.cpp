// European exchange option max(S1 - k S2, 0): closed form of Margrabe.
#include <cmath>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"

// Prices the right to give up K units of the second asset for one of the first, with both deltas,
// from the volatility of the ratio S1/S2. No interest rate enters, since both legs are assets and
// K is a ratio, not cash. CALC_BS2D_STD2D_CF_Exchange unpacks the option and model, then passes
// the result slots straight in as the output pointers.
int ExchangeAn(double *price, double *delta1, double *delta2, double S1, double S2, double K,
               double tau, double q1, double q2, double sigma1, double sigma2, double rho) {
  const double sigma =
      std::sqrt(std::fmax(sigma1 * sigma1 + sigma2 * sigma2 - 2 * rho * sigma1 * sigma2, 0.0));
  const double e1 = std::exp(-q1 * tau), e2 = std::exp(-q2 * tau);
  const double A1 = S1 * e1, A2 = S2 * e2;
  const double s = sigma * std::sqrt(tau);
  // Also taken at zero maturity, and needed because d divides by s. With both volatilities 0.2 and
  // rho 1, sigma is 0; spots 100 and 90, K = 1 and no dividends then give price 10 and deltas 1
  // and -1.
  if (s <= 0) {
    // The ratio S1/S2 does not move: exercise is known today.
    const bool in_money = A1 > K * A2;
    *price = in_money ? A1 - K * A2 : 0.0;
    *delta1 = in_money ? e1 : 0.0;
    *delta2 = in_money ? -K * e2 : 0.0;
    return 0;
  }
  const double d = (std::log(S1 / (K * S2)) + (q2 - q1 + sigma * sigma / 2) * tau) / s;
  const double Nd = cdf_nor(d), Nds = cdf_nor(d - s);
  *price = A1 * Nd - K * A2 * Nds;
  *delta1 = e1 * Nd;
  *delta2 = -K * e2 * Nds;
  return quorvel_finite({*price, *delta1, *delta2});
}

int CALC_BS2D_STD2D_CF_Exchange(void *Opt, void *Mod, PricingMethod *met) {
  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  const Bs2dModelInputs &m = in.m;
  VAR *res = met->Res;
  return ExchangeAn(&kBs2dResPrice(res), &kBs2dResDelta1(res),
                    &kBs2dResDelta2(res), m.S1, m.S2, in.K(), in.T, m.q1, m.q2,
                    m.sigma1, m.sigma2, m.rho);
}

static constexpr QuorvelAccepts BS2D_STD2D_CF_Exchange_accepts = quorvel_accepts({"ExchangeEuro"});

PricingMethod BS2D_STD2D_CF_Exchange =
    quorvel_method("CF_Exchange", quorvel_no_params, CALC_BS2D_STD2D_CF_Exchange, bs2d_price_deltas,
                   quorvel_chk_accepts<BS2D_STD2D_CF_Exchange_accepts>, CHK_ok,
                   quorvel_method_init<quorvel_no_params>);
