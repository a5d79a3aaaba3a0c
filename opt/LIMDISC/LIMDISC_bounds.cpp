// Bounds of the LIMDISC options: discretely monitored knock-outs with a
// rebate.
#include "common/price_bounds.h"
#include "opt/LIMDISC/LIMDISC.h"
#include "opt/family_bounds.h"

// Passes the payoff, rebate amount, maturity and exercise style to the shared barrier routine,
// which gets neither the barrier level nor the monitoring frequency. If no option time can be
// obtained, it returns before recording the maturity or any barrier bound.
void LIMDISC_price_bounds(const Option *o, const Model *m, PriceBounds *b) {
  const ModelFacts f = quorvel_model_facts(m, b);
  const VAR *par = o->OptionParams;
  double t = 0;
  if (!quorvel_option_time(o, f, "Maturity", &t)) return;
  b->input("Maturity", par[LIMDISC_MATURITY].Vvalue.V_DOUBLE, false);
  const NumFunc_1 *rebate = par[LIMDISC_REBATE].Vvalue.V_NUMFUNC_1;
  quorvel_barrier_bounds(par[LIMDISC_PAYOFF].Vvalue.V_NUMFUNC_1,
                         rebate->Par[LIMDISC_REBATE_AMOUNT].Vvalue.V_DOUBLE, f, t,
                         par[LIMDISC_EXERCISE].Vvalue.V_INT != 0, b);
}
