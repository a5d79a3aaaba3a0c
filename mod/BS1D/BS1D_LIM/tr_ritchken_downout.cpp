// Down-and-out option, European or American, on Ritchken's trinomial tree
// stretched so that a row of nodes lies on the limit; "Lambda" is the
// stretch when the limit lies beyond the lattice.
#include "mod/BS1D/BS1D_LIM/bs1d_lim_tree.h"

namespace {

enum Param { STEP_NUMBER, LAMBDA, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_real_var("Lambda", QUORVEL_ONETOTWOTYPE, BS1D_LIM_RITCHKEN_LAMBDA)});
static_assert(kParams.n == NPAR);

int BS1D_LIM_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_BS1D_LIM_TR_Ritchken_DownOut(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dLimInputs in = bs1d_lim_inputs(Opt, Mod);
  return bs1d_lim_ritchken(in, met->Par[STEP_NUMBER].Vvalue.V_INT, met->Par[LAMBDA].Vvalue.V_DOUBLE,
                           false, false, &met->Res[RES_PRICE].Vvalue.V_DOUBLE,
                           &met->Res[RES_DELTA].Vvalue.V_DOUBLE);
}

int CHK_OPT_BS1D_LIM_TR_Ritchken_DownOut(Option *opt, Model *) {
  return bs1d_lim_check_flags(opt, 0, 0);
}

PricingMethod BS1D_LIM_TR_Ritchken_DownOut = quorvel_method(
    "TR_Ritchken_DownOut", kParams, CALC_BS1D_LIM_TR_Ritchken_DownOut, quorvel_price_delta,
    CHK_OPT_BS1D_LIM_TR_Ritchken_DownOut, CHK_tree, BS1D_LIM_Init);
