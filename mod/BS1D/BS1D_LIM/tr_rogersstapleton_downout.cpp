// European down-and-out option by the Rogers-Stapleton random-time binomial
// walk: a mean of binomial walks over their number of moves by maturity.
#include "mod/BS1D/BS1D_LIM/bs1d_lim_tree.h"

namespace {

enum Param { SPACE_STEP, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Space Step", QUORVEL_REALTYPE, 0.02)});
static_assert(kParams.n == NPAR);

int BS1D_LIM_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_BS1D_LIM_TR_RogersStapleton_DownOut(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dLimInputs in = bs1d_lim_inputs(Opt, Mod);
  return bs1d_lim_rogers_stapleton(in, met->Par[SPACE_STEP].Vvalue.V_DOUBLE, false,
                                   &met->Res[RES_PRICE].Vvalue.V_DOUBLE,
                                   &met->Res[RES_DELTA].Vvalue.V_DOUBLE);
}

// European only.
int CHK_OPT_BS1D_LIM_TR_RogersStapleton_DownOut(Option *opt, Model *) {
  if (opt->OptionParams[LIM_EXERCISE].Vvalue.V_INT != 0) return 1;
  return bs1d_lim_check_flags(opt, 0, 0);
}

PricingMethod BS1D_LIM_TR_RogersStapleton_DownOut = quorvel_method(
    "TR_RogersStapleton_DownOut", kParams, CALC_BS1D_LIM_TR_RogersStapleton_DownOut,
    quorvel_price_delta, CHK_OPT_BS1D_LIM_TR_RogersStapleton_DownOut, CHK_tree, BS1D_LIM_Init);
