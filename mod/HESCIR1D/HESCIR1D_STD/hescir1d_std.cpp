// The pricing record HESCIR1D_STD: its method table and the mixing check.
#include "mod/HESCIR1D/HESCIR1D_STD/hescir1d_std.h"

#include "common/date_check.h"
#include "common/error_msg.h"

int HESCIR1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kHescir1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity, DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  return 0;
}

// Menu order.
PricingMethod *HESCIR1D_STD_methods[] = {&HESCIR1D_STD_AP_MedvedevScaillet,
                                         &HESCIR1D_STD_AP_GrzelakOosterlee, nullptr};

DynamicTest *HESCIR1D_STD_tests[] = {nullptr};

Pricing HESCIR1D_STD_pricing = {"HESCIR1D_STD", HESCIR1D_STD_methods, HESCIR1D_STD_tests,
                                HESCIR1D_STD_ChkMix};
