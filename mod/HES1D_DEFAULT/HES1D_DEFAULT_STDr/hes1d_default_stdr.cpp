// The pricing record HES1D_DEFAULT_STDr: its method table and the mixing
// check, which accepts every pairing.
#include "mod/HES1D_DEFAULT/HES1D_DEFAULT_STDr/hes1d_default_stdr.h"

int HES1D_DEFAULT_STDr_ChkMix(Option *, Model *) { return 0; }

PricingMethod *HES1D_DEFAULT_STDr_methods[] = {&HES1D_DEFAULT_STDr_MC_JainOosterlee_HestonCVA,
                                               nullptr};

DynamicTest *HES1D_DEFAULT_STDr_tests[] = {nullptr};

Pricing HES1D_DEFAULT_STDr_pricing = {"HES1D_DEFAULT_STDr", HES1D_DEFAULT_STDr_methods,
                                      HES1D_DEFAULT_STDr_tests, HES1D_DEFAULT_STDr_ChkMix};
