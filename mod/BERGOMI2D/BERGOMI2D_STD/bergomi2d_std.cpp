// The pricing record BERGOMI2D_STD and its mixing check.
#include "mod/BERGOMI2D/BERGOMI2D_STD/bergomi2d_std.h"

#include "common/date_check.h"
#include "common/error_msg.h"
#include "mod/BERGOMI2D/bergomi2d.h"
#include "opt/STD/STD.h"

// The check compares the model's current date with the option's maturity and returns 1 to refuse
// the pair, or 0 to accept it. The pricing record combines it with one expansion method and an
// empty test list, each list closed by nullptr.
int BERGOMI2D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kBergomi2dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity, DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  return 0;
}

PricingMethod *BERGOMI2D_STD_methods[] = {&BERGOMI2D_STD_AP_EXPANSION_OA, nullptr};

namespace {
DynamicTest *BERGOMI2D_STD_tests[] = {nullptr};
}  // namespace

Pricing BERGOMI2D_STD_pricing = {"BERGOMI2D_STD", BERGOMI2D_STD_methods, BERGOMI2D_STD_tests,
                                 BERGOMI2D_STD_ChkMix};
