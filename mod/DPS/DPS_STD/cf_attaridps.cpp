// European call or put under the DPS model by the Attari Fourier pricer of the
// Fourier kit.
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/DPS/DPS_STD/dps_std.h"

int CALC_DPS_STD_CF_AttariDPS(void *Opt, void *Mod, PricingMethod *met) {
  return dps_std_fourier(Opt, Mod, met, DPS_ATTARI);
}

PricingMethod DPS_STD_CF_AttariDPS = quorvel_method(
    "CF_Attari_DPS", quorvel_no_params, CALC_DPS_STD_CF_AttariDPS, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok, quorvel_method_init<quorvel_no_params>);
