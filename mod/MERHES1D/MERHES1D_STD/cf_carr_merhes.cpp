// European call or put under Bates by the Carr-Madan Fourier pricer of the Levy
// kit.
#include "common/math/fourier/carr.h"
#include "common/math/fourier/levy_diffusion_vanilla.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"

namespace {

int MERHES1D_STD_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, quorvel_no_params)) met->HelpDocName = "cf_call_merhes";
  return 0;
}

}  // namespace

int CALC_MERHES1D_STD_CF_CarrMertonHeston(void *Opt, void *Mod, PricingMethod *met) {
  return levy_diffusion_fourier_method(merhes1d_std_bates_law(Opt, Mod, true),
                                       CarrMethod_Vanilla_option_LD, met);
}

int CHK_OPT_MERHES1D_STD_CF_CarrMertonHeston(Option *opt, Model *) {
  return merhes1d_std_european_call_put(opt);
}

PricingMethod MERHES1D_STD_CF_CarrMertonHeston = quorvel_method(
    "CF_Carr_MertonHeston", quorvel_no_params, CALC_MERHES1D_STD_CF_CarrMertonHeston,
    quorvel_price_delta, CHK_OPT_MERHES1D_STD_CF_CarrMertonHeston, CHK_ok, MERHES1D_STD_Init);
