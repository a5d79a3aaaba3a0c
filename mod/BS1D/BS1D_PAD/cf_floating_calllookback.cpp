// Floating-strike lookback call, continuous monitoring
// (Goldman-Sosin-Gatto).
#include <cmath>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "mod/BS1D/BS1D_PAD/pad_babbs.h"

// Payoff S_T - min(m, min of S over [t, T]).
void floating_call_lookback(double *price, double *delta, double S, double m, double tau, double r,
                            double q, double sigma) {
  // The minimum to date can be at most the spot; equality is valid and gives l = 0 and p = 1
  // below.
  if (S < m) {
    *price = 0;
    *delta = 0;
    return;
  }
  const double b = r - q, var = sigma * sigma, v = sigma * std::sqrt(tau);
  const double dq = std::exp(-q * tau), dr = std::exp(-r * tau);
  // From here on l is at least 0. The payoff equals S_T - m plus a put on the future minimum
  // struck at m, so m takes the place of a strike and no K is needed.
  const double l = std::log(S / m);
  const double a1 = (l + (b + var / 2) * tau) / v, a2 = a1 - v;
  const double n1 = kova_normal_density(a1), n2 = kova_normal_density(a2);
  // Small carry takes the limit of the c term. The n1/v and n2/v parts of the delta cancel at b =
  // 0 and are already removed here, which leaves v dr n1.
  if (std::fabs(b) * tau < BS1D_PAD_ZERO_CARRY) {
    *price = S * dr * (v * n1 - (l + var * tau / 2) * cdf_nor(-a1)) +
             (S * cdf_nor(a1) - m * cdf_nor(a2)) * dr;
    *delta =
        (2 + var * tau / 2 + l) * dr * cdf_nor(a1) - (1 + var * tau / 2 + l) * dr + v * dr * n1;
    return;
  }
  const double p = std::pow(S / m, -2 * b / var);
  const double f = 2 * b * std::sqrt(tau) / sigma - a1;
  // The sign of c follows b: at sigma = 0.2, b = 0.02 gives c = 1 and b = -0.02 gives c = -1. The
  // lone -c dq in the delta comes from writing N(-a1) as 1 - N(a1).
  const double c = var / (2 * b);
  *price = S * dq * cdf_nor(a1) - m * dr * cdf_nor(a2) +
           S * dr * c * (p * cdf_nor(f) - std::exp(b * tau) * cdf_nor(-a1));
  *delta = dq * n1 / v + (1 + c) * dq * cdf_nor(a1) - (m / S) * dr * n2 / v - c * dq +
           (c - 1) * dr * p * cdf_nor(f);
}

int CALC_BS1D_PAD_CF_Floating_CallLookBack(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  floating_call_lookback(&kResPrice(met->Res), &kResDelta(met->Res), in.S, in.running(), in.tau,
                         in.r, in.q, in.sigma);
  return 0;
}

// The formula values the payoff at maturity only, so the American contract is not listed.
static constexpr QuorvelAccepts BS1D_PAD_CF_Floating_CallLookBack_accepts =
    quorvel_accepts({"LookBackCallFloatingEuro"});

PricingMethod BS1D_PAD_CF_Floating_CallLookBack = quorvel_method(
    "CF_Floating_CallLookBack", quorvel_no_params, CALC_BS1D_PAD_CF_Floating_CallLookBack,
    quorvel_price_delta, quorvel_chk_accepts<BS1D_PAD_CF_Floating_CallLookBack_accepts>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
