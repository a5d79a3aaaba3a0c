// The pricing record MER1D_STDa: its method table in menu order and the
// mixing check.
#include "mod/MER1D/MER1D_STDa/mer1d_stda.h"

#include "common/date_check.h"
#include "common/error_msg.h"

int MER1D_STDa_ChkMix(Option *opt, Model *mod) {
  const double now = kMer1dCurrentDate(mod->ModelParams);
  const double maturity = kStdaMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

// Menu order.
PricingMethod *MER1D_STDa_methods[] = {&MER1D_STDa_AP_GAP_MERTON, nullptr};

DynamicTest *MER1D_STDa_tests[] = {nullptr};

Pricing MER1D_STDa_pricing = {"MER1D_STDa", MER1D_STDa_methods, MER1D_STDa_tests,
                              MER1D_STDa_ChkMix};
