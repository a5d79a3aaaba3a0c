// Bounds of the LIM options: single-barrier knock-outs and knock-ins
// (Parisian ones too) of calls and puts, with a rebate.
#include "common/price_bounds.h"
#include "opt/LIM/LIM.h"
#include "opt/family_bounds.h"

void LIM_price_bounds(const Option *o, const Model *m, PriceBounds *b) {
  const ModelFacts f = quorvel_model_facts(m, b);
  const VAR *par = o->OptionParams;
  double t = 0;
  if (!quorvel_option_time(o, f, "Maturity", &t)) return;
  b->input("Maturity", par[LIM_MATURITY].Vvalue.V_DOUBLE, false);
  const NumFunc_1 *rebate = par[LIM_REBATE].Vvalue.V_NUMFUNC_1;
  quorvel_barrier_bounds(par[LIM_PAYOFF].Vvalue.V_NUMFUNC_1,
                         rebate->Par[LIM_REBATE_AMOUNT].Vvalue.V_DOUBLE, f, t,
                         par[LIM_EXERCISE].Vvalue.V_INT != 0, b);
}
