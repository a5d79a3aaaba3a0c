// The pricing record MER2D_STD2D: its method table and the mixing check.
#include "mod/MER2D/MER2D_STD2D/mer2d_std2d.h"
#include "common/date_check.h"

int MER2D_STD2D_ChkMix(Option *opt, Model *mod) {
  const double now = kMer2dCurrentDate(mod->ModelParams);
  const double maturity = kStd2dMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

// Menu order.
PricingMethod *MER2D_STD2D_methods[] = {&MER2D_STD2D_AP_FourierCosine_Merton2d, nullptr};

DynamicTest *MER2D_STD2D_tests[] = {nullptr};

Pricing MER2D_STD2D_pricing = {"MER2D_STD2D", MER2D_STD2D_methods, MER2D_STD2D_tests,
                               MER2D_STD2D_ChkMix};
