// The pricing record NIG1D_STDa and its consistency check.
#include "mod/NIG1D/NIG1D_STDa/nig1d_stda.h"

#include "common/date_check.h"
#include "common/error_msg.h"
#include "opt/STDa/STDa.h"

int NIG1D_STDa_ChkMix(Option *opt, Model *mod) {
  const double now = kNig1dCurrentDate(mod->ModelParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, kStdaMaturity(opt->OptionParams)))
    return 1;  // reason printed by the callee
  return 0;
}

// Menu order.
PricingMethod *NIG1D_STDa_methods[] = {&NIG1D_STDa_AP_GAP_NIG, nullptr};

DynamicTest *NIG1D_STDa_tests[] = {nullptr};

Pricing NIG1D_STDa_pricing = {"NIG1D_STDa", NIG1D_STDa_methods, NIG1D_STDa_tests,
                              NIG1D_STDa_ChkMix};
