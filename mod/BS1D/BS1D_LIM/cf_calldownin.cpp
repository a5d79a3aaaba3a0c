// European down-and-in call with rebate: Reiner-Rubinstein closed form.
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"

namespace {

int BS1D_LIM_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, quorvel_no_params);
  return 0;
}

}  // namespace

// The barrier kind passed below is fixed and the payoff type is never tested, so the option must
// already have passed the name check.
int CALC_BS1D_LIM_CF_CallDownIn(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dLimInputs in = bs1d_lim_inputs(Opt, Mod);
  // The closed form writes straight into the two result slots; the numeric arguments are
  // positional, so swapping two would still compile.
  bs1d_lim_reiner_rubinstein(BS1D_LIM_CALL_DOWN_IN, in.S, in.K, in.L, in.R, in.tau, in.r, in.q,
                             in.sigma, &met->Res[RES_PRICE].Vvalue.V_DOUBLE,
                             &met->Res[RES_DELTA].Vvalue.V_DOUBLE);
  return 0;
}

int CHK_OPT_BS1D_LIM_CF_CallDownIn(Option *opt, Model *) {
  return bs1d_lim_check_by_name(opt, "CallDownInEuro");
}

PricingMethod BS1D_LIM_CF_CallDownIn =
    quorvel_method("CF_CallDownIn", quorvel_no_params, CALC_BS1D_LIM_CF_CallDownIn,
                   quorvel_price_delta, CHK_OPT_BS1D_LIM_CF_CallDownIn, CHK_ok, BS1D_LIM_Init);
