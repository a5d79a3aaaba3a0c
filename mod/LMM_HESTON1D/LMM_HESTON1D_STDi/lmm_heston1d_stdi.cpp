// The pricing record LMM_HESTON1D_STDi: its method table and the consistency
// check of the rate options' dates.
#include "mod/LMM_HESTON1D/LMM_HESTON1D_STDi/lmm_heston1d_stdi.h"

#include "mod/rate_methods/rate_chkmix.h"

int LMM_HESTON1D_STDi_ChkMix(Option *opt, Model *mod) {
  return rate_stdi_chkmix(opt, mod, RATE_CHK_ALL);
}

PricingMethod *LMM_HESTON1D_STDi_methods[] = {&LMM_HESTON1D_STDi_AP_WZ, nullptr};

DynamicTest *LMM_HESTON1D_STDi_tests[] = {nullptr};

Pricing LMM_HESTON1D_STDi_pricing = {"LMM_HESTON1D_STDi", LMM_HESTON1D_STDi_methods,
                                     LMM_HESTON1D_STDi_tests, LMM_HESTON1D_STDi_ChkMix};
