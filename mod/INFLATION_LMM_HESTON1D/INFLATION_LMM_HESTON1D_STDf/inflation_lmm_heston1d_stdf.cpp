// The pricing record INFLATION_LMM_HESTON1D_STDf: its method table and the
// date check.
#include "mod/INFLATION_LMM_HESTON1D/INFLATION_LMM_HESTON1D_STDf/inflation_lmm_heston1d_stdf.h"

#include "mod/JARROWYILDIRIM1D/JARROWYILDIRIM1D_STDf/jarrowyildirim1d_stdf.h"

// Both inflation models hold the current date first: the same check.
static_assert(static_cast<int>(ILMMH_CURRENT_DATE) == static_cast<int>(JY1D_CURRENT_DATE));
int INFLATION_LMM_HESTON1D_STDf_ChkMix(Option *opt, Model *mod) {
  return JarrowYildirim1D_STDf_ChkMix(opt, mod);
}

// Menu order.
PricingMethod *INFLATION_LMM_HESTON1D_STDf_methods[] = {&INFLATION_LMM_HESTON1D_STDf_AP_MM,
                                                        nullptr};

DynamicTest *INFLATION_LMM_HESTON1D_STDf_tests[] = {nullptr};

Pricing INFLATION_LMM_HESTON1D_STDf_pricing = {
    "INFLATION_LMM_HESTON1D_STDf", INFLATION_LMM_HESTON1D_STDf_methods,
    INFLATION_LMM_HESTON1D_STDf_tests, INFLATION_LMM_HESTON1D_STDf_ChkMix};
