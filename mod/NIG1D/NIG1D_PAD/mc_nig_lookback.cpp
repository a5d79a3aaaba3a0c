// Lookback calls and puts, continuously monitored, under the NIG model by
// Monte Carlo on a time grid: the truncated NIG log-price on N equal steps,
// each path averaged with its time reversal, e^(X_T) as control variate.
// Fixed strike: no correction for the discrete grid. Floating strike: the
// continuity correction e^(+-0.5826 sigma sqrt(T/N)) of the grid's extremum
// (sigma the volatility standing for the small jumps).
#include "common/record_init.h"
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"
#include "mod/NIG1D/NIG1D_PAD/nig_truncated_measure.h"
#include "mod/jump_path_methods/jump_lookback_method.h"
#include "mod/jump_path_methods/levy_pad_mc_results.h"

namespace {

constexpr QuorvelVarList kParams = lookback_mc_params(100, 100000);

template <bool Fixed>
int price_lookback(void *Opt, void *Mod, PricingMethod *met) {
  return nig_lookback_mc(Opt, Mod, met, Fixed);
}

template <bool Fixed>
int accepts(Option *opt, Model *) {
  return lookback_mc_accepts(opt, Fixed);
}

}  // namespace

PricingMethod NIG1D_PAD_MC_Nig_Fixed =
    quorvel_method("MC_NIG_LookbackFixed", kParams, price_lookback<true>, kLevyPadMcResults,
                   accepts<true>, CHK_ok, quorvel_method_init<kParams>);

PricingMethod NIG1D_PAD_MC_Nig_Floating =
    quorvel_method("MC_NIG_LookbackFloating", kParams, price_lookback<false>, kLevyPadMcResults,
                   accepts<false>, CHK_ok, quorvel_method_init<kParams>);
