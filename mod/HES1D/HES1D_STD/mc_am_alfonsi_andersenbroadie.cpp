// American calls and puts by regression on Alfonsi paths with the duality
// upper bound. A first path set gives a lower bound L0 by a backward
// regression on two regressors built from the European price and delta of
// Alos' approximation; a second, smaller set builds along each path the
// martingale of the lower-bound policy's value (its conditional expectations
// estimated by nested one-period simulations where the policy exercised at
// the previous date) and averages the largest excess of the discounted
// payoff over it. The result is the midpoint of the two bounds.
#include "common/error_msg.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_STD/hes1d_amermc.h"

namespace {

// 60 exercise dates by default: the Bermudan right approximates the
// American one, and on 10 dates it lies 9 % below the American put at the
// model's defaults (0.5 % on 60).
constexpr QuorvelVarList kParams = hes1d_am_ab_params(50000, 60, &QuorvelEnumMCRNGs);

}  // namespace

int CALC_HES1D_STD_MC_AM_Alfonsi_AndersenBroadie(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  AlfonsiAmProblem p;
  p.s = hes1d_am_read_settings(met, kHes1dAmAbPositions);
  if (const int err = hes1d_am_check(in, p.s, true)) return err;
  // The European approximation divides by the mean reversion.
  if (!(in.kappa > 0.0)) {
    Fprintf(0, "This Monte Carlo method needs a positive \"Mean Reversion\"\n");
    return COMPUTATION_FAILED;
  }
  p.model = hes1d_am_model(in);
  p.T = in.T;
  hes1d_am_vanilla(in.payoff, &p);
  return hes1d_am_price_bounds(p, met);
}

// The regressors come from the European call or put approximation, so only
// the American call and put are priced.
int CHK_OPT_HES1D_STD_MC_AM_Alfonsi_AndersenBroadie(Option *opt, Model *) {
  if (kStdExercise(opt->OptionParams) != 1) return 1;
  const NumFunc_1 *p = kStdPayoff(opt->OptionParams);
  return p != nullptr && (p->Compute == Call || p->Compute == Put) ? 0 : 1;
}

PricingMethod HES1D_STD_MC_AM_Alfonsi_AndersenBroadie = quorvel_method(
    "MC_AM_Alfonsi_AndersenBroadie", kParams, CALC_HES1D_STD_MC_AM_Alfonsi_AndersenBroadie,
    kHes1dAmPriceErrorResults, CHK_OPT_HES1D_STD_MC_AM_Alfonsi_AndersenBroadie, CHK_ok,
    quorvel_method_init<kParams>);
