// Fixed-strike lookback calls and puts, continuously monitored, under the
// CGMY model by Monte Carlo on a time grid: the truncated CGMY log-price on
// N equal steps, each path averaged with its time reversal, e^(X_T) as
// control variate. No correction for the discrete grid.
#include "common/record_init.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy_truncated_measure.h"
#include "mod/jump_path_methods/jump_lookback_method.h"
#include "mod/jump_path_methods/levy_pad_mc_results.h"

namespace {

constexpr QuorvelVarList kParams = lookback_mc_params(100, 100000);

constexpr char kHelp[] = "mc_cgmy_lookbackfixed";

}  // namespace

int CALC_CGMY1D_PAD_MC_CGMY_FixedLookback(void *Opt, void *Mod, PricingMethod *met) {
  return cgmy_lookback_mc(Opt, Mod, met, true);
}

int CHK_OPT_CGMY1D_PAD_MC_CGMY_FixedLookback(Option *opt, Model *) {
  return lookback_mc_accepts(opt, true);
}

PricingMethod CGMY1D_PAD_MC_CGMY_FixedLookback = quorvel_method(
    "MC_CGMY_FixedLookback", kParams, CALC_CGMY1D_PAD_MC_CGMY_FixedLookback, kLevyPadMcResults,
    CHK_OPT_CGMY1D_PAD_MC_CGMY_FixedLookback, CHK_ok, quorvel_method_init_help<kParams, kHelp>);
