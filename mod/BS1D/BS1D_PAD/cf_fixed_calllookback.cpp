// Fixed-strike lookback call on the maximum, continuous monitoring
// (Conze-Viswanathan).
#include <cmath>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

namespace {

// Payoff max(max(M, max of S over [t, T]) - K, 0).
void fixed_call_lookback(const Bs1dPadInputs &in, double *price, double *delta) {
  const double S = in.S, M = in.running(), K = in.K(), tau = in.tau, r = in.r, q = in.q,
               sigma = in.sigma;
  // A running maximum cannot lie below the spot, so S above M is inconsistent input and gives
  // zeros; S equal to M goes on to the formula.
  if (S > M) {
    *price = 0;
    *delta = 0;
    return;
  }
  // The payoff splits into the gain M has already locked in, B, and a call on the future maximum
  // struck at X. With K = 100, M = 120 gives X = 120 and B = 20 exp(-r tau), while M = 90 gives X
  // = 100 and B = 0. B does not depend on S, so it is absent from the delta.
  const double X = M < K ? K : M;
  const double B = M < K ? 0 : (M - K) * std::exp(-r * tau);
  const double b = r - q, var = sigma * sigma, v = sigma * std::sqrt(tau);
  const double dq = std::exp(-q * tau), dr = std::exp(-r * tau);
  const double d1 = (std::log(S / X) + (b + var / 2) * tau) / v, d2 = d1 - v;
  const double n1 = kova_normal_density(d1), n2 = kova_normal_density(d2);
  // As b goes to 0, c = var/(2 b) blows up while the bracket it multiplies vanishes; this branch
  // takes their finite limit instead.
  if (std::fabs(b) * tau < BS1D_PAD_ZERO_CARRY) {
    const double l = std::log(S / X);
    *price = B + S * dr * (cdf_nor(d1) * (1 + var * tau / 2 + l) + v * n1) - X * dr * cdf_nor(d2);
    *delta = dr * cdf_nor(d1) * (2 + var * tau / 2 + l) + dr * n1 * (1 + var * tau) / v -
             (X / S) * dr * n2 / v;
    return;
  }
  const double p = std::pow(S / X, -2 * b / var);
  const double e = d1 - 2 * b * std::sqrt(tau) / sigma;
  // S dp/dS = -p/c, hence the factor 1 - c in the delta. At sigma = 0.2 and b = 0.02, c is 1 and
  // that term drops out.
  const double c = var / (2 * b);
  *price = B + S * dq * cdf_nor(d1) - X * dr * cdf_nor(d2) +
           S * dr * c * (std::exp(b * tau) * cdf_nor(d1) - p * cdf_nor(e));
  *delta = (1 + c) * dq * cdf_nor(d1) + dq * n1 / v - (X / S) * dr * n2 / v +
           (1 - c) * dr * p * cdf_nor(e);
}

}  // namespace

int CALC_BS1D_PAD_CF_Fixed_CallLookBack(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  fixed_call_lookback(in, &kResPrice(met->Res), &kResDelta(met->Res));
  return 0;
}

static constexpr QuorvelAccepts BS1D_PAD_CF_Fixed_CallLookBack_accepts =
    quorvel_accepts({"LookBackCallFixedEuro"});

PricingMethod BS1D_PAD_CF_Fixed_CallLookBack =
    quorvel_method("CF_Fixed_CallLookBack", quorvel_no_params, CALC_BS1D_PAD_CF_Fixed_CallLookBack,
                   quorvel_price_delta, quorvel_chk_accepts<BS1D_PAD_CF_Fixed_CallLookBack_accepts>,
                   CHK_ok, quorvel_method_init<quorvel_no_params>);
