// The pricing record HESVASICEK1D_STD: its method table and the mixing check.
#include "mod/HESVASICEK1D/HESVASICEK1D_STD/hesvasicek1d_std.h"

#include "common/date_check.h"
#include "common/error_msg.h"

int HESVASICEK1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kHesvasicek1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity, DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  return 0;
}

// Menu order.
PricingMethod *HESVASICEK1D_STD_methods[] = {&HESVASICEK1D_STD_AP_FOURIERCOSINE_HESVAS, nullptr};

DynamicTest *HESVASICEK1D_STD_tests[] = {nullptr};

Pricing HESVASICEK1D_STD_pricing = {"HESVASICEK1D_STD", HESVASICEK1D_STD_methods,
                                    HESVASICEK1D_STD_tests, HESVASICEK1D_STD_ChkMix};
