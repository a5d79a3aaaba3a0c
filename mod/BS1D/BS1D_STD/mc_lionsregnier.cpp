// Placeholder record for "MC_LionsRegnier": registered at its menu position, not
// priced yet.
#include <cstring>

#include "BS1D/BS1D_STD/bs1d_std.h"
#include "error_msg.h"

namespace {
int BS1D_STD_Init(PricingMethod *met, Option *) {
  met->init = 1;
  return 0;
}
}  // namespace

int CALC_BS1D_STD_MC_LionsRegnier(void *, void *, PricingMethod *) { return COMPUTATION_FAILED; }

int CHK_OPT_BS1D_STD_MC_LionsRegnier(Option *opt, Model *) { return std::strcmp(opt->Name, "PutAmer") == 0 ? 0 : 1; }

PricingMethod BS1D_STD_MC_LionsRegnier = {
    "MC_LionsRegnier", {{}}, CALC_BS1D_STD_MC_LionsRegnier, BS1D_PRICE_DELTA, CHK_OPT_BS1D_STD_MC_LionsRegnier, CHK_mc, BS1D_STD_Init, 0,
    nullptr};
