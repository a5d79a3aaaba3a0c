// Fixed-strike lookback calls and puts, continuously monitored, under the
// NIG model by Monte Carlo on a time grid: the truncated NIG log-price on N
// equal steps, each path averaged with its time reversal, e^(X_T) as
// control variate. No correction for the discrete grid.
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"
#include "mod/NIG1D/NIG1D_PAD/nig_truncated_measure.h"
#include "mod/lim_checks/jump_lookback_method.h"
#include "mod/lim_checks/levy_pad_mc_results.h"

namespace {

constexpr QuorvelVarList kParams = lookback_mc_params(100, 100000);

int NIG1D_PAD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_NIG1D_PAD_MC_Nig_Fixed(void *Opt, void *Mod, PricingMethod *met) {
  return nig_lookback_mc(Opt, Mod, met, true);
}

int CHK_OPT_NIG1D_PAD_MC_Nig_Fixed(Option *opt, Model *) { return lookback_mc_accepts(opt, true); }

PricingMethod NIG1D_PAD_MC_Nig_Fixed =
    quorvel_method("MC_NIG_LookbackFixed", kParams, CALC_NIG1D_PAD_MC_Nig_Fixed, kLevyPadMcResults,
                   CHK_OPT_NIG1D_PAD_MC_Nig_Fixed, CHK_ok, NIG1D_PAD_Init);
