// American fixed-strike Asian call or put under Heston by regression on
// Alfonsi paths with the duality upper bound. A first path set gives the
// lower value P0 by the Longstaff-Schwartz regression on the Black-Scholes
// Asian value and the running average; a second, smaller set builds along each path the
// martingale of the lower-bound policy's value (its conditional
// expectations estimated by nested one-period simulations where the policy
// exercised at the previous date) and averages the largest excess of the
// discounted payoff over it. The result is the midpoint of the two bounds.
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_PAD/hes1d_pad_amermc.h"

namespace {

// 100 exercise dates by default: the Bermudan right approximates the
// American one, and the put's Bermudan value rises slowly with the dates
// (5.1% below the American value on 25 dates, about 3.5% on 50 and on 100
// at these sizes: the primal bound is valued out of sample and the dual
// correction is small). 40000 primal paths and 250 dual paths of 250
// nested ones keep a pricing near four seconds (the dual part grows with
// the dates: 500 of 500 on 100 dates take nine).
constexpr QuorvelVarList kParams = hes1d_am_ab_params(40000, 100, &QuorvelEnumRNGs, 250, 250);

}  // namespace

int CALC_HES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_hes1d(void *Opt, void *Mod,
                                                             PricingMethod *met) {
  AlfonsiAmProblem p;
  NumFunc_2 *payoff = nullptr;
  Hes1dPadSeason season;
  if (const int err = hes1d_pad_am_start(Opt, Mod, met, kHes1dAmAbPositions, &p, &payoff, &season))
    return err;
  const Hes1dPadStrikeSwap strike(payoff, season.K);
  return hes1d_am_price_bounds(p, met);
}

PricingMethod HES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_hes1d = quorvel_method(
    "MC_Am_Asian_Alfonsi_AndersenBroadie_hes1d", kParams,
    CALC_HES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_hes1d, kHes1dAmPriceErrorResults,
    quorvel_chk_accepts<hes1d_pad_am_option>, CHK_ok, quorvel_method_init<kParams>);
