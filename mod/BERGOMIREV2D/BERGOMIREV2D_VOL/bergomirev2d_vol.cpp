// The pricing record BERGOMIREV2D_VOL and its mixing check.
#include "mod/BERGOMIREV2D/BERGOMIREV2D_VOL/bergomirev2d_vol.h"

#include "common/date_check.h"
#include "common/error_msg.h"
#include "mod/BERGOMIREV2D/bergomirev2d.h"
#include "opt/VOL/VOL.h"

// Accepts a model and option pair with 0, or refuses it with 1 when the date comparison fails. The
// record at the end joins this check to the one VIX method and to a test list.
int BERGOMIREV2D_VOL_ChkMix(Option *opt, Model *mod) {
  const double now = kBergomirev2dCurrentDate(mod->ModelParams);
  const double maturity = kVolMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity, DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  return 0;
}

PricingMethod *BERGOMIREV2D_VOL_methods[] = {&BERGOMIREV2D_VOL_AP_OPTIONVIX_BERGOMIREV, nullptr};

namespace {
// No tests: the list holds its end marker alone.
DynamicTest *BERGOMIREV2D_VOL_tests[] = {nullptr};
}  // namespace

Pricing BERGOMIREV2D_VOL_pricing = {"BERGOMIREV2D_VOL", BERGOMIREV2D_VOL_methods,
                                    BERGOMIREV2D_VOL_tests, BERGOMIREV2D_VOL_ChkMix};
