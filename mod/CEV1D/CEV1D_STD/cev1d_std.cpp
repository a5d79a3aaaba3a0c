// The pricing record CEV1D_STD: its method table in menu order and the
// mixing check.
#include "mod/CEV1D/CEV1D_STD/cev1d_std.h"

#include "common/date_check.h"
#include "common/error_msg.h"

int CEV1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kCev1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

// Menu order.
PricingMethod *CEV1D_STD_methods[] = {&CEV1D_STD_AP_BGM_Cev, nullptr};

DynamicTest *CEV1D_STD_tests[] = {nullptr};

Pricing CEV1D_STD_pricing = {"CEV1D_STD", CEV1D_STD_methods, CEV1D_STD_tests, CEV1D_STD_ChkMix};
