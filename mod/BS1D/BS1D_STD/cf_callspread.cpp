// European call spread: long the call at K1, short the call at K2.
#include <cmath>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"

namespace {

// Price and delta of the call at strike X.
void call_leg(const Bs1dInputs &in, double X, double *price, double *delta) {
  // Total volatility over the life; it divides below, so sigma and T must both be positive. With
  // sigma 0.2 and T 0.25 it is 0.1.
  const double v = in.sigma * std::sqrt(in.T);
  // The half-variance term of the usual d1 is split off as v / 2, which leaves only the drift over
  // v.
  const double d1 = (std::log(in.S / X) + (in.r - in.q) * in.T) / v + v / 2;
  const double d2 = d1 - v;
  *delta = std::exp(-in.q * in.T) * cdf_nor(d1);
  *price = in.S * std::exp(-in.q * in.T) * cdf_nor(d1) - X * std::exp(-in.r * in.T) * cdf_nor(d2);
}

}  // namespace

// Prices each leg on the same inputs and subtracts, since value and delta are both linear in the
// position. Exchanging the two strikes flips the sign of both results.
int CALC_BS1D_STD_CF_CallSpread(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  double c1, d1, c2, d2;
  call_leg(in, in.K(), &c1, &d1);
  call_leg(in, in.K2(), &c2, &d2);
  kResPrice(met->Res) = c1 - c2;
  kResDelta(met->Res) = d1 - d2;
  return 0;
}

static constexpr QuorvelAccepts BS1D_STD_CF_CallSpread_accepts =
    quorvel_accepts({"CallSpreadEuro"});

PricingMethod BS1D_STD_CF_CallSpread =
    quorvel_method("CF_CallSpread", quorvel_no_params, CALC_BS1D_STD_CF_CallSpread,
                   quorvel_price_delta, quorvel_chk_accepts<BS1D_STD_CF_CallSpread_accepts>, CHK_ok,
                   quorvel_method_init<quorvel_no_params>);
