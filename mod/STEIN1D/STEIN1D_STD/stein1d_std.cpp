// The pricing record STEIN1D_STD: its method table and compatibility check.
#include "mod/STEIN1D/STEIN1D_STD/stein1d_std.h"

int STEIN1D_STD_ChkMix(Option *opt, Model *mod) { return ou_sv_chk_mix(opt, mod); }

// Menu order.
PricingMethod *STEIN1D_STD_methods[] = {&STEIN1D_STD_AP_Alos_Stein,
                                        &STEIN1D_STD_AP_AntonelliScarlatti_Stein, nullptr};

DynamicTest *STEIN1D_STD_tests[] = {nullptr};

Pricing STEIN1D_STD_pricing = {"STEIN1D_STD", STEIN1D_STD_methods, STEIN1D_STD_tests,
                               STEIN1D_STD_ChkMix};
