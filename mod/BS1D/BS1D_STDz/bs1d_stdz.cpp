// The pricing record BS1D_STDz: empty method and test tables.
#include "mod/BS1D/BS1D_STDz/bs1d_stdz.h"

int BS1D_STDz_ChkMix(Option *, Model *) { return 0; }

PricingMethod *BS1D_STDz_methods[] = {nullptr};

DynamicTest *BS1D_STDz_tests[] = {nullptr};

Pricing BS1D_STDz_pricing = {"BS1D_STDz", BS1D_STDz_methods, BS1D_STDz_tests, BS1D_STDz_ChkMix};
