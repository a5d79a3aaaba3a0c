// SOR theta scheme for European options.
#include "mod/BS1D/BS1D_STD/bs1d_fd.h"

namespace {

int BS1D_STD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, bs1d_fd_sor_params);
  return 0;
}

}  // namespace

int CALC_BS1D_STD_FD_Sor(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_fd_sor_method(Opt, Mod, met, false, "FD_Sor");
}

int CHK_OPT_BS1D_STD_FD_Sor(Option *opt, Model *) { return bs1d_std_european_only(opt); }

PricingMethod BS1D_STD_FD_Sor =
    quorvel_method("FD_Sor", bs1d_fd_sor_params, CALC_BS1D_STD_FD_Sor, quorvel_price_delta,
                   CHK_OPT_BS1D_STD_FD_Sor, CHK_psor, BS1D_STD_Init);
