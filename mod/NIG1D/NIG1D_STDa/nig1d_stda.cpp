// The pricing record NIG1D_STDa and its consistency check.
#include "mod/NIG1D/NIG1D_STDa/nig1d_stda.h"

#include "common/error_msg.h"
#include "opt/STDa/STDa.h"

int NIG1D_STDa_ChkMix(Option *opt, Model *mod) {
  const double now = kNig1dCurrentDate(mod->ModelParams);
  // An equal date, or a NaN on either side, is refused too.
  if (!(now < kStdaMaturity(opt->OptionParams))) {
    Fprintf(2, "Current date greater than maturity!\n");
    return 1;
  }
  return 0;
}

// Menu order.
PricingMethod *NIG1D_STDa_methods[] = {&NIG1D_STDa_AP_GAP_NIG, nullptr};

DynamicTest *NIG1D_STDa_tests[] = {nullptr};

Pricing NIG1D_STDa_pricing = {"NIG1D_STDa", NIG1D_STDa_methods, NIG1D_STDa_tests,
                              NIG1D_STDa_ChkMix};
