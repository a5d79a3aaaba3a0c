// Down-and-in option, European or American: theta scheme on a log-price
// grid from the limit, which holds the vanilla value; direct elimination.
#include "mod/BS1D/BS1D_LIM/bs1d_lim_fd.h"

namespace {

int BS1D_LIM_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, bs1d_lim_gauss_params);
  return 0;
}

}  // namespace

int CALC_BS1D_LIM_FD_Gauss_DownIn(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_lim_fd_gauss_method(Opt, Mod, met, false, true, true);
}

int CHK_OPT_BS1D_LIM_FD_Gauss_DownIn(Option *opt, Model *) {
  return bs1d_lim_check_flags(opt, 1, 0);
}

PricingMethod BS1D_LIM_FD_Gauss_DownIn =
    quorvel_method("FD_Gauss_DownIn", bs1d_lim_gauss_params, CALC_BS1D_LIM_FD_Gauss_DownIn,
                   quorvel_price_delta, CHK_OPT_BS1D_LIM_FD_Gauss_DownIn, CHK_split, BS1D_LIM_Init);
