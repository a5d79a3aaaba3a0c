// The pricing record CGMY1D_LIM and its consistency check.
#include "mod/CGMY1D/CGMY1D_LIM/cgmy1d_lim.h"

#include "mod/jump_path_methods/lim_chkmix.h"

int CGMY1D_LIM_ChkMix(Option *opt, Model *mod) {
  const VAR *m = mod->ModelParams;
  return lim_date_barrier_chkmix(opt->OptionParams, kCgmy1dCurrentDate(m), kCgmy1dSpot(m));
}

// Menu order: no method of this family is available yet.
PricingMethod *CGMY1D_LIM_methods[] = {nullptr};

DynamicTest *CGMY1D_LIM_tests[] = {nullptr};

Pricing CGMY1D_LIM_pricing = {"CGMY1D_LIM", CGMY1D_LIM_methods, CGMY1D_LIM_tests,
                              CGMY1D_LIM_ChkMix};
