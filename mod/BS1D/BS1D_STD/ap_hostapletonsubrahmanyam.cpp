// American call and put: the option exercisable at T/2 and at T, priced in
// closed form, extrapolated geometrically with the European price
// (Ho-Stapleton-Subrahmanyam).
#include <cmath>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_STD/bs1d_ap_shared.h"

int CALC_BS1D_STD_AP_HoStapletonSubrahmanyam(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  if (int err = bs1d_volatility_check(met, in.sigma)) return err;
  double V1, D1, V2, D2;
  if (bs1d_two_date_values(met->Name, in, &V1, &D1, &V2, &D2) != 0)
    return COMPUTATION_FAILED;  // reason printed by the callee
  // V2^2/V1; a European value that underflows to 0 leaves V2 itself.
  double price = V2, delta = D2;
  if (V1 != 0.0 && V2 != 0.0) {
    price = V2 * V2 / V1;
    delta = price * (2.0 * D2 / V2 - D1 / V1);
  }
  if (int err = bs1d_finite_check(met, price, delta)) return err;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

PricingMethod BS1D_STD_AP_HoStapletonSubrahmanyam = quorvel_method(
    "AP_HoStapletonSubrahmanyam", quorvel_no_params, CALC_BS1D_STD_AP_HoStapletonSubrahmanyam,
    quorvel_price_delta, quorvel_chk_accepts<quorvel_call_put_amer>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
