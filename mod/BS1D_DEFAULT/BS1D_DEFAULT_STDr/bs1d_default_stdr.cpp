// The pricing record BS1D_DEFAULT_STDr: its method table and the mixing
// check.
#include "mod/BS1D_DEFAULT/BS1D_DEFAULT_STDr/bs1d_default_stdr.h"

// Binds the method table, an empty test list and a mixing check that returns 0 for every option
// and model into one pricing record.
int BS1D_DEFAULT_STDr_ChkMix(Option *, Model *) { return 0; }

// The null entry marks the end, since no count is stored.
PricingMethod *BS1D_DEFAULT_STDr_methods[] = {&BS1D_DEFAULT_STDr_MC_Branch_HLabordere,
                                              &BS1D_DEFAULT_STDr_AP_CVABenTaaritLapeyre, nullptr};

DynamicTest *BS1D_DEFAULT_STDr_tests[] = {nullptr};

Pricing BS1D_DEFAULT_STDr_pricing = {"BS1D_DEFAULT_STDr", BS1D_DEFAULT_STDr_methods,
                                     BS1D_DEFAULT_STDr_tests, BS1D_DEFAULT_STDr_ChkMix};
