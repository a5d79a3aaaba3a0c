// The pricing record OU1D_STD: its method table and compatibility check.
#include "mod/OU1D/OU1D_STD/ou1d_std.h"

int OU1D_STD_ChkMix(Option *, Model *) { return 0; }

// Menu order.
PricingMethod *OU1D_STD_methods[] = {&OU1D_STD_AP_FOURIERCOSINE_OU, nullptr};

DynamicTest *OU1D_STD_tests[] = {nullptr};

Pricing OU1D_STD_pricing = {"OU1D_STD", OU1D_STD_methods, OU1D_STD_tests, OU1D_STD_ChkMix};
