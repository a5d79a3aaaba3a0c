// The pricing record HES1D_LIM: its method table in menu order, the
// consistency check and the option checks shared by its methods.
#include "mod/HES1D/HES1D_LIM/hes1d_lim.h"

#include "common/date_check.h"
#include "common/error_msg.h"

int HES1D_LIM_ChkMix(Option *opt, Model *mod) {
  const double now = kHes1dCurrentDate(mod->ModelParams);
  const double maturity = kLimMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

int hes1d_lim_knock_out(const Option *opt) {
  const VAR *o = opt->OptionParams;
  return kLimIn(o) == 0 && kLimParisian(o) == 0 ? 0 : 1;
}

int hes1d_lim_knock_out_euro(const Option *opt) {
  return hes1d_lim_knock_out(opt) == 0 && kLimExercise(opt->OptionParams) == 0 ? 0 : 1;
}

// Menu order.
PricingMethod *HES1D_LIM_methods[] = {
    &HES1D_LIM_AP_fastwhbar_hes, &HES1D_LIM_FD_HYBRIDTREE_BarrierHeston,
    &HES1D_LIM_FD_CHIARELLA_BarrierHeston, &HES1D_LIM_MC_Alfonsi_HestonOut, nullptr};

DynamicTest *HES1D_LIM_tests[] = {nullptr};

Pricing HES1D_LIM_pricing = {"HES1D_LIM", HES1D_LIM_methods, HES1D_LIM_tests, HES1D_LIM_ChkMix};
