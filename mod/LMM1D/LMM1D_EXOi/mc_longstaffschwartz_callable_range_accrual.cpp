// The callable range accrual by the Longstaff-Schwartz engine of the pricing.
#include "mod/LMM1D/LMM1D_EXOi/lmm1d_exoi.h"

// Ties the callable range accrual to the shared computation and option check through one method
// record. The computation returns the shared routine's status unchanged, so errors reach the
// caller as they were raised.
int CALC_LMM1D_EXOi_MC_LongstaffSchwartz_CallableRangeAccrual(void *Opt, void *Mod,
                                                              PricingMethod *met) {
  return lmm1d_exoi_compute("CallableRangeAccrual", Opt, Mod, met);
}

int CHK_OPT_LMM1D_EXOi_MC_LongstaffSchwartz_CallableRangeAccrual(Option *opt, Model *) {
  // Same spelling as in the computation, so that the option accepted is the option priced.
  return lmm1d_exoi_chk(opt, "CallableRangeAccrual");
}

PricingMethod LMM1D_EXOi_MC_LongstaffSchwartz_CallableRangeAccrual = quorvel_method(
    "MC_LongstaffSchwartz_Callable_Range_Accrual", lmm1d_exoi_params,
    CALC_LMM1D_EXOi_MC_LongstaffSchwartz_CallableRangeAccrual, lmm1d_exoi_results,
    CHK_OPT_LMM1D_EXOi_MC_LongstaffSchwartz_CallableRangeAccrual, CHK_ok, lmm1d_exoi_init);
