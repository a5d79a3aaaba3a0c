// The pricing record TIMEHES1D_STD: its method table and compatibility check.
#include "mod/TIMEHES1D/TIMEHES1D_STD/timehes1d_std.h"

#include "common/date_check.h"
#include "common/error_msg.h"
#include "opt/STD/STD.h"

int TIMEHES1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kTimehes1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

// Menu order.
PricingMethod *TIMEHES1D_STD_methods[] = {&TIMEHES1D_STD_AP_BGM_TimeHeston, nullptr};

DynamicTest *TIMEHES1D_STD_tests[] = {nullptr};

Pricing TIMEHES1D_STD_pricing = {"TIMEHES1D_STD", TIMEHES1D_STD_methods, TIMEHES1D_STD_tests,
                                 TIMEHES1D_STD_ChkMix};
