// Zero-coupon bond in closed form: A(tau) e^{-B(tau) r0}; the nominal is not
// applied.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/CIR1D/CIR1D_STDi/cir1d_stdi.h"

namespace {

// Wraps the model's bond formula as a pricing method with a single result; the record at the end
// joins the name check, the calculation and the parameterless setup.
int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, quorvel_no_params);
  return 0;
}

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

}  // namespace

int CALC_Cir1D_STDi_CF_ZCBond(void *Opt, void *Mod, PricingMethod *met) {
  const Cir1dInputs m = cir1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  // The formula takes time left, not a date: S = 5 seen from t = 1 gives tau = 4.
  const double price = m.bond(in.S - m.t, m.r0);
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = price;
  return quorvel_finite({price});
}

// Zero means accepted, so only this exact name passes.
int CHK_OPT_Cir1D_STDi_CF_ZCBond(Option *opt, Model *) {
  return std::strcmp(opt->Name, "ZeroCouponBond");
}

PricingMethod Cir1D_STDi_CF_ZCBond =
    quorvel_method("CF_Cir1d_ZCBond", quorvel_no_params, CALC_Cir1D_STDi_CF_ZCBond, kResults,
                   CHK_OPT_Cir1D_STDi_CF_ZCBond, CHK_ok, Init);
