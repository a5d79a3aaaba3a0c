// The pricing record RSTEMPEREDSTABLE1D_STD: its method table in menu order and its
// consistency check.
#include "mod/RSTEMPEREDSTABLE1D/RSTEMPEREDSTABLE1D_STD/rstemperedstable1d_std.h"

#include "mod/regime_switching/rs_methods.h"

int RSTEMPEREDSTABLE1D_STD_ChkMix(Option *opt, Model *mod) { return rs_std_chkmix(opt, mod); }

// Menu order.
PricingMethod *RSTEMPEREDSTABLE1D_STD_methods[] = {
    &RSTEMPEREDSTABLE1D_STD_AP_fastwhamer_rstemperedstable,
    &RSTEMPEREDSTABLE1D_STD_AP_fastwhamerdig_rstemperedstable, nullptr};

DynamicTest *RSTEMPEREDSTABLE1D_STD_tests[] = {nullptr};

Pricing RSTEMPEREDSTABLE1D_STD_pricing = {"RSTEMPEREDSTABLE1D_STD", RSTEMPEREDSTABLE1D_STD_methods,
                                          RSTEMPEREDSTABLE1D_STD_tests,
                                          RSTEMPEREDSTABLE1D_STD_ChkMix};
