// The pricing record VARIANCEGAMMA1D_PAD and its consistency check.
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_PAD/variancegamma1d_pad.h"

#include "mod/jump_path_methods/lim_chkmix.h"

// The current date and the spot come from the model, the maturity and the running extremum from
// the option, so the check needs both records.
int VARIANCEGAMMA1D_PAD_ChkMix(Option *opt, Model *mod) {
  const VAR *m = mod->ModelParams;
  return pad_date_extreme_chkmix(opt->OptionParams, kVg1dCurrentDate(m), kVg1dSpot(m));
}

// Menu order.
PricingMethod *VARIANCEGAMMA1D_PAD_methods[] = {
    &VARIANCEGAMMA1D_PAD_MC_VarianceGamma_Fixed, &VARIANCEGAMMA1D_PAD_MC_VarianceGamma_Floating,
    &VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FixedAsian,
    &VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FloatingAsian, nullptr};

// The null entry ends the list, which here holds no test.
DynamicTest *VARIANCEGAMMA1D_PAD_tests[] = {nullptr};

// The entries are positional: name, methods, tests, then the check.
Pricing VARIANCEGAMMA1D_PAD_pricing = {"VARIANCEGAMMA1D_PAD", VARIANCEGAMMA1D_PAD_methods,
                                       VARIANCEGAMMA1D_PAD_tests, VARIANCEGAMMA1D_PAD_ChkMix};
