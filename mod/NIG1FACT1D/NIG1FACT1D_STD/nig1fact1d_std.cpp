// The pricing record NIG1FACT1D_STD: its method table and compatibility check.
#include "mod/NIG1FACT1D/NIG1FACT1D_STD/nig1fact1d_std.h"

int NIG1FACT1D_STD_ChkMix(Option *, Model *) { return 0; }

// Menu order.
PricingMethod *NIG1FACT1D_STD_methods[] = {&NIG1FACT1D_STD_AP_GOR, nullptr};

DynamicTest *NIG1FACT1D_STD_tests[] = {nullptr};

Pricing NIG1FACT1D_STD_pricing = {"NIG1FACT1D_STD", NIG1FACT1D_STD_methods, NIG1FACT1D_STD_tests,
                                  NIG1FACT1D_STD_ChkMix};
