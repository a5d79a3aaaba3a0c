// European put on a zero-coupon bond in closed form, with its delta.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_stdi.h"

namespace {

// Prices a European put on a zero-coupon bond with one closed-form call, then stores the price and
// delta and tests both for finiteness.
int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, quorvel_no_params);
  return 0;
}

// A reference to the shared price and delta list, so its order has to agree with RES_PRICE and
// RES_DELTA.
constexpr const QuorvelVarList &kResults = quorvel_price_delta;

}  // namespace

int CALC_Vasicek1D_STDi_CF_ZCPutBondEuro(void *Opt, void *Mod, PricingMethod *met) {
  const Vasicek1d m = vasicek1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const ZcBondOption o = vasicek1d_zbp(m, in.T, in.S, in.K);
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = o.price;
  met->Res[RES_DELTA].Vvalue.V_DOUBLE = o.delta;
  // Both values are already stored at this point, so callers must rely on the returned status.
  return quorvel_finite({o.price, o.delta});
}

int CHK_OPT_Vasicek1D_STDi_CF_ZCPutBondEuro(Option *opt, Model *) {
  return std::strcmp(opt->Name, "ZeroCouponPutBondEuro");
}

PricingMethod Vasicek1D_STDi_CF_ZCPutBondEuro = quorvel_method(
    "CF_Vasicek1d_ZBPutEuro", quorvel_no_params, CALC_Vasicek1D_STDi_CF_ZCPutBondEuro, kResults,
    CHK_OPT_Vasicek1D_STDi_CF_ZCPutBondEuro, CHK_ok, Init);
