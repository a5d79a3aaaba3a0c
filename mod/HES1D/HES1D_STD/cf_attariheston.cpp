// European call or put by the Attari Fourier pricer of the Fourier kit.
#include "common/math/fourier/attari.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_STD/hes1d_fourier_kits.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

int CALC_HES1D_STD_CF_AttariHeston(void *Opt, void *Mod, PricingMethod *met) {
  return levy_diffusion_fourier_method(hes1d_std_heston_law(Opt, Mod, false),
                                       AttariMethod_Vanilla_option_LD, met);
}

int CHK_OPT_HES1D_STD_CF_AttariHeston(Option *opt, Model *) {
  return hes1d_std_european_call_put(opt);
}

PricingMethod HES1D_STD_CF_AttariHeston = quorvel_method(
    "CF_Attari_Heston", quorvel_no_params, CALC_HES1D_STD_CF_AttariHeston, quorvel_price_delta,
    CHK_OPT_HES1D_STD_CF_AttariHeston, CHK_ok, quorvel_method_init<quorvel_no_params>);
