// American down-and-out option: fully implicit scheme on a log-price grid
// from the limit, one complementarity solve (Cryer's algorithm) per step.
#include "mod/BS1D/BS1D_LIM/bs1d_lim_fd.h"

namespace {

int BS1D_LIM_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, bs1d_barrier_cryer_params);
  return 0;
}

}  // namespace

int CALC_BS1D_LIM_FD_Cryer_DownOut(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_lim_fd_cryer_method(Opt, Mod, met, false, false);
}

int CHK_OPT_BS1D_LIM_FD_Cryer_DownOut(Option *opt, Model *) {
  return bs1d_lim_check_by_name(opt, "CallDownOutAmer") == 0 ||
                 bs1d_lim_check_by_name(opt, "PutDownOutAmer") == 0
             ? 0
             : 1;
}

PricingMethod BS1D_LIM_FD_Cryer_DownOut = quorvel_method(
    "FD_Cryer_DownOut", bs1d_barrier_cryer_params, CALC_BS1D_LIM_FD_Cryer_DownOut,
    quorvel_price_delta, CHK_OPT_BS1D_LIM_FD_Cryer_DownOut, CHK_split, BS1D_LIM_Init);
