// Double knock-in option, European or American: theta scheme (fully
// implicit by default) on a log-price grid between the limits, which hold
// the vanilla value; direct elimination.
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim_fd.h"

namespace {

int BS1D_DOUBLIM_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, bs1d_doublim_gauss_params);
  return 0;
}

}  // namespace

int CALC_BS1D_DOUBLIM_FD_Gauss_In(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_doublim_fd_gauss_method(Opt, Mod, met, true);
}

int CHK_OPT_BS1D_DOUBLIM_FD_Gauss_In(Option *opt, Model *) {
  return bs1d_doublim_fd_check_in_flag(opt, 1);
}

PricingMethod BS1D_DOUBLIM_FD_Gauss_In = quorvel_method(
    "FD_Gauss_In", bs1d_doublim_gauss_params, CALC_BS1D_DOUBLIM_FD_Gauss_In, quorvel_price_delta,
    CHK_OPT_BS1D_DOUBLIM_FD_Gauss_In, CHK_split, BS1D_DOUBLIM_Init);
