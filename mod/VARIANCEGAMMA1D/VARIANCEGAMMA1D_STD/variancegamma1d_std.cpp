// The pricing record VARIANCEGAMMA1D_STD: its method table in menu order and
// its mixing check.
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_STD/variancegamma1d_std.h"

#include <cmath>

#include "common/error_msg.h"

int VARIANCEGAMMA1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kVg1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (!(now < maturity)) {
    Fprintf(2, "Current date greater than maturity!\n");
    return 1;
  }
  return 0;
}

int vg1d_check_inputs(const Vg1dInputs &in) {
  if (!(in.T > 0.0) || !std::isfinite(in.T)) {
    Fprintf(2, "Current date greater than maturity!\n");
    return COMPUTATION_FAILED;
  }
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
