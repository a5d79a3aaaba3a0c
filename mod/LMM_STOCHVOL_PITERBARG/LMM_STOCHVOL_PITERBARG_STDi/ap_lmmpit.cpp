// The approximations of the model, one body for both products: the caps and
// floors (each caplet's forward rate as a displaced diffusion with
// Heston-type variance, its skew and volatility averaged up to its reset
// date) and the European payer and receiver swaptions (the swap rate as such
// a diffusion, averaged over the option's life), each priced by one Fourier
// integral.
#include "mod/LMM_STOCHVOL_PITERBARG/LMM_STOCHVOL_PITERBARG_STDi/lmm_stochvol_piterbarg_stdi.h"
#include "mod/rate_methods/rate_records.h"

namespace {

int approximation(void *Opt, void *Mod, PricingMethod *met, bool caps) {
  return lmm_pit_compute(caps ? LMMPIT_CAPFLOOR : LMMPIT_SWAPTION, Opt, Mod, met);
}

}  // namespace

PricingMethod LMM_STOCHVOL_PITERBARG_STDi_AP_CaplFloor_LmmPit =
    rate_flag_method<approximation, true, RATE_OPT_CAPFLOOR, lmm_pit_method_params>("AP_CapFloor_LmmPit");
PricingMethod LMM_STOCHVOL_PITERBARG_STDi_AP_Swaption_LmmPit =
    rate_flag_method<approximation, false, RATE_OPT_SWAPTIONS, lmm_pit_method_params>("AP_Swaption_LmmPit");
