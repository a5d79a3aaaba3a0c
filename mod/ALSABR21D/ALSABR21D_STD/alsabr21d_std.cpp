// The pricing record ALSABR21D_STD and its mixing check.
#include "mod/ALSABR21D/ALSABR21D_STD/alsabr21d_std.h"

#include "common/error_msg.h"
#include "mod/ALSABR21D/alsabr21d.h"
#include "opt/STD/STD.h"

int ALSABR21D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = mod->ModelParams[ALSABR21D_CURRENT_DATE].Vvalue.V_DOUBLE;
  const double maturity = opt->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE;
  if (now >= maturity) {
    Fprintf(2, "Current date greater than maturity!\n");
    return 1;
  }
  return 0;
}

PricingMethod *ALSABR21D_STD_methods[] = {&ALSABR21D_STD_CF_RogersVeraart2, nullptr};

namespace {
DynamicTest *ALSABR21D_STD_tests[] = {nullptr};
}  // namespace

Pricing ALSABR21D_STD_pricing = {"ALSABR21D_STD", ALSABR21D_STD_methods, ALSABR21D_STD_tests,
                                 ALSABR21D_STD_ChkMix};
