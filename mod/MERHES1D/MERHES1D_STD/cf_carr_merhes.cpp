// European call or put under Bates by the Carr-Madan Fourier pricer of the Levy
// kit.
#include "common/math/fourier/carr.h"
#include "common/math/fourier/levy_diffusion_vanilla.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"

namespace {

constexpr char kHelp[] = "cf_call_merhes";

}  // namespace

int CALC_MERHES1D_STD_CF_CarrMertonHeston(void *Opt, void *Mod, PricingMethod *met) {
  // Opt goes only into the law, so the contract's terms, call or put included, reach the pricer
  // through it and not through a sign argument. The last flag is true here, while the Attari
  // method builds its law with false.
  return levy_diffusion_fourier_method(merhes1d_std_bates_law(Opt, Mod, true),
                                       CarrMethod_Vanilla_option_LD, met);
}

// One record serves calls and puts, hence the wider acceptance check.
PricingMethod MERHES1D_STD_CF_CarrMertonHeston =
    quorvel_method("CF_Carr_MertonHeston", quorvel_no_params, CALC_MERHES1D_STD_CF_CarrMertonHeston,
                   quorvel_price_delta, quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
                   quorvel_method_init_help<quorvel_no_params, kHelp>);
