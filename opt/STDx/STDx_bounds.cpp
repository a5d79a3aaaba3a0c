// Bounds of the STDx foreign-exchange call: never worth less than 0. Its
// models state the exchange rate and two stochastic rates, so no upper
// bound is claimed.
#include "common/price_bounds.h"
#include "opt/STDx/STDx.h"
#include "opt/family_bounds.h"

void STDx_price_bounds(const Option *o, const Model *m, PriceBounds *b) {
  (void)o;
  quorvel_model_facts(m, b);
  b->at_least(0, "the least a non-negative payoff can be worth");
}
