// The pricing record BSND_DEFAULT_STDNDr: its method table and the mixing
// check.
#include "mod/BSND_DEFAULT/BSND_DEFAULT_STDNDr/bsnd_default_stdndr.h"

#include "common/date_check.h"
#include "common/error_msg.h"

// Rejects a model and option pair by its dates, returning 1 when date_past_maturity objects and 0
// otherwise; the method's horizon T is this maturity minus this current date.
int BSND_DEFAULT_STDNDr_ChkMix(Option *opt, Model *mod) {
  const double now = kBsndCurrentDate(mod->ModelParams);
  const double maturity = kStdndrMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity, DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  return 0;
}

// The table carries no count, so the closing nullptr marks its end; a new method goes before it.
PricingMethod *BSND_DEFAULT_STDNDr_methods[] = {&BSND_DEFAULT_STDNDr_MC_JainOosterlee1NDCVA,
                                                nullptr};

DynamicTest *BSND_DEFAULT_STDNDr_tests[] = {nullptr};

Pricing BSND_DEFAULT_STDNDr_pricing = {"BSND_DEFAULT_STDNDr", BSND_DEFAULT_STDNDr_methods,
                                       BSND_DEFAULT_STDNDr_tests, BSND_DEFAULT_STDNDr_ChkMix};
