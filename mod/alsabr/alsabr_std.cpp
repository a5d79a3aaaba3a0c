// The pricing records ALSABR11D_STD and ALSABR21D_STD: one method each and
// the mixing check they share.
#include "mod/ALSABR11D/ALSABR11D_STD/alsabr11d_std.h"
#include "mod/ALSABR21D/ALSABR21D_STD/alsabr21d_std.h"
#include "mod/alsabr/alsabr_std_chkmix.h"

int ALSABR11D_STD_ChkMix(Option *opt, Model *mod) { return alsabr_std_chkmix(opt, mod); }
int ALSABR21D_STD_ChkMix(Option *opt, Model *mod) { return alsabr_std_chkmix(opt, mod); }

PricingMethod *ALSABR11D_STD_methods[] = {&ALSABR11D_STD_CF_RogersVeraart1, nullptr};
PricingMethod *ALSABR21D_STD_methods[] = {&ALSABR21D_STD_CF_RogersVeraart2, nullptr};

namespace {
// Neither pricing has dynamic tests.
DynamicTest *alsabr_std_tests[] = {nullptr};
}  // namespace

Pricing ALSABR11D_STD_pricing = {"ALSABR11D_STD", ALSABR11D_STD_methods, alsabr_std_tests,
                                 ALSABR11D_STD_ChkMix};
Pricing ALSABR21D_STD_pricing = {"ALSABR21D_STD", ALSABR21D_STD_methods, alsabr_std_tests,
                                 ALSABR21D_STD_ChkMix};
