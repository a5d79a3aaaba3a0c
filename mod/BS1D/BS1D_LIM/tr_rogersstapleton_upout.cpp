// European up-and-out option by the Rogers-Stapleton random-time binomial
// walk, its weights corrected for the skewness of the move durations.
#include "mod/BS1D/BS1D_LIM/bs1d_lim_tree.h"

namespace {

// Binds the shared Rogers-Stapleton pricer to one method record: the check admits or rejects an
// option, the init loads the default space step, and the calculation passes that step on and has
// price and delta written into the result slots. The enumerator indexes both kParams and met->Par,
// so their order must agree.
enum Param { SPACE_STEP, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Space Step", QUORVEL_REALTYPE, 0.01)});
static_assert(kParams.n == NPAR);

int BS1D_LIM_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_BS1D_LIM_TR_RogersStapleton_UpOut(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dLimInputs in = bs1d_lim_inputs(Opt, Mod);
  return bs1d_lim_rogers_stapleton(in, met->Par[SPACE_STEP].Vvalue.V_DOUBLE, true,
                                   &met->Res[RES_PRICE].Vvalue.V_DOUBLE,
                                   &met->Res[RES_DELTA].Vvalue.V_DOUBLE);
}

// European only.
int CHK_OPT_BS1D_LIM_TR_RogersStapleton_UpOut(Option *opt, Model *) {
  if (opt->OptionParams[LIM_EXERCISE].Vvalue.V_INT != 0) return 1;
  // The flags are knock-in, then up: 0, 1 admits a knock-out with an up limit.
  return bs1d_lim_check_flags(opt, 0, 1);
}

PricingMethod BS1D_LIM_TR_RogersStapleton_UpOut = quorvel_method(
    "TR_RogersStapleton_UpOut", kParams, CALC_BS1D_LIM_TR_RogersStapleton_UpOut,
    quorvel_price_delta, CHK_OPT_BS1D_LIM_TR_RogersStapleton_UpOut, CHK_tree, BS1D_LIM_Init);
