// The pricing record HES1D_MULTIFACTOR_STD: its method table and the mixing
// check.
#include "mod/HES1D_MULTIFACTOR/HES1D_MULTIFACTOR_STD/hes1d_multifactor_std.h"

#include "common/date_check.h"
#include "common/error_msg.h"

int HES1D_MULTIFACTOR_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kHes1dMultifactorCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

PricingMethod *HES1D_MULTIFACTOR_STD_methods[] = {&HES1D_MULTIFACTOR_STD_AP_FFT_Wishart, nullptr};

DynamicTest *HES1D_MULTIFACTOR_STD_tests[] = {nullptr};

Pricing HES1D_MULTIFACTOR_STD_pricing = {"HES1D_MULTIFACTOR_STD", HES1D_MULTIFACTOR_STD_methods,
                                         HES1D_MULTIFACTOR_STD_tests, HES1D_MULTIFACTOR_STD_ChkMix};
