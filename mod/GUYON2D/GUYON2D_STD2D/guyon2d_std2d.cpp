// The pricing record GUYON2D_STD2D: its method table and compatibility check.
#include "mod/GUYON2D/GUYON2D_STD2D/guyon2d_std2d.h"

int GUYON2D_STD2D_ChkMix(Option *, Model *) { return 0; }

// Menu order.
PricingMethod *GUYON2D_STD2D_methods[] = {&GUYON2D_STD2D_MC_Guyon2D, nullptr};

DynamicTest *GUYON2D_STD2D_tests[] = {nullptr};

Pricing GUYON2D_STD2D_pricing = {"GUYON2D_STD2D", GUYON2D_STD2D_methods, GUYON2D_STD2D_tests,
                                 GUYON2D_STD2D_ChkMix};
