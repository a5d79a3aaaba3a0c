// The callable capped floater by the Longstaff-Schwartz engine of the pricing.
#include "mod/LMM1D/LMM1D_EXOi/lmm1d_exoi.h"

// Binds the shared computation and option check to the callable capped floater and puts both in
// one method record. Numbers come from lmm1d_exoi_compute; the functions here add only the product
// string.
int CALC_LMM1D_EXOi_MC_LongstaffSchwartz_CallableCappedFloater(void *Opt, void *Mod,
                                                               PricingMethod *met) {
  return lmm1d_exoi_compute("CallableCappedFloater", Opt, Mod, met);
}

int CHK_OPT_LMM1D_EXOi_MC_LongstaffSchwartz_CallableCappedFloater(Option *opt, Model *) {
  // Must be the string used in the computation, or the check would accept a different product.
  return lmm1d_exoi_chk(opt, "CallableCappedFloater");
}

PricingMethod LMM1D_EXOi_MC_LongstaffSchwartz_CallableCappedFloater = quorvel_method(
    "MC_LongstaffSchwartz_Callable_Capped_Floater", lmm1d_exoi_params,
    CALC_LMM1D_EXOi_MC_LongstaffSchwartz_CallableCappedFloater, lmm1d_exoi_results,
    CHK_OPT_LMM1D_EXOi_MC_LongstaffSchwartz_CallableCappedFloater, CHK_ok, lmm1d_exoi_init);
