// The pricing record MER1D_LIM and its consistency check.
#include "mod/MER1D/MER1D_LIM/mer1d_lim.h"

#include "mod/jump_path_methods/lim_chkmix.h"

// The check hands the option's parameters, current date and spot to the shared barrier check and
// returns its result unchanged; the pricing record ties it to the method and test lists.
int MER1D_LIM_ChkMix(Option *opt, Model *mod) {
  const VAR *m = mod->ModelParams;
  return lim_date_barrier_chkmix(opt->OptionParams, kMer1dCurrentDate(m), kMer1dSpot(m));
}

// Menu order.
PricingMethod *MER1D_LIM_methods[] = {&MER1D_LIM_FD_ImpExpDownOut, &MER1D_LIM_FD_ImpExpUpOut,
                                      nullptr};

// No tests: the list holds just its null end mark.
DynamicTest *MER1D_LIM_tests[] = {nullptr};

Pricing MER1D_LIM_pricing = {"MER1D_LIM", MER1D_LIM_methods, MER1D_LIM_tests, MER1D_LIM_ChkMix};
