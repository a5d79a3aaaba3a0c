// The pricing record JUMP1D_STDg: its method table and compatibility check.
#include "mod/JUMP1D/JUMP1D_STDg/jump1d_stdg.h"

#include "common/date_check.h"
#include "common/error_msg.h"

int JUMP1D_STDg_ChkMix(Option *opt, Model *mod) {
  const double now = kJump1dCurrentDate(mod->ModelParams);
  const double maturity = kStdgMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

int jump1d_stdg_swing_only(Option *opt, Model *) {
  return kStdgExercise(opt->OptionParams) == 1 ? 0 : 1;
}

// Menu order.
PricingMethod *JUMP1D_STDg_methods[] = {&JUMP1D_STDg_FD_ImpExpSwing, &JUMP1D_STDg_MC_Mnif, nullptr};

DynamicTest *JUMP1D_STDg_tests[] = {nullptr};

Pricing JUMP1D_STDg_pricing = {"JUMP1D_STDg", JUMP1D_STDg_methods, JUMP1D_STDg_tests,
                               JUMP1D_STDg_ChkMix};
