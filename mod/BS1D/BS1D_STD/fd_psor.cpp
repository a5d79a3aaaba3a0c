// Projected SOR theta scheme for American options: each relaxed value is
// projected onto the payoff.
#include "mod/BS1D/BS1D_STD/bs1d_fd.h"

namespace {

int BS1D_STD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, bs1d_fd_sor_params);
  return 0;
}

}  // namespace

int CALC_BS1D_STD_FD_Psor(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_fd_sor_method(Opt, Mod, met, true, "FD_Psor");
}

int CHK_OPT_BS1D_STD_FD_Psor(Option *opt, Model *) { return bs1d_std_american_only(opt); }

PricingMethod BS1D_STD_FD_Psor =
    quorvel_method("FD_Psor", bs1d_fd_sor_params, CALC_BS1D_STD_FD_Psor, quorvel_price_delta,
                   CHK_OPT_BS1D_STD_FD_Psor, CHK_psor, BS1D_STD_Init);
