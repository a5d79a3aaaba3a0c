// The pricing record MERHES1D_LIM: its method table and the mixing check.
#include "mod/MERHES1D/MERHES1D_LIM/merhes1d_lim.h"

#include "common/date_check.h"
#include "common/error_msg.h"

int MERHES1D_LIM_ChkMix(Option *opt, Model *mod) {
  const double now = kMerhes1dCurrentDate(mod->ModelParams);
  const double maturity = kLimMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

PricingMethod *MERHES1D_LIM_methods[] = {&MERHES1D_LIM_MC_Alfonsi_Bates_Out, nullptr};

DynamicTest *MERHES1D_LIM_tests[] = {nullptr};

Pricing MERHES1D_LIM_pricing = {"MERHES1D_LIM", MERHES1D_LIM_methods, MERHES1D_LIM_tests,
                                MERHES1D_LIM_ChkMix};
