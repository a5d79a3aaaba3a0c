// American up-and-out option: theta scheme on a log-price grid up to the
// limit, each step solved by projected successive over-relaxation; the delta
// from the node values around the spot.
#include "mod/BS1D/BS1D_LIM/bs1d_lim_fd.h"

namespace {

int BS1D_LIM_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, bs1d_barrier_psor_params);
  return 0;
}

}  // namespace

int CALC_BS1D_LIM_FD_Psor_UpOut(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_lim_fd_psor_method(Opt, Mod, met, true, false, BS1D_LIM_FD_DELTA_NODES,
                                 "FD_Psor_UpOut");
}

int CHK_OPT_BS1D_LIM_FD_Psor_UpOut(Option *opt, Model *) {
  return bs1d_lim_check_by_name(opt, "CallUpOutAmer") == 0 ||
                 bs1d_lim_check_by_name(opt, "PutUpOutAmer") == 0
             ? 0
             : 1;
}

PricingMethod BS1D_LIM_FD_Psor_UpOut =
    quorvel_method("FD_Psor_UpOut", bs1d_barrier_psor_params, CALC_BS1D_LIM_FD_Psor_UpOut,
                   quorvel_price_delta, CHK_OPT_BS1D_LIM_FD_Psor_UpOut, CHK_psor, BS1D_LIM_Init);
