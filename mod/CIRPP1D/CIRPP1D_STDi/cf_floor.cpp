// Floor in closed form: 1 + K delta times calls on zero-coupon bonds.
#include <cstring>

#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_stdi.h"

namespace {
// Registers the floor: cirpp1d_cf_product reads the inputs, builds the curve and stores the price
// that cirpp1d_capfloor computes.
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
}  // namespace

int CALC_CirPP1D_STDi_CF_Floor(void *Opt, void *Mod, PricingMethod *met) {
  // With true, cirpp1d_capfloor sums bond calls rather than puts.
  return cirpp1d_cf_product(Opt, Mod, met, cirpp1d_capfloor, true);
}

int CHK_OPT_CirPP1D_STDi_CF_Floor(Option *opt, Model *) { return std::strcmp(opt->Name, "Floor"); }

PricingMethod CirPP1D_STDi_CF_Floor =
    quorvel_method("CF_Cirpp1d_Floor", quorvel_no_params, CALC_CirPP1D_STDi_CF_Floor, kResults,
                   CHK_OPT_CirPP1D_STDi_CF_Floor, CHK_ok, CirPP1D_STDi_Init);
