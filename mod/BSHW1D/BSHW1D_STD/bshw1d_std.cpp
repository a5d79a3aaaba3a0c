// The pricing record BSHW1D_STD: its method table in menu order and the
// mixing check.
#include "mod/BSHW1D/BSHW1D_STD/bshw1d_std.h"

#include "common/date_check.h"
#include "common/error_msg.h"

int BSHW1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kBshw1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

// Menu order.
PricingMethod *BSHW1D_STD_methods[] = {&BSHW1D_STD_FD_HybridTree, &BSHW1D_STD_MC_HybridTree_BSHW,
                                       nullptr};

DynamicTest *BSHW1D_STD_tests[] = {nullptr};

Pricing BSHW1D_STD_pricing = {"BSHW1D_STD", BSHW1D_STD_methods, BSHW1D_STD_tests,
                              BSHW1D_STD_ChkMix};
