// European floating-strike lookback call (on the minimum) and put (on the maximum) under the Merton
// model, continuously monitored, by Monte Carlo with normal log-jumps of mean m and variance v
// placed at their exact times and two control variates.
#include "common/record_init.h"
#include "mod/MER1D/MER1D_PAD/mer1d_pad.h"
#include "mod/jump_path_methods/jump_lookback_method.h"
#include "mod/jump_path_methods/levy_pad_mc_results.h"

namespace {

constexpr QuorvelVarList kParams = lookback_mc_params(100, 10000);

int CALC_MER1D_PAD_MC_Merton_FloatingLookback(void *Opt, void *Mod, PricingMethod *met) {
  return mer1d_pad_lookback_mc(Opt, Mod, met, false);
}

int CHK_OPT_MER1D_PAD_MC_Merton_FloatingLookback(Option *opt, Model *) {
  return lookback_mc_accepts(opt, false);
}

}  // namespace

PricingMethod MER1D_PAD_MC_Merton_FloatingLookback =
    quorvel_method("MC_Merton_FloatingLookback", kParams, CALC_MER1D_PAD_MC_Merton_FloatingLookback,
                   kLevyPadMcResults, CHK_OPT_MER1D_PAD_MC_Merton_FloatingLookback, CHK_ok,
                   quorvel_method_init<kParams>);
