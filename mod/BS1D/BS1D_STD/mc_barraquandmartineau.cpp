// Placeholder record for "MC_BarraquandMartineau": registered at its menu position, not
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

int CALC_BS1D_STD_MC_BarraquandMartineau(void *, void *, PricingMethod *) { return COMPUTATION_FAILED; }

int CHK_OPT_BS1D_STD_MC_BarraquandMartineau(Option *opt, Model *) { return bs1d_std_american_only(opt); }

PricingMethod BS1D_STD_MC_BarraquandMartineau = {
    "MC_BarraquandMartineau", {{}}, CALC_BS1D_STD_MC_BarraquandMartineau, BS1D_PRICE_DELTA, CHK_OPT_BS1D_STD_MC_BarraquandMartineau, CHK_mc, BS1D_STD_Init, 0,
    nullptr};
