// The pricing record LOCVOLHW1D_STD: its method table in menu order and its
// mixing check.
#include "mod/LOCVOLHW1D/LOCVOLHW1D_STD/locvolhw1d_std.h"

#include "common/date_check.h"
#include "common/error_msg.h"

int LOCVOLHW1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kLocvolhw1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

// Menu order.
PricingMethod *LOCVOLHW1D_STD_methods[] = {&LOCVOLHW1D_STD_AP_BGM_Locvolhw, nullptr};

DynamicTest *LOCVOLHW1D_STD_tests[] = {nullptr};

Pricing LOCVOLHW1D_STD_pricing = {"LOCVOLHW1D_STD", LOCVOLHW1D_STD_methods, LOCVOLHW1D_STD_tests,
                                  LOCVOLHW1D_STD_ChkMix};
