// Bounds of the STD2Dg spread options, (S1 - S2 - K)+ and (K - S1 + S2)+:
// never negative. Neither is bounded by the strike or a spot alone (the
// spread takes either sign), so no upper bound is claimed.
#include "common/payoff.h"
#include "common/price_bounds.h"
#include "opt/STD2Dg/STD2Dg.h"
#include "opt/family_bounds.h"

void STD2Dg_price_bounds(const Option *o, const Model *m, PriceBounds *b) {
  quorvel_model_facts(m, b);
  const NumFunc_2 *payoff = o->OptionParams[STD2DG_PAYOFF].Vvalue.V_NUMFUNC_2;
  if (payoff->Compute != CallSpread2d && payoff->Compute != PutSpread2d) return;
  b->input("Strike", payoff->Par[STD2DG_PAYOFF_STRIKE].Vvalue.V_DOUBLE, true);
  b->at_least(0, "the least a non-negative payoff can be worth");
}
