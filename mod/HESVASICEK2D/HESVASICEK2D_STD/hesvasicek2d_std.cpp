// The pricing record HESVASICEK2D_STD: its method table and the mixing check.
#include "mod/HESVASICEK2D/HESVASICEK2D_STD/hesvasicek2d_std.h"

#include "common/date_check.h"
#include "common/error_msg.h"

int HESVASICEK2D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kHesvasicek2dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity, DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  return 0;
}

// Menu order.
PricingMethod *HESVASICEK2D_STD_methods[] = {&HESVASICEK2D_STD_AP_FOURIERCOSINE_HESVAS2D, nullptr};

DynamicTest *HESVASICEK2D_STD_tests[] = {nullptr};

Pricing HESVASICEK2D_STD_pricing = {"HESVASICEK2D_STD", HESVASICEK2D_STD_methods,
                                    HESVASICEK2D_STD_tests, HESVASICEK2D_STD_ChkMix};
