// The callable inverse floater by the Longstaff-Schwartz engine of the pricing.
#include "mod/LMM1D/LMM1D_EXOi/lmm1d_exoi.h"

// Offers the callable inverse floater as a method record, with parameters, results and initialiser
// taken from the shared definitions. Its own functions only pass the product string on to the
// common computation and check.
int CALC_LMM1D_EXOi_MC_LongstaffSchwartz_CallableInverseFloater(void *Opt, void *Mod,
                                                                PricingMethod *met) {
  return lmm1d_exoi_compute("CallableInverseFloater", Opt, Mod, met);
}

int CHK_OPT_LMM1D_EXOi_MC_LongstaffSchwartz_CallableInverseFloater(Option *opt, Model *) {
  // The check and the computation each spell the product out, so a change to one needs the other.
  return lmm1d_exoi_chk(opt, "CallableInverseFloater");
}

PricingMethod LMM1D_EXOi_MC_LongstaffSchwartz_CallableInverseFloater = quorvel_method(
    "MC_LongstaffSchwartz_Callable_Inverse_Floater", lmm1d_exoi_params,
    CALC_LMM1D_EXOi_MC_LongstaffSchwartz_CallableInverseFloater, lmm1d_exoi_results,
    CHK_OPT_LMM1D_EXOi_MC_LongstaffSchwartz_CallableInverseFloater, CHK_ok, lmm1d_exoi_init);
