// Bounds of the STDND options on several assets: baskets, maximum,
// minimum, geometric means and multi-spreads. Their payoffs are never
// negative; a put on the basket, the minimum or the geometric mean of asset
// prices is at most its strike.
#include "common/payoff.h"
#include "common/price_bounds.h"
#include "opt/STDND/STDND.h"
#include "opt/family_bounds.h"

void STDND_price_bounds(const Option *o, const Model *m, PriceBounds *b) {
  const ModelFacts f = quorvel_model_facts(m, b);
  const VAR *par = o->OptionParams;
  double t = 0;
  if (!quorvel_option_time(o, f, "Maturity", &t)) return;
  b->input("Maturity", par[STDND_MATURITY].Vvalue.V_DOUBLE, false);
  const NumFunc_nd *payoff = par[STDND_PAYOFF].Vvalue.V_NUMFUNC_ND;
  const auto kind = payoff->Compute;
  const bool put = kind == PutBasket_nd || kind == PutMin_nd || kind == PutGeom_nd;
  if (!put && kind != CallBasket_nd && kind != CallMax_nd && kind != CallGeom_nd &&
      kind != CallMultiSpread_nd && kind != PutMultiSpread_nd)
    return;
  const double k = payoff->Par[STDND_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  b->input("Strike", k, true);
  b->at_least(0, "the least a non-negative payoff can be worth");
  double factor = 0;
  if (put && quorvel_unit_discount(f, t, quorvel_option_american(o), &factor))
    b->at_most(k * factor, "the most a put can be worth (the strike, discounted)");
}
