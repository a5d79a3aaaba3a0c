// The pricing record MRC30D_STDND: its method table and the mixing check.
#include "mod/MRC30D/MRC30D_STDND/mrc30d_stdnd.h"

#include "common/date_check.h"
#include "common/error_msg.h"

int MRC30D_STDND_ChkMix(Option *opt, Model *mod) {
  const double now = kMrc30dCurrentDate(mod->ModelParams);
  const double maturity = kStdndMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity, DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  return 0;
}

// Menu order.
PricingMethod *MRC30D_STDND_methods[] = {&MRC30D_STDND_MC_BASKET30D, nullptr};

DynamicTest *MRC30D_STDND_tests[] = {nullptr};

Pricing MRC30D_STDND_pricing = {"MRC30D_STDND", MRC30D_STDND_methods, MRC30D_STDND_tests,
                                MRC30D_STDND_ChkMix};
