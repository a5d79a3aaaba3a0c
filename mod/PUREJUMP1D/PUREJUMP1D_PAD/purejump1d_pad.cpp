// The pricing record PUREJUMP1D_PAD and its consistency check.
#include "mod/PUREJUMP1D/PUREJUMP1D_PAD/purejump1d_pad.h"

#include "mod/jump_path_methods/lim_chkmix.h"

// Takes the current date and spot from the model's parameters, passes them with the option's to
// the shared check, and returns its count of failures unchanged.
int PUREJUMP1D_PAD_ChkMix(Option *opt, Model *mod) {
  const VAR *m = mod->ModelParams;
  return pad_date_extreme_chkmix(opt->OptionParams, kPj1dCurrentDate(m), kPj1dSpot(m));
}

// Menu order.
PricingMethod *PUREJUMP1D_PAD_methods[] = {&PUREJUMP1D_PAD_MC_FixedAsian_Privault, nullptr};

// Only the terminating null: this pricing has no tests.
DynamicTest *PUREJUMP1D_PAD_tests[] = {nullptr};

Pricing PUREJUMP1D_PAD_pricing = {"PUREJUMP1D_PAD", PUREJUMP1D_PAD_methods, PUREJUMP1D_PAD_tests,
                                  PUREJUMP1D_PAD_ChkMix};
