// European payer and receiver swaptions: the swap rate as a displaced
// diffusion with Heston-type variance, its skew and volatility averaged over
// the option's life, priced by one Fourier integral.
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

int CALC_LMM_STOCHVOL_PITERBARG_STDi_AP_Swaption_LmmPit(void *Opt, void *Mod, PricingMethod *met) {
  return lmm_pit_compute(LMMPIT_SWAPTION, Opt, Mod, met);
}

int CHK_OPT_LMM_STOCHVOL_PITERBARG_STDi_AP_Swaption_LmmPit(Option *opt, Model *) {
  return (std::strcmp(opt->Name, "PayerSwaption") == 0 ||
          std::strcmp(opt->Name, "ReceiverSwaption") == 0)
             ? 0
             : 1;
}

PricingMethod LMM_STOCHVOL_PITERBARG_STDi_AP_Swaption_LmmPit = quorvel_method(
    "AP_Swaption_LmmPit", kParams, CALC_LMM_STOCHVOL_PITERBARG_STDi_AP_Swaption_LmmPit, kResults,
    CHK_OPT_LMM_STOCHVOL_PITERBARG_STDi_AP_Swaption_LmmPit, CHK_ok, Init);
