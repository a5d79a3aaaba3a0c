// American options under Bates by regression on Alfonsi paths with the
// duality upper bound. A first path set gives the Longstaff-Schwartz lower
// bound L and the regression coefficients of every exercise date; a second,
// smaller set builds along each path the martingale of the regression
// policy's value (its conditional expectations estimated by nested
// one-period simulations where the policy preferred exercise at the
// previous date) and averages the largest excess of the discounted payoff
// over it, the duality gap. The result is the midpoint of the two bounds.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_amermc.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"

namespace {

// 30 exercise dates by default: on 10 the Bermudan right left the put 4.6%
// below its American value at the model's defaults, on 30 1.4%, in about
// two seconds. The rest is the midpoint's own bias: half the duality gap
// between the regression lower bound (2% low on any grid) and the dual
// upper bound, which more dates do not close (1.0% low on 60 dates).
constexpr QuorvelVarList kParams = hes1d_am_ab_params(100000, 30, &QuorvelEnumRNGs);

}  // namespace

int CALC_MERHES1D_STD_MC_AM_Alfonsi_AndersenBroadie_Bates(void *Opt, void *Mod,
                                                          PricingMethod *met) {
  const Merhes1dInputs in = merhes1d_inputs(Opt, Mod);
  // Fewer than two dates leave no period: they are raised to two, today and
  // maturity.
  AlfonsiAmProblem p;
  if (const int err = merhes1d_am_problem(
          in.m, in.T, hes1d_am_read_settings(met, kHes1dAmAbPositions), true, &p))
    return err;
  hes1d_am_vanilla(in.payoff, &p);
  return hes1d_am_price_bounds(p, met);
}

int CHK_OPT_MERHES1D_STD_MC_AM_Alfonsi_AndersenBroadie_Bates(Option *opt, Model *) {
  return kStdExercise(opt->OptionParams) == 1 ? 0 : 1;
}

PricingMethod MERHES1D_STD_MC_AM_Alfonsi_AndersenBroadie_Bates = quorvel_method(
    "MC_AM_Alfonsi_AndersenBroadie_MerHes", kParams,
    CALC_MERHES1D_STD_MC_AM_Alfonsi_AndersenBroadie_Bates, kHes1dAmPriceErrorResults,
    CHK_OPT_MERHES1D_STD_MC_AM_Alfonsi_AndersenBroadie_Bates, CHK_ok, quorvel_method_init<kParams>);
