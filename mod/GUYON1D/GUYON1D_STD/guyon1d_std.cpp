// The pricing record GUYON1D_STD: its method table and compatibility check.
#include "mod/GUYON1D/GUYON1D_STD/guyon1d_std.h"

int GUYON1D_STD_ChkMix(Option *, Model *) { return 0; }

// Menu order.
PricingMethod *GUYON1D_STD_methods[] = {&GUYON1D_STD_MC_Guyon, nullptr};

DynamicTest *GUYON1D_STD_tests[] = {nullptr};

Pricing GUYON1D_STD_pricing = {"GUYON1D_STD", GUYON1D_STD_methods, GUYON1D_STD_tests,
                               GUYON1D_STD_ChkMix};
