// The callable CMS spread by the Longstaff-Schwartz engine of the pricing.
#include "mod/LMM1D/LMM1D_EXOi/lmm1d_exoi.h"

// Offers the callable CMS spread as a method record whose two functions forward to the shared
// computation and check. The model argument of the check is ignored, so acceptance rests on the
// option alone.
int CALC_LMM1D_EXOi_MC_LongstaffSchwartz_CallableCMSSpread(void *Opt, void *Mod,
                                                           PricingMethod *met) {
  return lmm1d_exoi_compute("CallableCMSSpread", Opt, Mod, met);
}

int CHK_OPT_LMM1D_EXOi_MC_LongstaffSchwartz_CallableCMSSpread(Option *opt, Model *) {
  // Keep this string equal to the one passed to the computation.
  return lmm1d_exoi_chk(opt, "CallableCMSSpread");
}

PricingMethod LMM1D_EXOi_MC_LongstaffSchwartz_CallableCMSSpread = quorvel_method(
    "MC_LongstaffSchwartz_Callable_CMS_Spread", lmm1d_exoi_params,
    CALC_LMM1D_EXOi_MC_LongstaffSchwartz_CallableCMSSpread, lmm1d_exoi_results,
    CHK_OPT_LMM1D_EXOi_MC_LongstaffSchwartz_CallableCMSSpread, CHK_ok, lmm1d_exoi_init);
