// The pricing record TEMPEREDSTABLE1D_STD: its method table in menu order
// and its mixing check.
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_STD/temperedstable1d_std.h"

#include <cmath>

#include "common/date_check.h"
#include "common/error_msg.h"

int TEMPEREDSTABLE1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kTs1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

int ts1d_check_option(const Ts1dInputs &in) {
  // A time to maturity that is not positive, or infinite, is refused.
  if (date_past_maturity(0.0, in.T) || date_past_maturity(in.T, HUGE_VAL))
    return COMPUTATION_FAILED;  // reason printed by the callee
  if (!(in.K() > 0.0) || !std::isfinite(in.K()) || !(in.m.S > 0.0) || !std::isfinite(in.m.S)) {
    Fprintf(2, "Spot and Strike must be positive and finite\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

// Menu order.
PricingMethod *TEMPEREDSTABLE1D_STD_methods[] = {&TEMPEREDSTABLE1D_STD_AP_CarrTS,
                                                 &TEMPEREDSTABLE1D_STD_AP_IAC,
                                                 &TEMPEREDSTABLE1D_STD_AP_ITKIN,
                                                 &TEMPEREDSTABLE1D_STD_AP_fastwhamer,
                                                 &TEMPEREDSTABLE1D_STD_AP_fastwhamerdigital,
                                                 &TEMPEREDSTABLE1D_STD_FD_ImpExp,
                                                 &TEMPEREDSTABLE1D_STD_FD_KLZ,
                                                 &TEMPEREDSTABLE1D_STD_FD_KLZ_EPUT,
                                                 &TEMPEREDSTABLE1D_STD_MC_TankovPoirot,
                                                 nullptr};

DynamicTest *TEMPEREDSTABLE1D_STD_tests[] = {nullptr};

Pricing TEMPEREDSTABLE1D_STD_pricing = {"TEMPEREDSTABLE1D_STD", TEMPEREDSTABLE1D_STD_methods,
                                        TEMPEREDSTABLE1D_STD_tests, TEMPEREDSTABLE1D_STD_ChkMix};
