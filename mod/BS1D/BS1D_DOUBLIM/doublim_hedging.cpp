// Dynamic hedging test of the double-barrier options: the option is sold,
// hedged with the chosen method's delta at equally spaced dates, and the
// path ends when a knock-out limit is breached at a hedging date.
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim.h"
#include "mod/BS1D/bs1d_hedging.h"

namespace {

const QuorvelVarList &doublim_params() {
  static const QuorvelVarList params = bs1d_barrier_test_params(110.0);
  return params;
}

int CALC_BS1D_DOUBLIM_DynamicHedgingSimulator(void *Opt, void *Mod, PricingMethod *met,
                                              DynamicTest *t) {
  VAR *opt = static_cast<VAR *>(Opt);
  Bs1dBarrierOption o{};
  o.params = Opt;
  o.T = opt[DOUBLIM_MATURITY].Vvalue.V_DOUBLE;
  o.knock_out = opt[DOUBLIM_IN].Vvalue.V_INT == 0;
  o.american = opt[DOUBLIM_EXERCISE].Vvalue.V_INT == 1;
  o.two_limits = true;
  o.payoff = opt[DOUBLIM_PAYOFF].Vvalue.V_NUMFUNC_1;
  o.limit = opt[DOUBLIM_LOWER_LIMIT].Vvalue.V_NUMFUNC_1;
  o.upper = opt[DOUBLIM_UPPER_LIMIT].Vvalue.V_NUMFUNC_1;
  o.rebate = opt[DOUBLIM_REBATE].Vvalue.V_NUMFUNC_1;
  return bs1d_barrier_hedging(o, bs1d_barrier_test_run(t->Par), static_cast<VAR *>(Mod), met, t);
}

int BS1D_DOUBLIM_TestInit(DynamicTest *t, Option *o) {
  static bool first = false;
  bs1d_hedge_init(t, &first, doublim_params(), HEDGE_EXERCISE_TYPE,
                  o->OptionParams[DOUBLIM_EXERCISE].Vvalue.V_INT);
  return 0;
}

}  // namespace

DynamicTest BS1D_DOUBLIM_test = bs1d_barrier_test(
    "bs1d_doublim_test", doublim_params(), {"LowerLimitBarrier", "UpperLimitBarrier"},
    CALC_BS1D_DOUBLIM_DynamicHedgingSimulator, BS1D_DOUBLIM_TestInit);
