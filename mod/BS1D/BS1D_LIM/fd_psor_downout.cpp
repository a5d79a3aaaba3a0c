// American down-and-out option: theta scheme on a log-price grid from the
// limit, each step solved by projected successive over-relaxation.
#include "mod/BS1D/BS1D_LIM/bs1d_lim_fd.h"

namespace {

int BS1D_LIM_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, bs1d_barrier_psor_params);
  return 0;
}

}  // namespace

int CALC_BS1D_LIM_FD_Psor_DownOut(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_lim_fd_psor_method(Opt, Mod, met, false, false, BS1D_LIM_FD_DELTA_CENTRED,
                                 "FD_Psor_DownOut");
}

int CHK_OPT_BS1D_LIM_FD_Psor_DownOut(Option *opt, Model *) {
  return bs1d_lim_check_by_name(opt, "CallDownOutAmer") == 0 ||
                 bs1d_lim_check_by_name(opt, "PutDownOutAmer") == 0
             ? 0
             : 1;
}

PricingMethod BS1D_LIM_FD_Psor_DownOut =
    quorvel_method("FD_Psor_DownOut", bs1d_barrier_psor_params, CALC_BS1D_LIM_FD_Psor_DownOut,
                   quorvel_price_delta, CHK_OPT_BS1D_LIM_FD_Psor_DownOut, CHK_psor, BS1D_LIM_Init);
