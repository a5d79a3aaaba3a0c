// Caps and floors: each caplet's forward rate as a displaced diffusion with
// Heston-type variance, its skew and volatility averaged up to its reset
// date, priced by one Fourier integral.
#include <cstring>

#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/LMM_STOCHVOL_PITERBARG/LMM_STOCHVOL_PITERBARG_STDi/lmm_stochvol_piterbarg_stdi.h"

namespace {

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("Averaging Vol", &QuorvelEnumAveraging, 0)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_LMM_STOCHVOL_PITERBARG_STDi_AP_CaplFloor_LmmPit(void *Opt, void *Mod, PricingMethod *met) {
  return lmm_pit_compute(LMMPIT_CAPFLOOR, Opt, Mod, met);
}

int CHK_OPT_LMM_STOCHVOL_PITERBARG_STDi_AP_CaplFloor_LmmPit(Option *opt, Model *) {
  return (std::strcmp(opt->Name, "Cap") == 0 || std::strcmp(opt->Name, "Floor") == 0) ? 0 : 1;
}

PricingMethod LMM_STOCHVOL_PITERBARG_STDi_AP_CaplFloor_LmmPit = quorvel_method(
    "AP_CapFloor_LmmPit", kParams, CALC_LMM_STOCHVOL_PITERBARG_STDi_AP_CaplFloor_LmmPit, kResults,
    CHK_OPT_LMM_STOCHVOL_PITERBARG_STDi_AP_CaplFloor_LmmPit, CHK_ok, Init);
