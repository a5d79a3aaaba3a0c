// European call or put under Bates by the Attari Fourier pricer of the Levy
// kit.
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"

namespace {

int MERHES1D_STD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, quorvel_no_params);
  return 0;
}

}  // namespace

int CALC_MERHES1D_STD_CF_AttariMertonHeston(void *Opt, void *Mod, PricingMethod *met) {
  return merhes1d_std_fourier_kit(Opt, Mod, met, MERHES1D_ATTARI);
}

int CHK_OPT_MERHES1D_STD_CF_AttariMertonHeston(Option *opt, Model *) {
  return merhes1d_std_european_call_put(opt);
}

PricingMethod MERHES1D_STD_CF_AttariMertonHeston = quorvel_method(
    "CF_Attari_MerHes", quorvel_no_params, CALC_MERHES1D_STD_CF_AttariMertonHeston,
    quorvel_price_delta, CHK_OPT_MERHES1D_STD_CF_AttariMertonHeston, CHK_ok, MERHES1D_STD_Init);
