// The pricing record RSTEMPEREDSTABLE1D_LIM: its method table in menu order and its
// consistency check.
#include "mod/RSTEMPEREDSTABLE1D/RSTEMPEREDSTABLE1D_LIM/rstemperedstable1d_lim.h"

#include "mod/regime_switching/rs_methods.h"

int RSTEMPEREDSTABLE1D_LIM_ChkMix(Option *opt, Model *mod) { return rs_lim_chkmix(opt, mod); }

// Menu order.
PricingMethod *RSTEMPEREDSTABLE1D_LIM_methods[] = {
    &RSTEMPEREDSTABLE1D_LIM_AP_fastwhdownout_rstemperedstable, nullptr};

DynamicTest *RSTEMPEREDSTABLE1D_LIM_tests[] = {nullptr};

Pricing RSTEMPEREDSTABLE1D_LIM_pricing = {"RSTEMPEREDSTABLE1D_LIM", RSTEMPEREDSTABLE1D_LIM_methods,
                                          RSTEMPEREDSTABLE1D_LIM_tests,
                                          RSTEMPEREDSTABLE1D_LIM_ChkMix};
