// The pricing record BlackKarasinski1D_STDi: its method table in menu order,
// the date check, the model inputs and the curve shared by its methods.
#include "mod/BLACKKARASINSKI1D/BLACKKARASINSKI1D_STDi/blackkarasinski1d_stdi.h"

#include "common/error_msg.h"
#include "mod/rate_methods/rate_chkmix.h"

// Ties the pricing together: the record at the end points to the method table, the empty test
// table and the option-model check. The two helpers read the untyped model pointer as an array of
// VAR, so Mod must point to the model's parameters in their declared order.
int BlackKarasinski1D_STDi_ChkMix(Option *opt, Model *mod) {
  return rate_stdi_chkmix(opt, mod, RATE_CHK_ALL);
}

Bk1dInputs bk1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  return {kBk1dCurrentDate(mod), kBk1dSpeed(mod), kBk1dVolatility(mod)};
}

int bk1d_curve(const void *Mod, double horizon, RateCurve *curve) {
  return rate_model_curve(&static_cast<const VAR *>(Mod)[BK1D_INITIAL_YIELD_CURVE], BK1D_FLAT_CURVE,
                          BK1D_FILE_CURVE, horizon, true, curve);
}

// The record carries no length for this table, so the closing nullptr marks its end and a new
// method must go before it.
PricingMethod *BlackKarasinski1D_STDi_methods[] = {
    &BlackKarasinski1D_STDi_TR_ZCBondBK1D, &BlackKarasinski1D_STDi_TR_ZBOBK1D,
    &BlackKarasinski1D_STDi_TR_CapFloorBK1D, &BlackKarasinski1D_STDi_TR_SwaptionBK1D, nullptr};

DynamicTest *BlackKarasinski1D_STDi_tests[] = {nullptr};

Pricing BlackKarasinski1D_STDi_pricing = {"BlackKarasinski1D_STDi", BlackKarasinski1D_STDi_methods,
                                          BlackKarasinski1D_STDi_tests,
                                          BlackKarasinski1D_STDi_ChkMix};
