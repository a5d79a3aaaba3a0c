// European call or put by the Attari Fourier pricer of the Fourier kit.
#include "common/math/fourier/attari.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_STD/hes1d_fourier_kits.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

// Builds the Heston law from the option and model, then passes it with the Attari vanilla pricer
// to the Fourier kit's driver, whose status is returned unchanged.
int CALC_HES1D_STD_CF_AttariHeston(void *Opt, void *Mod, PricingMethod *met) {
  return levy_diffusion_fourier_method(hes1d_std_heston_law(Opt, Mod, false),
                                       AttariMethod_Vanilla_option_LD, met);
}

// One record serves both calls and puts.
PricingMethod HES1D_STD_CF_AttariHeston = quorvel_method(
    "CF_Attari_Heston", quorvel_no_params, CALC_HES1D_STD_CF_AttariHeston, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok, quorvel_method_init<quorvel_no_params>);
