// American call and put: the option exercisable at T/2 and at T, priced in
// closed form, extrapolated linearly with the European price (Bunch-Johnson).
#include <cmath>

#include "common/error_msg.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_STD/bs1d_ap_shared.h"

int CALC_BS1D_STD_AP_BunchJohnsonn(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  if (!(in.sigma > 0.0)) return COMPUTATION_FAILED;
  double V1, D1, V2, D2;
  if (bs1d_two_date_values(in, &V1, &D1, &V2, &D2) != 0) return COMPUTATION_FAILED;
  const double price = 2.0 * V2 - V1, delta = 2.0 * D2 - D1;
  if (!std::isfinite(price) || !std::isfinite(delta)) return COMPUTATION_FAILED;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

int CHK_OPT_BS1D_STD_AP_BunchJohnsonn(Option *opt, Model *) { return bs1d_std_call_put_amer(opt); }

PricingMethod BS1D_STD_AP_BunchJohnsonn = quorvel_method(
    "AP_BunchJohnsonn", quorvel_no_params, CALC_BS1D_STD_AP_BunchJohnsonn, quorvel_price_delta,
    CHK_OPT_BS1D_STD_AP_BunchJohnsonn, CHK_ok, quorvel_method_init<quorvel_no_params>);
