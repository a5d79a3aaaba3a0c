// European fixed-strike lookback call (on the maximum) and put (on the minimum) under the Kou
// model, continuously monitored, by Monte Carlo with double-exponential log-jumps placed at their
// exact times and two control variates.
#include "common/record_init.h"
#include "mod/KOU1D/KOU1D_PAD/kou1d_pad.h"
#include "mod/jump_path_methods/jump_lookback_method.h"
#include "mod/jump_path_methods/levy_pad_mc_results.h"

namespace {

constexpr QuorvelVarList kParams = lookback_mc_params(25, 100000);

int CALC_KOU1D_PAD_MC_Kou_Fixed(void *Opt, void *Mod, PricingMethod *met) {
  return kou1d_pad_lookback_mc(Opt, Mod, met, true);
}

int CHK_OPT_KOU1D_PAD_MC_Kou_Fixed(Option *opt, Model *) { return lookback_mc_accepts(opt, true); }

}  // namespace

PricingMethod KOU1D_PAD_MC_Kou_Fixed =
    quorvel_method("MC_Kou_LookbackFixed", kParams, CALC_KOU1D_PAD_MC_Kou_Fixed, kLevyPadMcResults,
                   CHK_OPT_KOU1D_PAD_MC_Kou_Fixed, CHK_ok, quorvel_method_init<kParams>);
