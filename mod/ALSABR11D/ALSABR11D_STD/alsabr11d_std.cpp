// The pricing record ALSABR11D_STD and its mixing check.
#include "mod/ALSABR11D/ALSABR11D_STD/alsabr11d_std.h"

#include "common/error_msg.h"
#include "mod/ALSABR11D/alsabr11d.h"
#include "opt/STD/STD.h"

int ALSABR11D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = mod->ModelParams[ALSABR11D_CURRENT_DATE].Vvalue.V_DOUBLE;
  const double maturity = opt->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE;
  if (now >= maturity) {
    Fprintf(2, "Current date greater than maturity!\n");
    return 1;
  }
  return 0;
}

PricingMethod *ALSABR11D_STD_methods[] = {&ALSABR11D_STD_CF_RogersVeraart1, nullptr};

namespace {
DynamicTest *ALSABR11D_STD_tests[] = {nullptr};
}  // namespace

Pricing ALSABR11D_STD_pricing = {"ALSABR11D_STD", ALSABR11D_STD_methods, ALSABR11D_STD_tests,
                                 ALSABR11D_STD_ChkMix};
