// Dynamic hedging test of the discretely monitored barrier option: the limit
// and the rebate are those of the current date, the limit is watched at each
// hedging date and at maturity, and a breach liquidates the holding at the
// limit. Only the statistics of the two groups of paths are reported.
#include "mod/BS1D/BS1D_LIMDISC/bs1d_limdisc.h"
#include "mod/BS1D/bs1d_hedging.h"

namespace {

constexpr QuorvelVarList kParams = quorvel_list({
    quorvel_enum_var("Random Generator", &QuorvelEnumRNGs, 0),
    quorvel_long_var("Path Number", QUORVEL_COUNTTYPE, 1000),
    quorvel_long_var("Hedge Number", QUORVEL_COUNTTYPE, 250),
});
constexpr auto kGenerator = quorvel_param<int>(kParams, HEDGE_RANDOM_GENERATOR, "Random Generator");
constexpr auto kPathNumber = quorvel_param<long>(kParams, HEDGE_PATH_NUMBER, "Path Number");
constexpr auto kHedgeNumber = quorvel_param<long>(kParams, HEDGE_HEDGE_NUMBER, "Hedge Number");

const QuorvelVarList &limdisc_params() { return kParams; }

int CALC_BS1D_LIMDISC_DynamicHedgingSimulator(void *Opt, void *Mod, PricingMethod *met,
                                              DynamicTest *t) {
  VAR *opt = static_cast<VAR *>(Opt);
  Bs1dBarrierOption o{};
  o.params = Opt;
  o.T = kLimdiscMaturity(opt);
  o.knock_out = kLimdiscIn(opt) == 0;
  o.up = kLimdiscUp(opt) == 1;
  o.limits_at_t0 = true;
  o.payoff = kLimdiscPayoff(opt);
  o.limit = kLimdiscLimit(opt);
  o.rebate = kLimdiscRebate(opt);

  Bs1dBarrierRun run{};
  run.gen = kGenerator(t->Par);
  run.paths = kPathNumber(t->Par);
  run.hedges = kHedgeNumber(t->Par);
  run.lim_reached = 0;  // liquidation at the limit
  run.series = false;
  return bs1d_barrier_hedging(o, run, static_cast<VAR *>(Mod), met, t);
}

int CHK_TEST_BS1D_LIMDISC_MET_test(Option *o, Model *m, PricingMethod *met) {
  return bs1d_hedge_chk_method(o, m, met);
}

int BS1D_LIMDISC_TestInit(DynamicTest *t, Option *o) {
  (void)o;
  // The defaults are set at every call.
  bool first = false;
  bs1d_hedge_init(t, &first, limdisc_params(), -1, 0);
  return 0;
}

}  // namespace

// Named without a trailing new line, so that a batch file can name it and
// the result lines stay whole.
DynamicTest BS1D_LIMDISC_test =
    bs1d_dynamic_test("Bs1dLimDyn", limdisc_params(),
                      {quorvel_result("Mean_P&l"), quorvel_result("Var_P&l"),
                       quorvel_result("Min_P&l"), quorvel_result("Max_P&l"),
                       quorvel_result("Mean_P&l_Breached"), quorvel_result("Var_P&l_Breached"),
                       quorvel_result("Min_P&l_Breached"), quorvel_result("Max_P&l_Breached"),
                       quorvel_long_var("Number_P&l_Breached", QUORVEL_COUNTTYPE, 0)},
                      CALC_BS1D_LIMDISC_DynamicHedgingSimulator, CHK_TEST_BS1D_LIMDISC_MET_test,
                      bs1d_hedge_check, BS1D_LIMDISC_TestInit);
