// European call or put by Monte Carlo with Andersen's quadratic-exponential
// scheme and its martingale correction.
#include "common/error_msg.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"

namespace {

// Positions in met->Par, which have to follow the order of kParams: paths, steps and generator
// take 0 to 2, so the threshold is 3 and the confidence 4.
enum { ANDERSEN_THRESHOLD = 3, ANDERSEN_CONFIDENCE = 4 };

constexpr QuorvelVarList kParams =
    quorvel_list({hes1d_mc_iterations(15000), hes1d_mc_steps(100), hes1d_mc_generator(),
                  quorvel_real_var("THRESHOLD", QUORVEL_REALTYPE, 1.5), hes1d_mc_confidence()});

int HES1D_STD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_HES1D_STD_MC_Andersen_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  Hes1dMcCommon c;
  // The flag true makes the guard require a positive mean reversion; a nonzero code ends the call
  // before any path is drawn.
  if (int err = hes1d_mc_common(met, in, true, &c)) return err;
  Hes1dMcOut out;
  // The status is not tested here: it goes with the results to hes1d_mc_finish, whose return value
  // becomes the method's own.
  const int status = MCAndersen(in.payoff, c.M, c.N, c.generator, hes1d_mc_model(in),
                                met->Par[ANDERSEN_THRESHOLD].Vvalue.V_DOUBLE,
                                met->Par[ANDERSEN_CONFIDENCE].Vvalue.V_DOUBLE, &out);
  return hes1d_mc_finish(met, out, status);
}

int CHK_OPT_HES1D_STD_MC_Andersen_Heston(Option *opt, Model *) {
  return hes1d_std_european_call_put(opt);
}

PricingMethod HES1D_STD_MC_Andersen_Heston =
    quorvel_method("MC_Andersen", kParams, CALC_HES1D_STD_MC_Andersen_Heston, quorvel_mc_results,
                   CHK_OPT_HES1D_STD_MC_Andersen_Heston, CHK_mc, HES1D_STD_Init);
