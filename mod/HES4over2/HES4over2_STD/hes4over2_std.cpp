// The pricing record HES4over2_STD: its method table and the mixing check.
#include "mod/HES4over2/HES4over2_STD/hes4over2_std.h"

#include "common/date_check.h"
#include "common/error_msg.h"

int HES4over2_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kHes4over2CurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

PricingMethod *HES4over2_STD_methods[] = {&HES4over2_STD_MC_Alfonsi_Heston4over2, nullptr};

DynamicTest *HES4over2_STD_tests[] = {nullptr};

Pricing HES4over2_STD_pricing = {"HES4over2_STD", HES4over2_STD_methods, HES4over2_STD_tests,
                                 HES4over2_STD_ChkMix};
