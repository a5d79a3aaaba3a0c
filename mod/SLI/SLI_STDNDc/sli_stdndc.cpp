// The pricing record SLI_STDNDc: an empty method table.
#include "mod/SLI/SLI_STDNDc/sli_stdndc.h"

int SLI_STDNDc_ChkMix(Option *, Model *) { return 0; }

PricingMethod *SLI_STDNDc_methods[] = {nullptr};

DynamicTest *SLI_STDNDc_tests[] = {nullptr};

Pricing SLI_STDNDc_pricing = {"SLI_STDNDc", SLI_STDNDc_methods, SLI_STDNDc_tests,
                              SLI_STDNDc_ChkMix};
