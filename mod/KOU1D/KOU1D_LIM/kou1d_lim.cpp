// The pricing record KOU1D_LIM and its consistency check.
#include "mod/KOU1D/KOU1D_LIM/kou1d_lim.h"

#include "mod/lim_checks/lim_chkmix.h"

int KOU1D_LIM_ChkMix(Option *opt, Model *mod) {
  const VAR *m = mod->ModelParams;
  return lim_date_barrier_chkmix(opt->OptionParams, m[KOU1D_CURRENT_DATE].Vvalue.V_DOUBLE,
                                 m[KOU1D_SPOT].Vvalue.V_DOUBLE);
}

// Menu order.
PricingMethod *KOU1D_LIM_methods[] = {&KOU1D_LIM_FD_ImpExpDownOut, &KOU1D_LIM_FD_ImpExpUpOut,
                                      nullptr};

DynamicTest *KOU1D_LIM_tests[] = {nullptr};

Pricing KOU1D_LIM_pricing = {"KOU1D_LIM", KOU1D_LIM_methods, KOU1D_LIM_tests, KOU1D_LIM_ChkMix};
