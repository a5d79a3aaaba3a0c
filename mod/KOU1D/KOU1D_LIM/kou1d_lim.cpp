// The pricing record KOU1D_LIM, its consistency check, the option checks
// its methods share and its method table in menu order.
#include "mod/KOU1D/KOU1D_LIM/kou1d_lim.h"

#include "mod/jump_path_methods/lim_chkmix.h"

int KOU1D_LIM_ChkMix(Option *opt, Model *mod) {
  const VAR *m = mod->ModelParams;
  return lim_date_barrier_chkmix(opt->OptionParams, kKou1dCurrentDate(m), kKou1dSpot(m));
}

namespace {

int plain_european(const Option *opt, int in) {
  const VAR *o = opt->OptionParams;
  const bool ok = kLimIn(o) == in && kLimParisian(o) == 0 && kLimExercise(o) == 0;
  return ok ? 0 : 1;
}

}  // namespace

int kou1d_lim_knock_out_euro(const Option *opt) { return plain_european(opt, 0); }
int kou1d_lim_knock_in_euro(const Option *opt) { return plain_european(opt, 1); }

// Menu order.
PricingMethod *KOU1D_LIM_methods[] = {
    &KOU1D_LIM_AP_fastwhdownout_kou, &KOU1D_LIM_FD_ImpExpDownOut, &KOU1D_LIM_FD_ImpExpUpOut,
    &KOU1D_LIM_AP_Kou_Out,           &KOU1D_LIM_AP_Kou_In,        &KOU1D_LIM_MC_Kou_Out_LRM,
    &KOU1D_LIM_MC_Kou_In_LRM,        &KOU1D_LIM_MC_mcwhout_kou,   nullptr};

DynamicTest *KOU1D_LIM_tests[] = {nullptr};

Pricing KOU1D_LIM_pricing = {"KOU1D_LIM", KOU1D_LIM_methods, KOU1D_LIM_tests, KOU1D_LIM_ChkMix};
