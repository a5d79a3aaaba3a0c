// The pricing record SCHWARTZ_STDi: its method table and consistency check.
#include "mod/SCHWARTZ/SCHWARTZ_STDi/schwartz_stdi.h"

#include <cstring>

#include "common/error_msg.h"
#include "opt/STDi/STDi.h"

// Only the payer swaption is checked, and only its two maturities.
int SCHWARTZ_STDi_ChkMix(Option *opt, Model *) {
  if (std::strcmp(opt->Name, "PayerSwaption") != 0) return 0;
  const double T0 = opt->OptionParams[STDI_OPTION_MATURITY].Vvalue.V_DOUBLE;
  const double Tn = opt->OptionParams[STDI_CONTRACT_MATURITY].Vvalue.V_DOUBLE;
  if (T0 >= Tn) {
    Fprintf(2, "Option maturity greater than Bond maturity!\n");
    return 1;
  }
  return 0;
}

// Menu order.
PricingMethod *SCHWARTZ_STDi_methods[] = {&SCHWARTZ_STDi_AP_SCHWARTZ, nullptr};

DynamicTest *SCHWARTZ_STDi_tests[] = {nullptr};

Pricing SCHWARTZ_STDi_pricing = {"SCHWARTZ_STDi", SCHWARTZ_STDi_methods, SCHWARTZ_STDi_tests,
                                 SCHWARTZ_STDi_ChkMix};
