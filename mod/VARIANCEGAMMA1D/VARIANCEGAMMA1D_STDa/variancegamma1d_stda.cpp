// The pricing record VARIANCEGAMMA1D_STDa and its consistency check.
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_STDa/variancegamma1d_stda.h"

#include "common/date_check.h"
#include "common/error_msg.h"
#include "opt/STDa/STDa.h"

int VARIANCEGAMMA1D_STDa_ChkMix(Option *opt, Model *mod) {
  const double now = kVg1dCurrentDate(mod->ModelParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, kStdaMaturity(opt->OptionParams)))
    return 1;  // reason printed by the callee
  return 0;
}

// Menu order.
PricingMethod *VARIANCEGAMMA1D_STDa_methods[] = {&VARIANCEGAMMA1D_STDa_AP_GAP_VARIANCEGAMMA,
                                                 nullptr};

DynamicTest *VARIANCEGAMMA1D_STDa_tests[] = {nullptr};

Pricing VARIANCEGAMMA1D_STDa_pricing = {"VARIANCEGAMMA1D_STDa", VARIANCEGAMMA1D_STDa_methods,
                                        VARIANCEGAMMA1D_STDa_tests, VARIANCEGAMMA1D_STDa_ChkMix};
