// The pricing record CGMY1D_STDr and its consistency check.
#include "mod/CGMY1D/CGMY1D_STDr/cgmy1d_stdr.h"

int CGMY1D_STDr_ChkMix(Option *, Model *) { return 0; }

// Menu order.
PricingMethod *CGMY1D_STDr_methods[] = {&CGMY1D_STDr_AP_VAR_FFT, nullptr};

DynamicTest *CGMY1D_STDr_tests[] = {nullptr};

Pricing CGMY1D_STDr_pricing = {"CGMY1D_STDr", CGMY1D_STDr_methods, CGMY1D_STDr_tests,
                               CGMY1D_STDr_ChkMix};
