// European options by exact simulation of the terminal price; the delta by
// weighting the payoff with the path's Brownian draw, f Z / (sigma S sqrt T)
// (the relative increment is carried for the menu but not read).
#include <cmath>

#include "common/record_init.h"
#include "mod/MER1D/MER1D_STD/mer1d_mc.h"

namespace {

double weighted_delta(const Mer1dInputs &in, double, const Mer1dMcPath &p, double f) {
  return f * p.Z / (in.sigma * in.S * std::sqrt(in.T));
}

}  // namespace

int CALC_MER1D_STD_MC_Privault(void *Opt, void *Mod, PricingMethod *met) {
  return mer1d_mc_run(Opt, Mod, met, weighted_delta);
}

int CHK_OPT_MER1D_STD_MC_Privault(Option *opt, Model *) {
  return kStdExercise(opt->OptionParams) == 0 ? 0 : 1;
}

PricingMethod MER1D_STD_MC_Privault =
    quorvel_method("MC_Privault", mer1d_mc_params, CALC_MER1D_STD_MC_Privault, quorvel_mc_results,
                   CHK_OPT_MER1D_STD_MC_Privault, CHK_mc,
                   quorvel_method_init_mc<mer1d_mc_params, MER1D_MC_GENERATOR>);
