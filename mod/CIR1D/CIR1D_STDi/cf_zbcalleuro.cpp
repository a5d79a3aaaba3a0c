// European call on a zero-coupon bond in closed form (non-central
// chi-square laws), with its sensitivity to the bond price.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/CIR1D/CIR1D_STDi/cir1d_stdi.h"

namespace {

// Fits the bond call to the method record: the name check picks the option, the calculation turns
// both parameter lists into inputs for cir1d_zbc, and price and delta go to the result slots.
int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, quorvel_no_params);
  return 0;
}

constexpr const QuorvelVarList &kResults = quorvel_price_delta;

}  // namespace

int CALC_Cir1D_STDi_CF_ZCCallBondEuro(void *Opt, void *Mod, PricingMethod *met) {
  const Cir1dInputs m = cir1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const Cir1dBondOption o = cir1d_zbc(m, in.T, in.S, in.K);
  // Both slots are overwritten before quorvel_finite sees the values, whatever status is then
  // returned.
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = o.price;
  met->Res[RES_DELTA].Vvalue.V_DOUBLE = o.delta;
  return quorvel_finite({o.price, o.delta});
}

// An exact name match gives 0, which accepts the option.
int CHK_OPT_Cir1D_STDi_CF_ZCCallBondEuro(Option *opt, Model *) {
  return std::strcmp(opt->Name, "ZeroCouponCallBondEuro");
}

PricingMethod Cir1D_STDi_CF_ZCCallBondEuro =
    quorvel_method("CF_Cir1d_ZBCallEuro", quorvel_no_params, CALC_Cir1D_STDi_CF_ZCCallBondEuro,
                   kResults, CHK_OPT_Cir1D_STDi_CF_ZCCallBondEuro, CHK_ok, Init);
