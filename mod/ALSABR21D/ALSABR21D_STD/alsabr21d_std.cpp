// The pricing record ALSABR21D_STD and its mixing check.
#include "mod/ALSABR21D/ALSABR21D_STD/alsabr21d_std.h"

#include "mod/alsabr/alsabr_std_chkmix.h"

// Compatibility of option and model is left to the shared alsabr check; the pricing record joins
// it to a single method and no tests, with nullptr closing each list.
int ALSABR21D_STD_ChkMix(Option *opt, Model *mod) { return alsabr_std_chkmix(opt, mod); }

PricingMethod *ALSABR21D_STD_methods[] = {&ALSABR21D_STD_CF_RogersVeraart2, nullptr};

namespace {
DynamicTest *ALSABR21D_STD_tests[] = {nullptr};
}  // namespace

Pricing ALSABR21D_STD_pricing = {"ALSABR21D_STD", ALSABR21D_STD_methods, ALSABR21D_STD_tests,
                                 ALSABR21D_STD_ChkMix};
