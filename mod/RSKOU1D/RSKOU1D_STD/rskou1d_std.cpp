// The pricing record RSKOU1D_STD: its method table in menu order and its
// consistency check.
#include "mod/RSKOU1D/RSKOU1D_STD/rskou1d_std.h"

#include "mod/regime_switching/rs_methods.h"

int RSKOU1D_STD_ChkMix(Option *opt, Model *mod) { return rs_std_chkmix(opt, mod); }

// Menu order.
PricingMethod *RSKOU1D_STD_methods[] = {&RSKOU1D_STD_AP_fastwhamer_rskou,
                                        &RSKOU1D_STD_AP_fastwhamerdig_rskou, nullptr};

DynamicTest *RSKOU1D_STD_tests[] = {nullptr};

Pricing RSKOU1D_STD_pricing = {"RSKOU1D_STD", RSKOU1D_STD_methods, RSKOU1D_STD_tests,
                               RSKOU1D_STD_ChkMix};
