// Zero-coupon bond: P(t, S) in closed form.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_stdi.h"

namespace {

// Evaluates the model's bond formula at the option's maturity S and stores the value as the single
// result.
int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, quorvel_no_params);
  return 0;
}

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

}  // namespace

int CALC_Vasicek1D_STDi_CF_ZCBond(void *Opt, void *Mod, PricingMethod *met) {
  const Vasicek1d m = vasicek1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  // price is a reference into the result array, so this assignment stores the result before it is
  // tested.
  price = m.P(in.S);
  return quorvel_finite({price});
}

int CHK_OPT_Vasicek1D_STDi_CF_ZCBond(Option *opt, Model *) {
  // Zero, the value of strcmp on equal names, means the option is accepted.
  return std::strcmp(opt->Name, "ZeroCouponBond");
}

PricingMethod Vasicek1D_STDi_CF_ZCBond =
    quorvel_method("CF_Vasicek1d_ZCBond", quorvel_no_params, CALC_Vasicek1D_STDi_CF_ZCBond,
                   kResults, CHK_OPT_Vasicek1D_STDi_CF_ZCBond, CHK_ok, Init);
