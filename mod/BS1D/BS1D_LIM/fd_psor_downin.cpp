// American down-and-in option: theta scheme on a log-price grid from the
// limit, which holds the American vanilla value; each step solved by
// successive over-relaxation (nothing is exercised before activation).
#include "mod/BS1D/BS1D_LIM/bs1d_lim_fd.h"

namespace {

int BS1D_LIM_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, bs1d_barrier_psor_params);
  return 0;
}

}  // namespace

int CALC_BS1D_LIM_FD_Psor_DownIn(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_lim_fd_psor_method(Opt, Mod, met, false, true, BS1D_LIM_FD_DELTA_CENTRED,
                                 "FD_Psor_DownIn");
}

int CHK_OPT_BS1D_LIM_FD_Psor_DownIn(Option *opt, Model *) {
  return bs1d_lim_check_by_name(opt, "CallDownInAmer") == 0 ||
                 bs1d_lim_check_by_name(opt, "PutDownInAmer") == 0
             ? 0
             : 1;
}

PricingMethod BS1D_LIM_FD_Psor_DownIn =
    quorvel_method("FD_Psor_DownIn", bs1d_barrier_psor_params, CALC_BS1D_LIM_FD_Psor_DownIn,
                   quorvel_price_delta, CHK_OPT_BS1D_LIM_FD_Psor_DownIn, CHK_psor, BS1D_LIM_Init);
