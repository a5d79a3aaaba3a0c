// American call and put: the option exercisable at T/2 and at T, priced in
// closed form, extrapolated linearly with the European price (Bunch-Johnson).
#include <cmath>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_STD/bs1d_ap_shared.h"

int CALC_BS1D_STD_AP_BunchJohnsonn(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  if (int err = bs1d_volatility_check(met, in.sigma)) return err;
  double V1, D1, V2, D2;
  if (bs1d_two_date_values(met->Name, in, &V1, &D1, &V2, &D2) != 0)
    return COMPUTATION_FAILED;  // reason printed by the callee
  const double price = 2.0 * V2 - V1, delta = 2.0 * D2 - D1;
  if (int err = bs1d_finite_check(met, price, delta)) return err;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

PricingMethod BS1D_STD_AP_BunchJohnsonn = quorvel_method(
    "AP_BunchJohnsonn", quorvel_no_params, CALC_BS1D_STD_AP_BunchJohnsonn, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_amer>, CHK_ok, quorvel_method_init<quorvel_no_params>);
