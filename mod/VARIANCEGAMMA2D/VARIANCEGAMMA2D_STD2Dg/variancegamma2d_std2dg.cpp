// The pricing record VARIANCEGAMMA2D_STD2Dg and its consistency check.
#include "mod/VARIANCEGAMMA2D/VARIANCEGAMMA2D_STD2Dg/variancegamma2d_std2dg.h"

#include "common/date_check.h"
#include "common/error_msg.h"

int VARIANCEGAMMA2D_STD2Dg_ChkMix(Option *opt, Model *mod) {
  const double now = kVg2dCurrentDate(mod->ModelParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, kStd2dgMaturity(opt->OptionParams)))
    return 1;  // reason printed by the callee
  return 0;
}

// Menu order.
PricingMethod *VARIANCEGAMMA2D_STD2Dg_methods[] = {&VARIANCEGAMMA2D_STD2Dg_AP_Spread_HurdZhou_vg,
                                                   nullptr};

DynamicTest *VARIANCEGAMMA2D_STD2Dg_tests[] = {nullptr};

Pricing VARIANCEGAMMA2D_STD2Dg_pricing = {"VARIANCEGAMMA2D_STD2Dg", VARIANCEGAMMA2D_STD2Dg_methods,
                                          VARIANCEGAMMA2D_STD2Dg_tests,
                                          VARIANCEGAMMA2D_STD2Dg_ChkMix};
