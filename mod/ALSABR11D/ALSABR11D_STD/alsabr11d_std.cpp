// The pricing record ALSABR11D_STD and its mixing check.
#include "mod/ALSABR11D/ALSABR11D_STD/alsabr11d_std.h"

#include "mod/alsabr/alsabr_std_chkmix.h"

// The check passes both records on to the shared alsabr check, and the pricing record ties it to
// one pricing method and an empty test list, both lists ended by nullptr.
int ALSABR11D_STD_ChkMix(Option *opt, Model *mod) { return alsabr_std_chkmix(opt, mod); }

PricingMethod *ALSABR11D_STD_methods[] = {&ALSABR11D_STD_CF_RogersVeraart1, nullptr};

namespace {
DynamicTest *ALSABR11D_STD_tests[] = {nullptr};
}  // namespace

Pricing ALSABR11D_STD_pricing = {"ALSABR11D_STD", ALSABR11D_STD_methods, ALSABR11D_STD_tests,
                                 ALSABR11D_STD_ChkMix};
