// European put by Merton's series of Black-Scholes prices.
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/MER1D/MER1D_STD/mer1d_std.h"

// Passes the inputs to the shared series routine, which writes price and delta straight into the
// method's result slots, and returns its status unchanged; the record admits European puts only.
int CALC_MER1D_STD_CF_Put_Merton(void *Opt, void *Mod, PricingMethod *met) {
  return mer1d_series(mer1d_inputs(Opt, Mod), true, &kResPrice(met->Res), &kResDelta(met->Res));
}

PricingMethod MER1D_STD_CF_Put_Merton = quorvel_method(
    "CF_Put_Merton", quorvel_no_params, CALC_MER1D_STD_CF_Put_Merton, quorvel_price_delta,
    quorvel_chk_accepts<mer1d_std_put_euro_only>, CHK_ok, quorvel_method_init<quorvel_no_params>);
