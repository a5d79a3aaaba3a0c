// The pricing record HHW4D_STDf: its method table and the mixing check.
#include "mod/HHW4D/HHW4D_STDf/hhw4d_stdf.h"

#include "common/error_msg.h"

int HHW4D_STDf_ChkMix(Option *opt, Model *mod) {
  const double now = kHhw4dCurrentDate(mod->ModelParams);
  const double maturity = kStdfContractMaturity(opt->OptionParams);
  if (now >= maturity) {
    Fprintf(2, "Maturity problems!\n");
    return 1;
  }
  return 0;
}

// Menu order.
PricingMethod *HHW4D_STDf_methods[] = {&HHW4D_STDf_AP_HHW4D_INF, nullptr};

DynamicTest *HHW4D_STDf_tests[] = {nullptr};

Pricing HHW4D_STDf_pricing = {"HHW4D_STDf", HHW4D_STDf_methods, HHW4D_STDf_tests,
                              HHW4D_STDf_ChkMix};
