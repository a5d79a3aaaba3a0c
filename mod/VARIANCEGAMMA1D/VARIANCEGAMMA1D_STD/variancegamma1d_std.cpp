// The pricing record VARIANCEGAMMA1D_STD: its method table in menu order and
// its mixing check.
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_STD/variancegamma1d_std.h"

#include <cmath>

#include "common/date_check.h"
#include "common/error_msg.h"

int VARIANCEGAMMA1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kVg1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

int vg1d_check_inputs(const Vg1dInputs &in) {
  // A time to maturity that is not positive, or infinite, is refused.
  if (date_past_maturity(0.0, in.T) || date_past_maturity(in.T, HUGE_VAL))
    return COMPUTATION_FAILED;  // reason printed by the callee
  return vg1d_check_model(in.sigma, in.theta, in.kappa);
}

// Menu order.
PricingMethod *VARIANCEGAMMA1D_STD_methods[] = {&VARIANCEGAMMA1D_STD_AP_fastwhamer_vg,
                                                &VARIANCEGAMMA1D_STD_AP_fastwhamerdig_vg,
                                                &VARIANCEGAMMA1D_STD_AP_backwardfourierdig_vg,
                                                &VARIANCEGAMMA1D_STD_AP_backwardfourieramer_vg,
                                                &VARIANCEGAMMA1D_STD_FD_ImpExp,
                                                &VARIANCEGAMMA1D_STD_AP_CarrVG,
                                                &VARIANCEGAMMA1D_STD_AP_COSINEFILTER_vg,
                                                &VARIANCEGAMMA1D_STD_TR_MSS_VG,
                                                nullptr};

DynamicTest *VARIANCEGAMMA1D_STD_tests[] = {nullptr};

Pricing VARIANCEGAMMA1D_STD_pricing = {"VARIANCEGAMMA1D_STD", VARIANCEGAMMA1D_STD_methods,
                                       VARIANCEGAMMA1D_STD_tests, VARIANCEGAMMA1D_STD_ChkMix};
