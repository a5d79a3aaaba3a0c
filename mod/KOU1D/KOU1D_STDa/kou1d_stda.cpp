// The pricing record KOU1D_STDa: its method table in menu order and the
// mixing check.
#include "mod/KOU1D/KOU1D_STDa/kou1d_stda.h"

#include "common/date_check.h"
#include "common/error_msg.h"

int KOU1D_STDa_ChkMix(Option *opt, Model *mod) {
  const double now = kKou1dCurrentDate(mod->ModelParams);
  const double maturity = kStdaMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

// Menu order.
PricingMethod *KOU1D_STDa_methods[] = {&KOU1D_STDa_AP_GAP_KOU, &KOU1D_STDa_MC_Icppi_KOU, nullptr};

DynamicTest *KOU1D_STDa_tests[] = {nullptr};

Pricing KOU1D_STDa_pricing = {"KOU1D_STDa", KOU1D_STDa_methods, KOU1D_STDa_tests,
                              KOU1D_STDa_ChkMix};
