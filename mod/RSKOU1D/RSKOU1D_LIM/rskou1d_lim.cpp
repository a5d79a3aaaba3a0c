// The pricing record RSKOU1D_LIM: its method table in menu order and its
// consistency check.
#include "mod/RSKOU1D/RSKOU1D_LIM/rskou1d_lim.h"

#include "mod/regime_switching/rs_methods.h"

int RSKOU1D_LIM_ChkMix(Option *opt, Model *mod) { return rs_lim_chkmix(opt, mod); }

// Menu order.
PricingMethod *RSKOU1D_LIM_methods[] = {&RSKOU1D_LIM_AP_fastwhdownout_rskou, nullptr};

DynamicTest *RSKOU1D_LIM_tests[] = {nullptr};

Pricing RSKOU1D_LIM_pricing = {"RSKOU1D_LIM", RSKOU1D_LIM_methods, RSKOU1D_LIM_tests,
                               RSKOU1D_LIM_ChkMix};
