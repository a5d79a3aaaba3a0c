// American double knock-out option: theta scheme on a log-price grid between
// the limits, which hold the rebate or the exercise value there when
// larger; each step solved by projected successive over-relaxation.
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim_fd.h"

namespace {

int BS1D_DOUBLIM_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, bs1d_barrier_psor_params);
  return 0;
}

}  // namespace

int CALC_BS1D_DOUBLIM_FD_Psor_Out(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_doublim_fd_psor_method(Opt, Mod, met, false, "FD_Psor_Out");
}

int CHK_OPT_BS1D_DOUBLIM_FD_Psor_Out(Option *opt, Model *) {
  return bs1d_doublim_fd_check_american(opt, false, true);
}

PricingMethod BS1D_DOUBLIM_FD_Psor_Out = quorvel_method(
    "FD_Psor_Out", bs1d_barrier_psor_params, CALC_BS1D_DOUBLIM_FD_Psor_Out, quorvel_price_delta,
    CHK_OPT_BS1D_DOUBLIM_FD_Psor_Out, CHK_psor, BS1D_DOUBLIM_Init);
