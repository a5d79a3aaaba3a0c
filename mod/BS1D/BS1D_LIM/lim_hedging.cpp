// Dynamic hedging test of the single-barrier options: the option is sold,
// hedged with the chosen method's delta at equally spaced dates, and the
// path ends when a knock-out limit is breached at a hedging date.
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"
#include "mod/BS1D/bs1d_hedging.h"

namespace {

const QuorvelVarList &lim_params() {
  static const QuorvelVarList params = quorvel_list({
      quorvel_enum_var("Random Generator", &QuorvelEnumRNGs, 0),
      quorvel_long_var("Path Number", QUORVEL_COUNTTYPE, 1000),
      quorvel_long_var("Hedge Number", QUORVEL_COUNTTYPE, 250),
      quorvel_int_var("exerciseType", QUORVEL_BOOLTYPE, 0),
      quorvel_int_var("BrownianBridge", QUORVEL_BOOLTYPE, 1),
      quorvel_real_var("SpotTarget", QUORVEL_NONNEGTYPE, 90.0),
      quorvel_real_var("TimeTarget", QUORVEL_DATETYPE, 0.5),
      quorvel_int_var("LimReachedMethod", QUORVEL_BOOLTYPE, 2),
  });
  return params;
}

int CALC_BS1D_LIM_DynamicHedgingSimulator(void *Opt, void *Mod, PricingMethod *met,
                                          DynamicTest *t) {
  VAR *opt = static_cast<VAR *>(Opt);
  NumFunc_1 *limit = opt[LIM_LIMIT].Vvalue.V_NUMFUNC_1;
  Bs1dBarrierOption o{};
  o.params = Opt;
  o.T = opt[LIM_MATURITY].Vvalue.V_DOUBLE;
  o.knock_out = opt[LIM_IN].Vvalue.V_INT == 0;
  o.american = opt[LIM_EXERCISE].Vvalue.V_INT == 1;
  o.up = opt[LIM_UP].Vvalue.V_INT == 1;
  o.window = opt[LIM_TOTAL].Vvalue.V_INT == 1;
  o.window_start = limit->Par[LIM_LIMIT_STARTING_DATE].Vvalue.V_DOUBLE;
  o.window_end = limit->Par[LIM_LIMIT_FINAL_DATE].Vvalue.V_DOUBLE;
  o.payoff = opt[LIM_PAYOFF].Vvalue.V_NUMFUNC_1;
  o.limit = limit;
  o.rebate = opt[LIM_REBATE].Vvalue.V_NUMFUNC_1;

  const VAR *par = t->Par;
  Bs1dBarrierRun run{};
  run.gen = par[HEDGE_RANDOM_GENERATOR].Vvalue.V_INT;
  run.paths = par[HEDGE_PATH_NUMBER].Vvalue.V_LONG;
  run.hedges = par[HEDGE_HEDGE_NUMBER].Vvalue.V_LONG;
  run.exercise_type = par[HEDGE_EXERCISE_TYPE].Vvalue.V_INT;
  run.bridge = par[HEDGE_BROWNIAN_BRIDGE].Vvalue.V_INT == 1;
  run.spot_target = par[HEDGE_SPOT_TARGET].Vvalue.V_DOUBLE;
  run.time_target = par[HEDGE_TIME_TARGET].Vvalue.V_DOUBLE;
  run.lim_reached = par[HEDGE_LIM_REACHED_METHOD].Vvalue.V_INT;
  run.series = true;
  return bs1d_barrier_hedging(o, run, static_cast<VAR *>(Mod), met, t);
}

int CHK_TEST_BS1D_LIM_MET_test(Option *o, Model *m, PricingMethod *met) {
  return bs1d_hedge_chk_method(o, m, met);
}

int BS1D_LIM_TestInit(DynamicTest *t, Option *o) {
  static bool first = false;
  bs1d_hedge_init(t, &first, lim_params(), HEDGE_EXERCISE_TYPE,
                  o->OptionParams[LIM_EXERCISE].Vvalue.V_INT);
  return 0;
}

VAR vect(const char *name) { return quorvel_storage_var(name, QUORVEL_VECTORTYPE); }

}  // namespace

DynamicTest BS1D_LIM_test =
    bs1d_dynamic_test("bs1d_lim_test", lim_params(),
                      {quorvel_result("Mean_P&l"),
                       quorvel_result("Var_P&l"),
                       quorvel_result("Min_P&l"),
                       quorvel_result("Max_P&l"),
                       quorvel_result("Mean_P&l_Breached"),
                       quorvel_result("Var_P&l_Breached"),
                       quorvel_result("Min_P&l_Breached"),
                       quorvel_result("Max_P&l_Breached"),
                       quorvel_long_var("Number_P&l_Breached", QUORVEL_COUNTTYPE, 0),
                       quorvel_result("exerciseTime"),
                       vect("Time"),
                       vect("Stockmin"),
                       vect("Stockmax"),
                       vect("Stockmean"),
                       vect("PLmin"),
                       vect("PLmax"),
                       vect("PLmean"),
                       vect("Stockminbreached"),
                       vect("Stockmaxbreached"),
                       vect("Stockmeanbreached"),
                       vect("PLminbreached"),
                       vect("PLmaxbreached"),
                       vect("PLmeanbreached"),
                       vect("LimitBarrier"),
                       vect("SpotTarget"),
                       vect("exerciseTime")},
                      CALC_BS1D_LIM_DynamicHedgingSimulator, CHK_TEST_BS1D_LIM_MET_test,
                      bs1d_hedge_check, BS1D_LIM_TestInit);
