// European payer swaption in closed form: puts on the coupon bond's
// zero-coupon bonds, struck at their values at the critical short rate.
#include <cstring>

#include "common/compute_guard.h"
#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_stdi.h"

namespace {
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
}  // namespace

int CALC_CirPP1D_STDi_CF_PayerSwaption(void *Opt, void *Mod, PricingMethod *met) {
  const CirPP1dInputs m = cirpp1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    CirPP1dCurve curve;
    if (int err = cirpp1d_curve(Mod, -1.0, &curve)) return err;
    if (int err = cirpp1d_swaption(&curve.zc, m, in, true, &price)) return err;
    return quorvel_finite({price});
  });
}

int CHK_OPT_CirPP1D_STDi_CF_PayerSwaption(Option *opt, Model *) {
  return std::strcmp(opt->Name, "PayerSwaption");
}

PricingMethod CirPP1D_STDi_CF_PayerSwaption = quorvel_method(
    "CF_Cirpp1d_PayerSwaption", quorvel_no_params, CALC_CirPP1D_STDi_CF_PayerSwaption, kResults,
    CHK_OPT_CirPP1D_STDi_CF_PayerSwaption, CHK_ok, CirPP1D_STDi_Init);
