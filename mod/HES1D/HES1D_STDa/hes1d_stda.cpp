// The pricing record HES1D_STDa: its method table in menu order and the
// mixing check.
#include "mod/HES1D/HES1D_STDa/hes1d_stda.h"

int HES1D_STDa_ChkMix(Option *, Model *) { return 0; }

PricingMethod *HES1D_STDa_methods[] = {
    &HES1D_STDa_FD_HybridTree_GLWB_HES,    &HES1D_STDa_FD_GMWB_HES,
    &HES1D_STDa_AP_FOURIERCOSINE_GMMB_HES, &HES1D_STDa_AP_FOURIERCOSINE_GMDB_HES,
    &HES1D_STDa_AP_FOURIERCOSINE_GMIB_HES, nullptr};

DynamicTest *HES1D_STDa_tests[] = {nullptr};

Pricing HES1D_STDa_pricing = {"HES1D_STDa", HES1D_STDa_methods, HES1D_STDa_tests,
                              HES1D_STDa_ChkMix};
