// European options by exact simulation of the terminal price; the delta by
// central differences of the payoff in the terminal price.
#include "common/record_init.h"
#include "mod/MER1D/MER1D_STD/mer1d_mc.h"

namespace {

double fd_delta(const Mer1dInputs &in, double eps, const Mer1dMcPath &p, double) {
  return (mer1d_payoff(in, (1.0 + eps) * p.S_T) - mer1d_payoff(in, (1.0 - eps) * p.S_T)) /
         (2.0 * eps * in.S);
}

}  // namespace

int CALC_MER1D_STD_MC_Merton(void *Opt, void *Mod, PricingMethod *met) {
  return mer1d_mc_run(Opt, Mod, met, fd_delta);
}

int CHK_OPT_MER1D_STD_MC_Merton(Option *opt, Model *) {
  return kStdExercise(opt->OptionParams) == 0 ? 0 : 1;
}

PricingMethod MER1D_STD_MC_Merton =
    quorvel_method("MC_Merton", mer1d_mc_params, CALC_MER1D_STD_MC_Merton, quorvel_mc_results,
                   CHK_OPT_MER1D_STD_MC_Merton, CHK_mc,
                   quorvel_method_init_mc<mer1d_mc_params, MER1D_MC_GENERATOR>);
