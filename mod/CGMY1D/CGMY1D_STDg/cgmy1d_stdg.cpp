// The pricing record CGMY1D_STDg and its consistency check.
#include "mod/CGMY1D/CGMY1D_STDg/cgmy1d_stdg.h"

#include "common/date_check.h"
#include "common/error_msg.h"
#include "opt/STDg/STDg.h"

int CGMY1D_STDg_ChkMix(Option *opt, Model *mod) {
  const double now = kCgmy1dCurrentDate(mod->ModelParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, kStdgMaturity(opt->OptionParams)))
    return 1;  // reason printed by the callee
  return 0;
}

// Menu order.
PricingMethod *CGMY1D_STDg_methods[] = {&CGMY1D_STDg_AP_CGMY_SWING_WIENERHOPF, nullptr};

DynamicTest *CGMY1D_STDg_tests[] = {nullptr};

Pricing CGMY1D_STDg_pricing = {"CGMY1D_STDg", CGMY1D_STDg_methods, CGMY1D_STDg_tests,
                               CGMY1D_STDg_ChkMix};
