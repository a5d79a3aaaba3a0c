// The pricing record MERHES1D_DEFAULT_STDr: an empty method table and a
// mixing check that accepts every pairing.
#include "mod/MERHES1D_DEFAULT/MERHES1D_DEFAULT_STDr/merhes1d_default_stdr.h"

int MERHES1D_DEFAULT_STDr_ChkMix(Option *, Model *) { return 0; }

PricingMethod *MERHES1D_DEFAULT_STDr_methods[] = {nullptr};

DynamicTest *MERHES1D_DEFAULT_STDr_tests[] = {nullptr};

Pricing MERHES1D_DEFAULT_STDr_pricing = {"MERHES1D_DEFAULT_STDr", MERHES1D_DEFAULT_STDr_methods,
                                         MERHES1D_DEFAULT_STDr_tests, MERHES1D_DEFAULT_STDr_ChkMix};
