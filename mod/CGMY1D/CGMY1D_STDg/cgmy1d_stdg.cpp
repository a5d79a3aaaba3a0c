// The pricing record CGMY1D_STDg and its consistency check.
#include "mod/CGMY1D/CGMY1D_STDg/cgmy1d_stdg.h"

#include "common/error_msg.h"
#include "opt/STDg/STDg.h"

int CGMY1D_STDg_ChkMix(Option *opt, Model *mod) {
  const double now = kCgmy1dCurrentDate(mod->ModelParams);
  // An equal date, or a NaN on either side, is refused too.
  if (!(now < kStdgMaturity(opt->OptionParams))) {
    Fprintf(2, "Current date greater than maturity!\n");
    return 1;
  }
  return 0;
}

// Menu order.
PricingMethod *CGMY1D_STDg_methods[] = {&CGMY1D_STDg_AP_CGMY_SWING_WIENERHOPF, nullptr};

DynamicTest *CGMY1D_STDg_tests[] = {nullptr};

Pricing CGMY1D_STDg_pricing = {"CGMY1D_STDg", CGMY1D_STDg_methods, CGMY1D_STDg_tests,
                               CGMY1D_STDg_ChkMix};
