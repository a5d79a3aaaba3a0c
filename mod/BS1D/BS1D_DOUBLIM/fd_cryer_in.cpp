// American double knock-in option: fully implicit scheme on a log-price
// grid between the limits, which hold the American vanilla value; Cryer's
// algorithm per step (nothing is exercised before activation).
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim_fd.h"

namespace {

int BS1D_DOUBLIM_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, bs1d_barrier_cryer_params);
  return 0;
}

}  // namespace

int CALC_BS1D_DOUBLIM_FD_Cryer_In(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_doublim_fd_cryer_method(Opt, Mod, met, true);
}

int CHK_OPT_BS1D_DOUBLIM_FD_Cryer_In(Option *opt, Model *) {
  return bs1d_doublim_fd_check_american(opt, true, false);
}

PricingMethod BS1D_DOUBLIM_FD_Cryer_In = quorvel_method(
    "FD_Cryer_In", bs1d_barrier_cryer_params, CALC_BS1D_DOUBLIM_FD_Cryer_In, quorvel_price_delta,
    CHK_OPT_BS1D_DOUBLIM_FD_Cryer_In, CHK_split, BS1D_DOUBLIM_Init);
