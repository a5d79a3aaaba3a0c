// The pricing record HW1D_STD and its mixing check.
#include "mod/HWSV1D/HWSV1D_STD/hwsv1d_std.h"

#include "common/date_check.h"
#include "common/error_msg.h"
#include "mod/HWSV1D/hwsv1d.h"
#include "opt/STD/STD.h"

int HWSV1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kHwsv1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

PricingMethod *HWSV1D_STD_methods[] = {&HWSV1D_STD_MC_RobbinsMonro_HullWhite, nullptr};

namespace {
DynamicTest *HWSV1D_STD_tests[] = {nullptr};
}  // namespace

Pricing HWSV1D_STD_pricing = {"HW1D_STD", HWSV1D_STD_methods, HWSV1D_STD_tests, HWSV1D_STD_ChkMix};
