// Fixed-strike lookback put on the minimum, continuous monitoring
// (Conze-Viswanathan).
#include <cmath>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

// Payoff max(K - min(m, min of S over [t, T]), 0).
int Fixed_PutLookback_ConzeWiswanathan(double *price, double *delta, double S, double m, double K,
                                       double tau, double r, double q, double sigma) {
  // Today's spot bounds the running minimum from above, so S below m is inconsistent input; it
  // gives zeros with the same status 0 as a priced option.
  if (S < m) {
    *price = 0;
    *delta = 0;
    return 0;
  }
  // X is the smaller of m and K, the level the future minimum must break to add to the payoff.
  // With K = 100, m = 90 gives X = 90 and a locked-in B = 10 exp(-r tau); m = 110 gives X = 100
  // and B = 0.
  const double X = m > K ? K : m;
  const double B = m > K ? 0 : (K - m) * std::exp(-r * tau);
  // Both sigma and tau must be positive, since d1 and the delta divide by v.
  const double b = r - q, var = sigma * sigma, v = sigma * std::sqrt(tau);
  const double dq = std::exp(-q * tau), dr = std::exp(-r * tau);
  const double d1 = (std::log(S / X) + (b + var / 2) * tau) / v, d2 = d1 - v;
  const double n1 = kova_normal_density(d1), n2 = kova_normal_density(d2);
  // The general form would multiply a huge c by a difference close to 0 here, so the b = 0 limit
  // is used, with dr standing in for dq.
  if (std::fabs(b) * tau < BS1D_PAD_ZERO_CARRY) {
    const double l = std::log(S / X);
    *price = B + X * dr * cdf_nor(-d2) - S * dr * cdf_nor(-d1) +
             S * dr * (v * n1 - (l + var * tau / 2) * cdf_nor(-d1));
    *delta =
        (1 / v + v) * dr * n1 - (X / S) * dr * n2 / v - (2 + var * tau / 2 + l) * dr * cdf_nor(-d1);
    return 0;
  }
  const double p = std::pow(S / X, -2 * b / var);
  const double f = 2 * b * std::sqrt(tau) / sigma - d1;
  // The densities of d1 and f cancel when the c term is differentiated, because p times the
  // density at f equals exp(b tau) n1. Only c - 1 times p N(f) is left from that part.
  const double c = var / (2 * b);
  *price = B + X * dr * cdf_nor(-d2) - S * dq * cdf_nor(-d1) +
           S * dr * c * (p * cdf_nor(f) - std::exp(b * tau) * cdf_nor(-d1));
  *delta = dq * n1 / v - (1 + c) * dq * cdf_nor(-d1) - (X / S) * dr * n2 / v +
           (c - 1) * dr * p * cdf_nor(f);
  return 0;
}

int CALC_BS1D_PAD_CF_Fixed_PutLookBack(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  return Fixed_PutLookback_ConzeWiswanathan(&kResPrice(met->Res), &kResDelta(met->Res), in.S,
                                            in.running(), in.K(), in.tau, in.r, in.q, in.sigma);
}

static constexpr QuorvelAccepts BS1D_PAD_CF_Fixed_PutLookBack_accepts =
    quorvel_accepts({"LookBackPutFixedEuro"});

PricingMethod BS1D_PAD_CF_Fixed_PutLookBack =
    quorvel_method("CF_Fixed_PutLookBack", quorvel_no_params, CALC_BS1D_PAD_CF_Fixed_PutLookBack,
                   quorvel_price_delta, quorvel_chk_accepts<BS1D_PAD_CF_Fixed_PutLookBack_accepts>,
                   CHK_ok, quorvel_method_init<quorvel_no_params>);
