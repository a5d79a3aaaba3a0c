// Bounds of the VOL products: calls and puts on realised variance, on the
// volatility index and on volatility, and the timer option, are never worth
// less than 0. Their prices are stated in the units of their underlying
// (variance or volatility points), so no strike bound is claimed; the
// variance, volatility and correlation swaps take either sign and the
// volatility index is no option price: no bound is claimed for them.
#include "common/price_bounds.h"
#include "opt/VOL/VOL.h"
#include "opt/family_bounds.h"

void VOL_price_bounds(const Option *o, const Model *m, PriceBounds *b) {
  (void)m;
  if (o == &VOL_VarianceSwap || o == &VOL_CorrelationSwap || o == &VOL_VolatilitySwap ||
      o == &VOL_VolatilityIndex)
    return;
  b->at_least(0, "the least a non-negative payoff can be worth");
}
