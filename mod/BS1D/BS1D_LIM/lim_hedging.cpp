// Dynamic hedging test of the single-barrier options: the option is sold,
// hedged with the chosen method's delta at equally spaced dates, and the
// path ends when a knock-out limit is breached at a hedging date.
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"
#include "mod/BS1D/bs1d_hedging.h"

namespace {

const QuorvelVarList &lim_params() {
  static const QuorvelVarList params = bs1d_barrier_test_params(90.0);
  return params;
}

int CALC_BS1D_LIM_DynamicHedgingSimulator(void *Opt, void *Mod, PricingMethod *met,
                                          DynamicTest *t) {
  VAR *opt = static_cast<VAR *>(Opt);
  NumFunc_1 *limit = kLimLimit(opt);
  Bs1dBarrierOption o{};
  o.params = Opt;
  o.T = kLimMaturity(opt);
  o.knock_out = kLimIn(opt) == 0;
  o.american = kLimExercise(opt) == 1;
  o.up = kLimUp(opt) == 1;
  o.window = kLimTotal(opt) == 1;
  o.window_start = kLimLimitStartingDate(limit->Par);
  o.window_end = kLimLimitFinalDate(limit->Par);
  o.payoff = kLimPayoff(opt);
  o.limit = limit;
  o.rebate = kLimRebate(opt);
  return bs1d_barrier_hedging(o, bs1d_barrier_test_run(t->Par), static_cast<VAR *>(Mod), met, t);
}

int BS1D_LIM_TestInit(DynamicTest *t, Option *o) {
  static bool first = false;
  bs1d_hedge_init(t, &first, lim_params(), HEDGE_EXERCISE_TYPE, kLimExercise(o->OptionParams));
  return 0;
}

}  // namespace

DynamicTest BS1D_LIM_test =
    bs1d_barrier_test("bs1d_lim_test", lim_params(), {"LimitBarrier"},
                      CALC_BS1D_LIM_DynamicHedgingSimulator, BS1D_LIM_TestInit);
