// European digital paying the rebate A when the spot ends at or above K.
#include <cmath>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"

// Values the digital as the discounted rebate times the probability cdf_nor(d2) of ending above
// the strike, and differentiates that same expression in the spot for the delta. Both results
// share d2 and the discount factor.
int CALC_BS1D_STD_CF_Digit(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  // The payoff's second parameter is the rebate here, not a strike.
  const double A = in.K2();
  const double v = in.sigma * std::sqrt(in.T);
  const double d2 = ((in.r - in.q) * in.T + std::log(in.S / in.K())) / v - v / 2;
  const double disc = std::exp(-in.r * in.T);
  kResPrice(met->Res) = A * disc * cdf_nor(d2);
  // Derivative of the price in S: the normal density at d2 divided by S sigma sqrt(T), with T
  // merged into the root.
  kResDelta(met->Res) =
      A * disc * std::exp(-d2 * d2 / 2) / (std::sqrt(6.283185307179586 * in.T) * in.sigma * in.S);
  return 0;
}

static constexpr QuorvelAccepts BS1D_STD_CF_Digit_accepts = quorvel_accepts({"DigitEuro"});

PricingMethod BS1D_STD_CF_Digit = quorvel_method(
    "CF_Digit", quorvel_no_params, CALC_BS1D_STD_CF_Digit, quorvel_price_delta,
    quorvel_chk_accepts<BS1D_STD_CF_Digit_accepts>, CHK_ok, quorvel_method_init<quorvel_no_params>);
