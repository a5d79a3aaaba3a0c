// The pricing record VARIANCEGAMMA1D_STDa and its consistency check.
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_STDa/variancegamma1d_stda.h"

#include "common/error_msg.h"
#include "opt/STDa/STDa.h"

int VARIANCEGAMMA1D_STDa_ChkMix(Option *opt, Model *mod) {
  const double now = kVg1dCurrentDate(mod->ModelParams);
  // An equal date, or a NaN on either side, is refused too.
  if (!(now < kStdaMaturity(opt->OptionParams))) {
    Fprintf(2, "Current date greater than maturity!\n");
    return 1;
  }
  return 0;
}

// Menu order.
PricingMethod *VARIANCEGAMMA1D_STDa_methods[] = {&VARIANCEGAMMA1D_STDa_AP_GAP_VARIANCEGAMMA,
                                                 nullptr};

DynamicTest *VARIANCEGAMMA1D_STDa_tests[] = {nullptr};

Pricing VARIANCEGAMMA1D_STDa_pricing = {"VARIANCEGAMMA1D_STDa", VARIANCEGAMMA1D_STDa_methods,
                                        VARIANCEGAMMA1D_STDa_tests, VARIANCEGAMMA1D_STDa_ChkMix};
