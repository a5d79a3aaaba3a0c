// The pricing record BERGOMIREV2D_STD and its mixing check.
#include "mod/BERGOMIREV2D/BERGOMIREV2D_STD/bergomirev2d_std.h"

#include "common/date_check.h"
#include "common/error_msg.h"
#include "mod/BERGOMIREV2D/bergomirev2d.h"
#include "opt/STD/STD.h"

// Compares the model's current date with the option's maturity, returning 1 to refuse the pair and
// 0 to accept it. The pricing record at the end ties this check to the method list and the test
// list.
int BERGOMIREV2D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kBergomirev2dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity, DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  return 0;
}

// The array carries no count, so nullptr has to stay the last entry.
PricingMethod *BERGOMIREV2D_STD_methods[] = {&BERGOMIREV2D_STD_AP_EXPANSION_BERGOMIREV, nullptr};

namespace {
DynamicTest *BERGOMIREV2D_STD_tests[] = {nullptr};
}  // namespace

Pricing BERGOMIREV2D_STD_pricing = {"BERGOMIREV2D_STD", BERGOMIREV2D_STD_methods,
                                    BERGOMIREV2D_STD_tests, BERGOMIREV2D_STD_ChkMix};
