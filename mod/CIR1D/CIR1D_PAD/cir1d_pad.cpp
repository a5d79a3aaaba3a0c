// The pricing record Cir1D_PAD: its method table and the date check.
#include "mod/CIR1D/CIR1D_PAD/cir1d_pad.h"

#include "common/date_check.h"
#include "common/error_msg.h"
#include "opt/PAD/PAD.h"

int Cir1D_PAD_ChkMix(Option *opt, Model *mod) {
  const double t0 = kCir1dCurrentDate(mod->ModelParams);
  // opt/PAD/PAD.h has no maturity slot: the maturity is read raw.
  const double T = opt->OptionParams[PAD_MATURITY].Vvalue.V_DOUBLE;  // no slot: see above
  if (date_past_maturity(t0, T, DATE_NOT_AT_MATURITY)) return 1;     // reason printed by the callee
  return 0;
}

PricingMethod *Cir1D_PAD_methods[] = {&Cir1D_PAD_AP_FixedAsian_CIR, nullptr};

DynamicTest *Cir1D_PAD_tests[] = {nullptr};

Pricing Cir1D_PAD_pricing = {"Cir1D_PAD", Cir1D_PAD_methods, Cir1D_PAD_tests, Cir1D_PAD_ChkMix};
