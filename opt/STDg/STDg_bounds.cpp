// Bounds of the STDg energy options: calls and puts on a future, European
// or American, and the swing option (rights to exercise a put, never an
// obligation): none is worth less than 0. A put on a future is at most its
// strike, discounted.
#include "common/price_bounds.h"
#include "opt/STDg/STDg.h"
#include "opt/family_bounds.h"

void STDg_price_bounds(const Option *o, const Model *m, PriceBounds *b) {
  const ModelFacts f = quorvel_model_facts(m, b);
  b->at_least(0, "the least a non-negative payoff can be worth");
  if (o == &STDg_Swing) return;
  const VAR *par = o->OptionParams;
  double t = 0;
  if (!quorvel_option_time(o, f, "Maturity", &t)) return;
  b->input("Maturity", par[STDG_MATURITY].Vvalue.V_DOUBLE, false);
  // The future is not the model's spot: only the strike bounds a put.
  ModelFacts no_spot = f;
  no_spot.has_spot = false;
  quorvel_vanilla_bounds(par[STDG_PAYOFF].Vvalue.V_NUMFUNC_1, no_spot, t,
                         par[STDG_EXERCISE].Vvalue.V_INT != 0, b);
}
