// Bounds of the STD options: calls, puts, spreads, digitals and the
// butterfly, European or American, paid at maturity.
#include "common/price_bounds.h"
#include "opt/STD/STD.h"
#include "opt/family_bounds.h"

void STD_price_bounds(const Option *o, const Model *m, PriceBounds *b) {
  const ModelFacts f = quorvel_model_facts(m, b);
  const NumFunc_1 *payoff = o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  const bool american = o->OptionParams[STD_EXERCISE].Vvalue.V_INT != 0;
  double t = 0;
  if (!quorvel_option_time(o, f, "Maturity", &t)) return;
  b->input("Maturity", o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE, false);
  quorvel_vanilla_bounds(payoff, f, t, american, b);
  if (american) quorvel_exercise_bound(payoff, f, b);
}
