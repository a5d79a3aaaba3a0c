// The pricing record QTSM2D_STDi, its method table and its date check.
#include "mod/QTSM2D/QTSM2D_STDi/qtsm2d_stdi.h"

#include "mod/rate_methods/rate_chkmix.h"

int QTSM2D_STDi_ChkMix(Option *opt, Model *mod) { return rate_stdi_chkmix(opt, mod, RATE_CHK_ALL); }

PricingMethod *QTSM2D_STDi_methods[] = {&QTSM2D_STDi_AP_QTSM2D, nullptr};

DynamicTest *QTSM2D_STDi_tests[] = {nullptr};

Pricing QTSM2D_STDi_pricing = {"QTSM2D_STDi", QTSM2D_STDi_methods, QTSM2D_STDi_tests,
                               QTSM2D_STDi_ChkMix};
