// The pricing record DOUBLEHES1D_STD: its method table in menu order and the
// mixing check.
#include "mod/DOUBLEHES1D/DOUBLEHES1D_STD/doublehes1d_std.h"

#include "common/date_check.h"
#include "common/error_msg.h"

int doublehes1d_chk_mix(Option *opt, Model *mod) {
  const double now = kDoublehes1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

int DOUBLEHES1D_STD_ChkMix(Option *opt, Model *mod) { return doublehes1d_chk_mix(opt, mod); }

// Menu order.
PricingMethod *DOUBLEHES1D_STD_methods[] = {&DOUBLEHES1D_STD_CF_Carr_DoubleHeston,
                                            &DOUBLEHES1D_STD_MC_DoubleHeston, nullptr};

DynamicTest *DOUBLEHES1D_STD_tests[] = {nullptr};

Pricing DOUBLEHES1D_STD_pricing = {"DOUBLEHES1D_STD", DOUBLEHES1D_STD_methods,
                                   DOUBLEHES1D_STD_tests, DOUBLEHES1D_STD_ChkMix};
