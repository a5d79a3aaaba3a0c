// Up-and-in option, European or American, on Ritchken's trinomial tree:
// the rebate at maturity below the limit, the vanilla value on it.
#include "mod/BS1D/BS1D_LIM/bs1d_lim_tree.h"

namespace {

enum Param { STEP_NUMBER, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_ATLEASTTWOTYPE, 100)});
static_assert(kParams.n == NPAR);

int BS1D_LIM_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_BS1D_LIM_TR_Ritchken_UpIn(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dLimInputs in = bs1d_lim_inputs(Opt, Mod);
  return bs1d_lim_ritchken(in, met->Par[STEP_NUMBER].Vvalue.V_INT, BS1D_LIM_RITCHKEN_LAMBDA, true,
                           true, &met->Res[RES_PRICE].Vvalue.V_DOUBLE,
                           &met->Res[RES_DELTA].Vvalue.V_DOUBLE);
}

int CHK_OPT_BS1D_LIM_TR_Ritchken_UpIn(Option *opt, Model *) {
  return bs1d_lim_check_flags(opt, 1, 1);
}

PricingMethod BS1D_LIM_TR_Ritchken_UpIn =
    quorvel_method("TR_Ritchken_UpIn", kParams, CALC_BS1D_LIM_TR_Ritchken_UpIn, quorvel_price_delta,
                   CHK_OPT_BS1D_LIM_TR_Ritchken_UpIn, CHK_tree, BS1D_LIM_Init);
