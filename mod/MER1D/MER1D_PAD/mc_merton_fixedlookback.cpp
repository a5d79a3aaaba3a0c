// European fixed-strike lookback call (on the maximum) and put (on the minimum) under the Merton
// model, continuously monitored, by Monte Carlo with normal log-jumps of mean m and variance v
// placed at their exact times and two control variates.
#include "common/record_init.h"
#include "mod/MER1D/MER1D_PAD/mer1d_pad.h"
#include "mod/jump_path_methods/jump_lookback_method.h"
#include "mod/jump_path_methods/levy_pad_mc_results.h"

namespace {

constexpr QuorvelVarList kParams = lookback_mc_params(100, 10000);

int CALC_MER1D_PAD_MC_Merton_FixedLookback(void *Opt, void *Mod, PricingMethod *met) {
  return mer1d_pad_lookback_mc(Opt, Mod, met, true);
}

int CHK_OPT_MER1D_PAD_MC_Merton_FixedLookback(Option *opt, Model *) {
  return lookback_mc_accepts(opt, true);
}

}  // namespace

PricingMethod MER1D_PAD_MC_Merton_FixedLookback = quorvel_method(
    "MC_Merton_FixedLookback", kParams, CALC_MER1D_PAD_MC_Merton_FixedLookback, kLevyPadMcResults,
    CHK_OPT_MER1D_PAD_MC_Merton_FixedLookback, CHK_ok, quorvel_method_init<kParams>);
