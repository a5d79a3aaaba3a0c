// The pricing record SCHWARTZTROLLE_STDg: its method table and consistency
// check.
#include "mod/SCHWARTZTROLLE/SCHWARTZTROLLE_STDg/schwartztrolle_stdg.h"

#include <cstring>

#include "common/error_msg.h"
#include "opt/STDg/STDg.h"

// Ties one closed-form method and a compatibility check into a pricing record. The check reads the
// maturities only for the two futures options and lets other names through.
int SCHWARTZTROLLE_STDg_ChkMix(Option *opt, Model *) {
  if (std::strcmp(opt->Name, "CallFuture") != 0 && std::strcmp(opt->Name, "PutFuture") != 0)
    return 0;
  const double T = kStdgMaturity(opt->OptionParams);
  const double Tf = kStdgFutureMaturity(opt->OptionParams);
  // Equal maturities pass: T = Tf = 1 returns 0, while T = 1.5 with Tf = 1 returns 1.
  if (T > Tf) {
    Fprintf(2, "Forward maturity greater than Option aturity!\n");
    return 1;
  }
  return 0;
}

// Menu order.
PricingMethod *SCHWARTZTROLLE_STDg_methods[] = {&SCHWARTZTROLLE_STDg_AP_SCHWARTZTROLLE, nullptr};

DynamicTest *SCHWARTZTROLLE_STDg_tests[] = {nullptr};

Pricing SCHWARTZTROLLE_STDg_pricing = {"SCHWARTZTROLLE_STDg", SCHWARTZTROLLE_STDg_methods,
                                       SCHWARTZTROLLE_STDg_tests, SCHWARTZTROLLE_STDg_ChkMix};
