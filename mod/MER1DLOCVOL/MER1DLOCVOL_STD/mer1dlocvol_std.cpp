// The pricing record MER1DLOCVOL_STD: its method table in menu order and the
// mixing check.
#include "mod/MER1DLOCVOL/MER1DLOCVOL_STD/mer1dlocvol_std.h"

#include "common/date_check.h"
#include "common/error_msg.h"

int MER1DLOCVOL_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kMer1dlocvolCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

// Menu order.
PricingMethod *MER1DLOCVOL_STD_methods[] = {&MER1DLOCVOL_STD_AP_BGM_MER, nullptr};

DynamicTest *MER1DLOCVOL_STD_tests[] = {nullptr};

Pricing MER1DLOCVOL_STD_pricing = {"MER1DLOCVOL_STD", MER1DLOCVOL_STD_methods,
                                   MER1DLOCVOL_STD_tests, MER1DLOCVOL_STD_ChkMix};
