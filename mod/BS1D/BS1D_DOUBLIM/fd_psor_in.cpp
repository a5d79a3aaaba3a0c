// American double knock-in option: theta scheme on a log-price grid between
// the limits, which hold the American vanilla value; each step solved by
// successive over-relaxation (nothing is exercised before activation).
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim_fd.h"

namespace {

int BS1D_DOUBLIM_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, bs1d_barrier_psor_params);
  return 0;
}

}  // namespace

int CALC_BS1D_DOUBLIM_FD_Psor_In(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_doublim_fd_psor_method(Opt, Mod, met, true, "FD_Psor_In");
}

int CHK_OPT_BS1D_DOUBLIM_FD_Psor_In(Option *opt, Model *) {
  return bs1d_doublim_fd_check_american(opt, true, true);
}

PricingMethod BS1D_DOUBLIM_FD_Psor_In = quorvel_method(
    "FD_Psor_In", bs1d_barrier_psor_params, CALC_BS1D_DOUBLIM_FD_Psor_In, quorvel_price_delta,
    CHK_OPT_BS1D_DOUBLIM_FD_Psor_In, CHK_psor, BS1D_DOUBLIM_Init);
