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
  o.T = kDoublimMaturity(opt);
  o.knock_out = kDoublimIn(opt) == 0;
  o.american = kDoublimExercise(opt) == 1;
  o.two_limits = true;
  o.payoff = kDoublimPayoff(opt);
  o.limit = kDoublimLowerLimit(opt);
  o.upper = kDoublimUpperLimit(opt);
  o.rebate = kDoublimRebate(opt);
  return bs1d_barrier_hedging(o, bs1d_barrier_test_run(t->Par), static_cast<VAR *>(Mod), met, t);
}

int BS1D_DOUBLIM_TestInit(DynamicTest *t, Option *o) {
  static bool first = false;
  bs1d_hedge_init(t, &first, doublim_params(), HEDGE_EXERCISE_TYPE,
                  kDoublimExercise(o->OptionParams));
  return 0;
}

}  // namespace

DynamicTest BS1D_DOUBLIM_test = bs1d_barrier_test(
    "bs1d_doublim_test", doublim_params(), {"LowerLimitBarrier", "UpperLimitBarrier"},
    CALC_BS1D_DOUBLIM_DynamicHedgingSimulator, BS1D_DOUBLIM_TestInit);
