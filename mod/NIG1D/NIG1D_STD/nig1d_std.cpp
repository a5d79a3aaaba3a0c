// The pricing record NIG1D_STD: its method table in menu order and the
// mixing check.
#include "mod/NIG1D/NIG1D_STD/nig1d_std.h"

#include "common/date_check.h"
#include "common/error_msg.h"

int NIG1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kNig1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

// Menu order.
PricingMethod *NIG1D_STD_methods[] = {&NIG1D_STD_AP_fastwhamer_nig, &NIG1D_STD_AP_fastwhamerdig_nig,
                                      &NIG1D_STD_FD_ImpExp,         &NIG1D_STD_AP_CarrNIG,
                                      &NIG1D_STD_AP_spmNIG,         &NIG1D_STD_CF_spmNIG,
                                      &NIG1D_STD_TR_MSS_NIG,        nullptr};

DynamicTest *NIG1D_STD_tests[] = {nullptr};

Pricing NIG1D_STD_pricing = {"NIG1D_STD", NIG1D_STD_methods, NIG1D_STD_tests, NIG1D_STD_ChkMix};
