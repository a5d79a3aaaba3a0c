// European call or put under the BNS model by the Carr Fourier pricer of the
// Fourier kit.
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/BNS/BNS_STD/bns_std.h"

namespace {

int CALC_BNS_STD_CF_CarrBNS(void *Opt, void *Mod, PricingMethod *met) {
  return bns_std_fourier(Opt, Mod, met, BNS_CARR);
}

}  // namespace

PricingMethod BNS_STD_CF_CarrBNS = quorvel_method(
    "CF_Carr_BNS", quorvel_no_params, CALC_BNS_STD_CF_CarrBNS, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok, quorvel_method_init<quorvel_no_params>);
