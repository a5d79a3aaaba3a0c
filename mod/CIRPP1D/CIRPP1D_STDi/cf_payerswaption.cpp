// European payer swaption in closed form: puts on the coupon bond's
// zero-coupon bonds, struck at their values at the critical short rate.
#include <cstring>

#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_stdi.h"

namespace {
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
}  // namespace

int CALC_CirPP1D_STDi_CF_PayerSwaption(void *Opt, void *Mod, PricingMethod *met) {
  return cirpp1d_cf_product(Opt, Mod, met, cirpp1d_swaption, true);
}

int CHK_OPT_CirPP1D_STDi_CF_PayerSwaption(Option *opt, Model *) {
  return std::strcmp(opt->Name, "PayerSwaption");
}

PricingMethod CirPP1D_STDi_CF_PayerSwaption = quorvel_method(
    "CF_Cirpp1d_PayerSwaption", quorvel_no_params, CALC_CirPP1D_STDi_CF_PayerSwaption, kResults,
    CHK_OPT_CirPP1D_STDi_CF_PayerSwaption, CHK_ok, CirPP1D_STDi_Init);
