// Double knock-out option, European or American: theta scheme (fully
// implicit by default) on a log-price grid between the limits, which hold
// the rebate; direct elimination, payoff projection when American.
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim_fd.h"

namespace {

int BS1D_DOUBLIM_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, bs1d_doublim_gauss_params);
  return 0;
}

}  // namespace

int CALC_BS1D_DOUBLIM_FD_Gauss_Out(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_doublim_fd_gauss_method(Opt, Mod, met, false);
}

int CHK_OPT_BS1D_DOUBLIM_FD_Gauss_Out(Option *opt, Model *) {
  return bs1d_doublim_fd_check_in_flag(opt, 0);
}

PricingMethod BS1D_DOUBLIM_FD_Gauss_Out = quorvel_method(
    "FD_Gauss_Out", bs1d_doublim_gauss_params, CALC_BS1D_DOUBLIM_FD_Gauss_Out, quorvel_price_delta,
    CHK_OPT_BS1D_DOUBLIM_FD_Gauss_Out, CHK_split, BS1D_DOUBLIM_Init);
