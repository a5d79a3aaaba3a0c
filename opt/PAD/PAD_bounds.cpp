// Bounds of the PAD options: lookbacks, Asians and moving averages, fixed
// or floating, European or American. Their payoffs are never negative. A
// fixed-strike put, (K - A)+ with A an average or a minimum of prices, is at
// most the strike; a floating-strike call, (S - A)+, is at most the asset.
// A European fixed-strike Asian call, (A - K)+, is at most the average,
// itself bounded by the spot and the average so far. A lookback call with a
// fixed strike or a floating-strike put has no model-free upper bound, and
// the cliquet's payoff (capped and floored returns) is given no bound.
#include <cstring>

#include "common/payoff.h"
#include "common/price_bounds.h"
#include "opt/PAD/PAD.h"
#include "opt/family_bounds.h"

void PAD_price_bounds(const Option *o, const Model *m, PriceBounds *b) {
  if (o == &PAD_Cliquet) return;  // no bound claimed
  const ModelFacts f = quorvel_model_facts(m, b);
  const VAR *par = o->OptionParams;
  double t = 0;
  if (!quorvel_option_time(o, f, "Maturity", &t)) return;
  b->input("Maturity", par[PAD_MATURITY].Vvalue.V_DOUBLE, false);
  const NumFunc_2 *payoff = par[PAD_PAYOFF].Vvalue.V_NUMFUNC_2;
  const bool american = quorvel_option_american(o);
  const auto kind = payoff->Compute;
  if (kind != Call_StrikeSpot2 && kind != Put_StrikeSpot2 && kind != Call_OverSpot2 &&
      kind != Put_OverSpot2)
    return;
  b->at_least(0, "the least a non-negative payoff can be worth");
  double factor = 0;
  if (kind == Put_OverSpot2) {
    const double k = payoff->Par[PAD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
    b->input("Strike", k, true);
    // The average or minimum of the path is not negative only for an asset
    // price: a model with a spot says so.
    if (f.has_spot && quorvel_unit_discount(f, t, american, &factor))
      b->at_most(k * factor, "the most a fixed-strike put can be worth (the strike, discounted)");
  } else if (kind == Call_OverSpot2) {
    const NumFunc_2 *path = par[PAD_PATH_DEP].Vvalue.V_NUMFUNC_2;
    const VAR *average = path->Par[PAD_PATH_DEP_VALUE].Vname != nullptr &&
                                 std::strcmp(path->Par[PAD_PATH_DEP_VALUE].Vname, "Average") == 0
                             ? &path->Par[PAD_PATH_DEP_VALUE]
                             : nullptr;
    // European only: a holder who may stop when the running average is
    // high can be worth more than the spot.
    if (path->Compute == Asian && average != nullptr && !american)
      quorvel_asian_call_bound(average->Vvalue.V_DOUBLE, f, t, b);
  } else if (kind == Call_StrikeSpot2 && f.has_spot && f.spot_traded &&
             quorvel_asset_discount(f, t, american, &factor)) {
    b->at_most(f.spot * factor,
               "the most a floating-strike call can be worth (the spot, discounted by the "
               "dividend yield)");
  }
}
