// Lookback options by exact simulation of the terminal spot and the extreme
// of the spot over the residual period: the maximum for a fixed-strike call
// and a floating-strike put, the minimum for a fixed-strike put and a
// floating-strike call.
#include <cstring>

#include "common/method_accepts.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_PAD/pad_mc.h"

namespace {

template <bool Max>
int CALC_BS1D_PAD_MC_LookBack_Andersen(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_pad_lookback_mc(Opt, Mod, met, Max);
}

template <bool Max>
constexpr QuorvelAccepts BS1D_PAD_MC_LookBack_Andersen_accepts =
    quorvel_accepts({Max ? "LookBackCallFixedEuro" : "LookBackPutFixedEuro",
                     Max ? "LookBackPutFloatingEuro" : "LookBackCallFloatingEuro"});

template <bool Max>
constexpr PricingMethod andersen_method(const char *name) {
  return quorvel_method(name, bs1d_pad_lookback_mc_params, CALC_BS1D_PAD_MC_LookBack_Andersen<Max>,
                        bs1d_pad_lookback_mc_results,
                        quorvel_chk_accepts<BS1D_PAD_MC_LookBack_Andersen_accepts<Max>>, CHK_ok,
                        quorvel_method_init_mc<bs1d_pad_lookback_mc_params, LBMC_GENERATOR>);
}

}  // namespace

PricingMethod BS1D_PAD_MC_LookBackMax_Andersen = andersen_method<true>("MC_LookBackMax_Andersen");
PricingMethod BS1D_PAD_MC_LookBackMin_Andersen = andersen_method<false>("MC_LookBackMin_Andersen");
