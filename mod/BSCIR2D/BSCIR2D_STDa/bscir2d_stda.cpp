// The pricing record BSCIR2D_STDa: its method table and the mixing check.
#include "mod/BSCIR2D/BSCIR2D_STDa/bscir2d_stda.h"

int BSCIR2D_STDa_ChkMix(Option *, Model *) { return 0; }

// Menu order.
PricingMethod *BSCIR2D_STDa_methods[] = {&BSCIR2D_STDa_TR_cgmz, nullptr};

DynamicTest *BSCIR2D_STDa_tests[] = {nullptr};

Pricing BSCIR2D_STDa_pricing = {"BSCIR2D_STDa", BSCIR2D_STDa_methods, BSCIR2D_STDa_tests,
                                BSCIR2D_STDa_ChkMix};
