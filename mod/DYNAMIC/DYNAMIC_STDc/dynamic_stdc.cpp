// The pricing record DYNAMIC_STDc and its method table.
#include "mod/DYNAMIC/DYNAMIC_STDc/dynamic_stdc.h"

int DYNAMIC_STDc_ChkMix(Option *, Model *) { return 0; }

PricingMethod *DYNAMIC_STDc_methods[] = {&DYNAMIC_STDc_Herbertsson, nullptr};

DynamicTest *DYNAMIC_STDc_tests[] = {nullptr};

Pricing DYNAMIC_STDc_pricing = {"DYNAMIC_STDc", DYNAMIC_STDc_methods, DYNAMIC_STDc_tests,
                                DYNAMIC_STDc_ChkMix};
