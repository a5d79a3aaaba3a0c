// American double knock-out option: fully implicit scheme on a log-price
// grid between the limits, which hold the rebate or the exercise value
// there when larger; Cryer's algorithm per step.
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim_fd.h"

namespace {

int BS1D_DOUBLIM_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, bs1d_barrier_cryer_params);
  return 0;
}

}  // namespace

int CALC_BS1D_DOUBLIM_FD_Cryer_Out(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_doublim_fd_cryer_method(Opt, Mod, met, false);
}

int CHK_OPT_BS1D_DOUBLIM_FD_Cryer_Out(Option *opt, Model *) {
  return bs1d_doublim_fd_check_american(opt, false, false);
}

PricingMethod BS1D_DOUBLIM_FD_Cryer_Out = quorvel_method(
    "FD_Cryer_Out", bs1d_barrier_cryer_params, CALC_BS1D_DOUBLIM_FD_Cryer_Out, quorvel_price_delta,
    CHK_OPT_BS1D_DOUBLIM_FD_Cryer_Out, CHK_split, BS1D_DOUBLIM_Init);
