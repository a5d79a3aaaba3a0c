// Lookback options on the minimum by exact simulation of the terminal spot
// and the minimum over the residual period.
#include <cstring>

#include "mod/BS1D/BS1D_PAD/pad_mc.h"

namespace {

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, bs1d_pad_lookback_mc_params);
  bs1d_pad_mc_visibility(met, LBMC_GENERATOR);
  return 0;
}

}  // namespace

int CALC_BS1D_PAD_MC_LookBackMin_Andersen(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_pad_lookback_mc(Opt, Mod, met, false);
}

int CHK_OPT_BS1D_PAD_MC_LookBackMin_Andersen(Option *opt, Model *) {
  return (std::strcmp(opt->Name, "LookBackPutFixedEuro") == 0 ||
          std::strcmp(opt->Name, "LookBackCallFloatingEuro") == 0)
             ? 0
             : 1;
}

PricingMethod BS1D_PAD_MC_LookBackMin_Andersen = quorvel_method(
    "MC_LookBackMin_Andersen", bs1d_pad_lookback_mc_params, CALC_BS1D_PAD_MC_LookBackMin_Andersen,
    bs1d_pad_lookback_mc_results, CHK_OPT_BS1D_PAD_MC_LookBackMin_Andersen, CHK_ok, Init);
