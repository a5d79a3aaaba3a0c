// Double knock-out option, European or American, on Ritchken's trinomial
// tree: the rebate is paid at either limit when it is reached; an American
// option is exercised just before instead when that is worth more.
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim_fd.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim_tree.h"

namespace {

int BS1D_DOUBLIM_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, bs1d_doublim_ritchken_params);
  return 0;
}

}  // namespace

int CALC_BS1D_DOUBLIM_TR_Ritchken_Out(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dDoublimInputs in = bs1d_doublim_inputs(Opt, Mod);
  return bs1d_doublim_ritchken(in, met->Par[DOUBLIM_TR_STEP_NUMBER].Vvalue.V_INT,
                               met->Par[DOUBLIM_TR_LAMBDA].Vvalue.V_DOUBLE, false,
                               &met->Res[RES_PRICE].Vvalue.V_DOUBLE,
                               &met->Res[RES_DELTA].Vvalue.V_DOUBLE);
}

int CHK_OPT_BS1D_DOUBLIM_TR_Ritchken_Out(Option *opt, Model *) {
  return bs1d_doublim_fd_check_in_flag(opt, 0);
}

PricingMethod BS1D_DOUBLIM_TR_Ritchken_Out = quorvel_method(
    "TR_Ritchken_Out", bs1d_doublim_ritchken_params, CALC_BS1D_DOUBLIM_TR_Ritchken_Out,
    quorvel_price_delta, CHK_OPT_BS1D_DOUBLIM_TR_Ritchken_Out, CHK_tree, BS1D_DOUBLIM_Init);
