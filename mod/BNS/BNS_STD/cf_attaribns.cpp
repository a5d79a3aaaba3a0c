// European call or put under the BNS model by the Attari Fourier pricer of the
// Fourier kit.
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/BNS/BNS_STD/bns_std.h"

namespace {

int CALC_BNS_STD_CF_AttariBNS(void *Opt, void *Mod, PricingMethod *met) {
  return bns_std_fourier(Opt, Mod, met, BNS_ATTARI);
}

int CHK_OPT_BNS_STD_CF_AttariBNS(Option *opt, Model *) { return bns_std_european_call_put(opt); }

}  // namespace

PricingMethod BNS_STD_CF_AttariBNS = quorvel_method(
    "CF_Attari_BNS", quorvel_no_params, CALC_BNS_STD_CF_AttariBNS, quorvel_price_delta,
    CHK_OPT_BNS_STD_CF_AttariBNS, CHK_ok, quorvel_method_init<quorvel_no_params>);
