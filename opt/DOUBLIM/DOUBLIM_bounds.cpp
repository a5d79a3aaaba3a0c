// Bounds of the DOUBLIM options: double-barrier knock-outs and knock-ins
// (Parisian and two-step ones too) of calls and puts, with a constant
// rebate. A negative rebate may make the option worth less than 0: then
// no lower bound is claimed.
#include "common/price_bounds.h"
#include "opt/DOUBLIM/DOUBLIM.h"
#include "opt/family_bounds.h"

void DOUBLIM_price_bounds(const Option *o, const Model *m, PriceBounds *b) {
  const ModelFacts f = quorvel_model_facts(m, b);
  const VAR *par = o->OptionParams;
  double t = 0;
  if (!quorvel_option_time(o, f, "Maturity", &t)) return;
  b->input("Maturity", par[DOUBLIM_MATURITY].Vvalue.V_DOUBLE, false);
  const NumFunc_1 *rebate = par[DOUBLIM_REBATE].Vvalue.V_NUMFUNC_1;
  quorvel_barrier_bounds(par[DOUBLIM_PAYOFF].Vvalue.V_NUMFUNC_1,
                         rebate->Par[DOUBLIM_REBATE_AMOUNT].Vvalue.V_DOUBLE, f, t,
                         par[DOUBLIM_EXERCISE].Vvalue.V_INT != 0, b);
}
