// Bounds of the STDNDc credit products: the spread of each tranche of a
// collateralised debt obligation (a protection leg over a premium leg) is
// never negative. The hedging product reports sensitivities, no price: no
// bound is claimed for it.
#include "common/price_bounds.h"
#include "opt/STDNDc/STDNDc.h"
#include "opt/family_bounds.h"

void STDNDc_price_bounds(const Option *o, const Model *m, PriceBounds *b) {
  (void)m;
  if (o != &STDNDc_CDO) return;
  b->entrywise = true;
  b->at_least(0, "the least a tranche spread can be (protection over premium)");
}
