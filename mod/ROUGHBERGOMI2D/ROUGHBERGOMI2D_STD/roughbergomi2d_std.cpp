// The pricing record ROUGHBERGOMI2D_STD: an empty method table and the
// mixing check.
#include "mod/ROUGHBERGOMI2D/ROUGHBERGOMI2D_STD/roughbergomi2d_std.h"

#include "common/date_check.h"
#include "common/error_msg.h"

int ROUGHBERGOMI2D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kRoughbergomi2dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity, DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  return 0;
}

PricingMethod *ROUGHBERGOMI2D_STD_methods[] = {nullptr};

DynamicTest *ROUGHBERGOMI2D_STD_tests[] = {nullptr};

Pricing ROUGHBERGOMI2D_STD_pricing = {"ROUGHBERGOMI2D_STD", ROUGHBERGOMI2D_STD_methods,
                                      ROUGHBERGOMI2D_STD_tests, ROUGHBERGOMI2D_STD_ChkMix};
