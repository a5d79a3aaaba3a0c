// European payer swaption in closed form: puts on the zero-coupon bonds of the
// coupon bond, struck at their values at the critical rate.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_stdi.h"

namespace {

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, quorvel_no_params);
  return 0;
}

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

}  // namespace

int CALC_Vasicek1D_STDi_CF_PayerSwaption(void *Opt, void *Mod, PricingMethod *met) {
  const Vasicek1d m = vasicek1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    if (int err = vasicek1d_swaption(m, in, true, &price)) return err;
    return quorvel_finite({price});
  });
}

int CHK_OPT_Vasicek1D_STDi_CF_PayerSwaption(Option *opt, Model *) {
  return std::strcmp(opt->Name, "PayerSwaption");
}

PricingMethod Vasicek1D_STDi_CF_PayerSwaption = quorvel_method(
    "CF_Vasicek1d_PayerSwaption", quorvel_no_params, CALC_Vasicek1D_STDi_CF_PayerSwaption, kResults,
    CHK_OPT_Vasicek1D_STDi_CF_PayerSwaption, CHK_ok, Init);
