// The pricing record HHW4D_STDx: its method table and the mixing check.
#include "mod/HHW4D/HHW4D_STDx/hhw4d_stdx.h"

#include "common/date_check.h"
#include "common/error_msg.h"

int HHW4D_STDx_ChkMix(Option *opt, Model *mod) {
  const double now = kHhw4dCurrentDate(mod->ModelParams);
  const double maturity = kStdxMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity, DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  return 0;
}

// Menu order.
PricingMethod *HHW4D_STDx_methods[] = {&HHW4D_STDx_AP_HHW4D, nullptr};

DynamicTest *HHW4D_STDx_tests[] = {nullptr};

Pricing HHW4D_STDx_pricing = {"HHW4D_STDx", HHW4D_STDx_methods, HHW4D_STDx_tests,
                              HHW4D_STDx_ChkMix};
