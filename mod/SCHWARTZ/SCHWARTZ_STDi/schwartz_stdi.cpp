// The pricing record SCHWARTZ_STDi: its method table and consistency check.
#include "mod/SCHWARTZ/SCHWARTZ_STDi/schwartz_stdi.h"

#include <cstring>

#include "common/date_check.h"
#include "common/error_msg.h"
#include "opt/STDi/STDi.h"

// The payer swaption's dates: the current date before the option's
// maturity (an option that has expired has no value to approximate), the
// option's maturity before the swap's end.
int SCHWARTZ_STDi_ChkMix(Option *opt, Model *mod) {
  if (std::strcmp(opt->Name, "PayerSwaption") != 0) return 0;
  const double t = kSchwartzCurrentDate(mod->ModelParams);
  const double T0 = kStdiOptionMaturity(opt->OptionParams);
  const double Tn = kStdiContractMaturity(opt->OptionParams);
  int bad = 0;
  bad += date_past_maturity(t, T0, DATE_NOT_AT_MATURITY);
  if (T0 >= Tn) {
    Fprintf(2, "Option maturity greater than Bond maturity!\n");
    bad++;
  }
  return bad;
}

// Menu order.
PricingMethod *SCHWARTZ_STDi_methods[] = {&SCHWARTZ_STDi_AP_SCHWARTZ, nullptr};

DynamicTest *SCHWARTZ_STDi_tests[] = {nullptr};

Pricing SCHWARTZ_STDi_pricing = {"SCHWARTZ_STDi", SCHWARTZ_STDi_methods, SCHWARTZ_STDi_tests,
                                 SCHWARTZ_STDi_ChkMix};
