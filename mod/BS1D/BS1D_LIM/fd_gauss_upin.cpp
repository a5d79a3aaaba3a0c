// Up-and-in option, European or American: theta scheme on a log-price grid
// up to the limit, which holds the vanilla value; direct elimination.
#include "mod/BS1D/BS1D_LIM/bs1d_lim_fd.h"

namespace {

int BS1D_LIM_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, bs1d_lim_gauss_params);
  return 0;
}

}  // namespace

int CALC_BS1D_LIM_FD_Gauss_UpIn(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_lim_fd_gauss_method(Opt, Mod, met, true, true, true);
}

int CHK_OPT_BS1D_LIM_FD_Gauss_UpIn(Option *opt, Model *) { return bs1d_lim_check_flags(opt, 1, 1); }

PricingMethod BS1D_LIM_FD_Gauss_UpIn =
    quorvel_method("FD_Gauss_UpIn", bs1d_lim_gauss_params, CALC_BS1D_LIM_FD_Gauss_UpIn,
                   quorvel_price_delta, CHK_OPT_BS1D_LIM_FD_Gauss_UpIn, CHK_split, BS1D_LIM_Init);
