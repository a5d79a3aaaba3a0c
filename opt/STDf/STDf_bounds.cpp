// Bounds of the STDf inflation products: the indexed cap and caplet are
// never worth less than 0. The year-on-year swap takes either sign: no bound
// is claimed for it.
#include "common/price_bounds.h"
#include "opt/STDf/STDf.h"
#include "opt/family_bounds.h"

void STDf_price_bounds(const Option *o, const Model *m, PriceBounds *b) {
  (void)m;
  if (o == &STDf_YearOnYearInflationIndexedSwap) return;
  b->at_least(0, "the least a non-negative payoff can be worth");
}
