// The pricing record BSCIR2D_STD: its method table and the mixing check.
#include "mod/BSCIR2D/BSCIR2D_STD/bscir2d_std.h"

#include "common/date_check.h"
#include "common/error_msg.h"

int BSCIR2D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kBscir2dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity, DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  return 0;
}

// Menu order.
PricingMethod *BSCIR2D_STD_methods[] = {&BSCIR2D_STD_TR_acz, nullptr};

DynamicTest *BSCIR2D_STD_tests[] = {nullptr};

Pricing BSCIR2D_STD_pricing = {"BSCIR2D_STD", BSCIR2D_STD_methods, BSCIR2D_STD_tests,
                               BSCIR2D_STD_ChkMix};
