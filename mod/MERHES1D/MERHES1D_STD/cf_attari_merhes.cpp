// European call or put under Bates by the Attari Fourier pricer of the Levy
// kit.
#include "common/math/fourier/attari.h"
#include "common/math/fourier/levy_diffusion_vanilla.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"

int CALC_MERHES1D_STD_CF_AttariMertonHeston(void *Opt, void *Mod, PricingMethod *met) {
  return levy_diffusion_fourier_method(merhes1d_std_bates_law(Opt, Mod, false),
                                       AttariMethod_Vanilla_option_LD, met);
}

PricingMethod MERHES1D_STD_CF_AttariMertonHeston =
    quorvel_method("CF_Attari_MerHes", quorvel_no_params, CALC_MERHES1D_STD_CF_AttariMertonHeston,
                   quorvel_price_delta, quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
                   quorvel_method_init<quorvel_no_params>);
