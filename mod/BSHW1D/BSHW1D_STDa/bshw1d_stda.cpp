// The pricing record BSHW1D_STDa and its mixing check; its methods in menu order.
#include "mod/BSHW1D/BSHW1D_STDa/bshw1d_stda.h"

int BSHW1D_STDa_ChkMix(Option *, Model *) { return 0; }

PricingMethod *BSHW1D_STDa_methods[] = {&BSHW1D_STDa_FD_HybridTree_GLWB_BSHW,
                                        &BSHW1D_STDa_FD_GMWB_BSHW, nullptr};

DynamicTest *BSHW1D_STDa_tests[] = {nullptr};

Pricing BSHW1D_STDa_pricing = {"BSHW1D_STDa", BSHW1D_STDa_methods, BSHW1D_STDa_tests,
                               BSHW1D_STDa_ChkMix};
