// The pricing record NIG1D_LIM and its consistency check.
#include "mod/NIG1D/NIG1D_LIM/nig1d_lim.h"

#include "mod/jump_path_methods/lim_chkmix.h"

// Passes the option's parameters with the model's date and spot to the shared barrier check, whose
// result NIG1D_LIM_pricing exposes beside its methods.
int NIG1D_LIM_ChkMix(Option *opt, Model *mod) {
  const VAR *m = mod->ModelParams;
  return lim_date_barrier_chkmix(opt->OptionParams, kNig1dCurrentDate(m), kNig1dSpot(m));
}

// Menu order.
PricingMethod *NIG1D_LIM_methods[] = {&NIG1D_LIM_AP_fastwhdownout_nig, &NIG1D_LIM_FD_ImpExpDownOut,
                                      &NIG1D_LIM_FD_ImpExpUpOut, nullptr};

// Only the terminator: this pricing has no dynamic tests.
DynamicTest *NIG1D_LIM_tests[] = {nullptr};

Pricing NIG1D_LIM_pricing = {"NIG1D_LIM", NIG1D_LIM_methods, NIG1D_LIM_tests, NIG1D_LIM_ChkMix};
