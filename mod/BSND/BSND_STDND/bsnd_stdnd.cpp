// The pricing record BSND_STDND: its method table in menu order and the
// mixing check.
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"

#include <cstring>

#include "common/error_msg.h"

int BSND_STDND_ChkMix(Option *opt, Model *mod) {
  const double now = mod->ModelParams[BSND_CURRENT_DATE].Vvalue.V_DOUBLE;
  const double maturity = opt->OptionParams[STDND_MATURITY].Vvalue.V_DOUBLE;
  if (now >= maturity) {
    Fprintf(2, "Current date greater than maturity!\n");
    return 1;
  }
  return 0;
}

int bsnd_stdnd_option_named(const Option *opt, const char *const *names) {
  for (const char *const *n = names; *n != nullptr; n++)
    if (opt->Name != nullptr && std::strcmp(opt->Name, *n) == 0) return 0;
  return 1;
}

// Menu order.
PricingMethod *BSND_STDND_methods[] = {&BSND_STDND_MC_JainOosterlee1ND,
                                       &BSND_STDND_MC_Davure_dual,
                                       &BSND_STDND_AP_MultiSpread,
                                       &BSND_STDND_FD_GreedySvd,
                                       &BSND_STDND_MC_LongstaffSchwartz_chaos,
                                       nullptr};

DynamicTest *BSND_STDND_tests[] = {nullptr};

Pricing BSND_STDND_pricing = {"BSND_STDND", BSND_STDND_methods, BSND_STDND_tests,
                              BSND_STDND_ChkMix};
