// The pricing record SCOTT1D_STD: its method table and compatibility check.
#include "mod/SCOTT1D/SCOTT1D_STD/scott1d_std.h"

int SCOTT1D_STD_ChkMix(Option *opt, Model *mod) { return ou_sv_chk_mix(opt, mod); }

// Menu order.
PricingMethod *SCOTT1D_STD_methods[] = {&SCOTT1D_STD_MC_MultiLevel_Scott, nullptr};

DynamicTest *SCOTT1D_STD_tests[] = {nullptr};

Pricing SCOTT1D_STD_pricing = {"SCOTT1D_STD", SCOTT1D_STD_methods, SCOTT1D_STD_tests,
                               SCOTT1D_STD_ChkMix};
