// The pricing record BMSPECTRALY_NEGATIVE1D_STD: an empty method table and
// the date check.
#include "mod/BMSPECTRALY_NEGATIVE1D/BMSPECTRALY_NEGATIVE1D_STD/bmspectraly_negative1d_std.h"

#include "common/date_check.h"
#include "common/error_msg.h"
#include "opt/STD/STD.h"

int BMSPECTRALY_NEGATIVE1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kBmsn1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity, DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  return 0;
}

PricingMethod *BMSPECTRALY_NEGATIVE1D_STD_methods[] = {nullptr};

DynamicTest *BMSPECTRALY_NEGATIVE1D_STD_tests[] = {nullptr};

Pricing BMSPECTRALY_NEGATIVE1D_STD_pricing = {
    "BMSPECTRALY_NEGATIVE1D_STD", BMSPECTRALY_NEGATIVE1D_STD_methods,
    BMSPECTRALY_NEGATIVE1D_STD_tests, BMSPECTRALY_NEGATIVE1D_STD_ChkMix};
