// European receiver swaption in closed form: calls on the coupon bond's
// zero-coupon bonds, struck at their values at the critical short rate.
#include <cstring>

#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_stdi.h"

namespace {
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
}  // namespace

int CALC_CirPP1D_STDi_CF_ReceiverSwaption(void *Opt, void *Mod, PricingMethod *met) {
  return cirpp1d_cf_product(Opt, Mod, met, cirpp1d_swaption, false);
}

int CHK_OPT_CirPP1D_STDi_CF_ReceiverSwaption(Option *opt, Model *) {
  return std::strcmp(opt->Name, "ReceiverSwaption");
}

PricingMethod CirPP1D_STDi_CF_ReceiverSwaption = quorvel_method(
    "CF_Cirpp1d_ReceiverSwaption", quorvel_no_params, CALC_CirPP1D_STDi_CF_ReceiverSwaption,
    kResults, CHK_OPT_CirPP1D_STDi_CF_ReceiverSwaption, CHK_ok, CirPP1D_STDi_Init);
