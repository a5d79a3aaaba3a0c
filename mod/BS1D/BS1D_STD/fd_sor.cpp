// SOR theta scheme, for European options, and its projected form for
// American options, in which each relaxed value is projected onto the
// payoff.
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_STD/bs1d_fd.h"

namespace {

template <bool American>
int CALC_BS1D_STD_FD_Sor(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_fd_sor_method(Opt, Mod, met, American, American ? "FD_Psor" : "FD_Sor");
}

template <bool American>
constexpr QuorvelAccepts BS1D_STD_FD_Sor_accepts =
    American ? bs1d_std_american_only : bs1d_std_european_only;

template <bool American>
constexpr PricingMethod sor_method(const char *name) {
  return quorvel_method(name, bs1d_fd_sor_params, CALC_BS1D_STD_FD_Sor<American>,
                        quorvel_price_delta, quorvel_chk_accepts<BS1D_STD_FD_Sor_accepts<American>>,
                        CHK_psor, quorvel_method_init<bs1d_fd_sor_params>);
}

}  // namespace

PricingMethod BS1D_STD_FD_Psor = sor_method<true>("FD_Psor");
PricingMethod BS1D_STD_FD_Sor = sor_method<false>("FD_Sor");
