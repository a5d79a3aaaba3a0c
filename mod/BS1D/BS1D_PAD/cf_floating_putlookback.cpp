// Floating-strike lookback put, continuous monitoring (Goldman-Sosin-Gatto).
#include <cmath>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "mod/BS1D/BS1D_PAD/pad_babbs.h"

// Payoff max(M, max of S over [t, T]) - S_T.
void floating_put_lookback(double *price, double *delta, double S, double M, double tau, double r,
                           double q, double sigma) {
  // The maximum to date is at least the spot, so only S up to M is priced; the wrapper below
  // returns 0 in either case.
  if (S > M) {
    *price = 0;
    *delta = 0;
    return;
  }
  const double b = r - q, var = sigma * sigma, v = sigma * std::sqrt(tau);
  const double dq = std::exp(-q * tau), dr = std::exp(-r * tau);
  // The payoff equals M - S_T plus a call on the future maximum struck at M. Since S is at most M,
  // l is at most 0, and S = M gives l = 0.
  const double l = std::log(S / M);
  const double b1 = (l + (b + var / 2) * tau) / v, b2 = b1 - v;
  const double n1 = kova_normal_density(b1), n2 = kova_normal_density(b2);
  // The test uses b tau, a pure number, so a given carry counts as small sooner at short
  // maturities. The branch holds the b = 0 limit, where S and M share the discount factor dr.
  if (std::fabs(b) * tau < BS1D_PAD_ZERO_CARRY) {
    *price = M * dr * cdf_nor(-b2) - S * dr * cdf_nor(-b1) +
             S * dr * (v * n1 + (l + var * tau / 2) * cdf_nor(b1));
    *delta = (2 + var * tau / 2 + l) * dr * cdf_nor(b1) - dr + (1 + var * tau) * dr * n1 / v -
             (M / S) * dr * n2 / v;
    return;
  }
  const double p = std::pow(S / M, -2 * b / var);
  const double e = b1 - 2 * b * std::sqrt(tau) / sigma;
  // In the delta, dq n1/v and (M/S) dr n2/v are equal in exact arithmetic, by the Black-Scholes
  // identity S dq n1 = M dr n2. The -1 beside n1/v is the slope of the -S_T leg, so a sign change
  // there breaks the delta but not the price.
  const double c = var / (2 * b);
  *price = M * dr * cdf_nor(-b2) - S * dq * cdf_nor(-b1) +
           S * dr * c * (std::exp(b * tau) * cdf_nor(b1) - p * cdf_nor(e));
  *delta = (1 - c) * dr * p * cdf_nor(e) + (1 + c) * dq * cdf_nor(b1) - (M / S) * dr * n2 / v +
           (n1 / v - 1) * dq;
}

int CALC_BS1D_PAD_CF_Floating_PutLookBack(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  floating_put_lookback(&kResPrice(met->Res), &kResDelta(met->Res), in.S, in.running(), in.tau,
                        in.r, in.q, in.sigma);
  return 0;
}

static constexpr QuorvelAccepts BS1D_PAD_CF_Floating_PutLookBack_accepts =
    quorvel_accepts({"LookBackPutFloatingEuro"});

// The method has no numerical parameters, and its pricing function does not read met->Par.
PricingMethod BS1D_PAD_CF_Floating_PutLookBack = quorvel_method(
    "CF_Floating_PutLookBack", quorvel_no_params, CALC_BS1D_PAD_CF_Floating_PutLookBack,
    quorvel_price_delta, quorvel_chk_accepts<BS1D_PAD_CF_Floating_PutLookBack_accepts>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
