// The pricing record GARCH1D_STD and its mixing check.
#include "mod/GARCH1D/GARCH1D_STD/garch1d_std.h"

#include "common/date_check.h"
#include "common/error_msg.h"
#include "mod/GARCH1D/garch1d.h"
#include "opt/STD/STD.h"

int GARCH1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kGarch1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

PricingMethod *GARCH1D_STD_methods[] = {&GARCH1D_STD_MC_Duan, nullptr};

namespace {
DynamicTest *GARCH1D_STD_tests[] = {nullptr};
}  // namespace

Pricing GARCH1D_STD_pricing = {"GARCH1D_STD", GARCH1D_STD_methods, GARCH1D_STD_tests,
                               GARCH1D_STD_ChkMix};
