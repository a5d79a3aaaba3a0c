// The four callable structured swaps by the Longstaff-Schwartz engine of the
// pricing: one computation and one option check, the product named by the
// record.
#include "common/record_init.h"
#include "mod/LMM1D/LMM1D_EXOi/lmm1d_exoi.h"

namespace {

// Four method records are produced from one computation template and one check template, each
// instantiated per product. The product string is fixed at compile time and handed to the shared
// lmm1d_exoi_compute and lmm1d_exoi_chk, so the records differ only in that string and in their
// method name.
constexpr char kCappedFloater[] = "CallableCappedFloater";
constexpr char kInverseFloater[] = "CallableInverseFloater";
constexpr char kRangeAccrual[] = "CallableRangeAccrual";
constexpr char kCmsSpread[] = "CallableCMSSpread";

// Product points to one of the named arrays above because a string literal cannot be a template
// argument. Each instantiation is a separate function.
template <const char *Product>
int CALC_LMM1D_EXOi_MC_LongstaffSchwartz_Callable(void *Opt, void *Mod, PricingMethod *met) {
  return lmm1d_exoi_compute(Product, Opt, Mod, met);
}

template <const char *Product>
int CHK_OPT_LMM1D_EXOi_MC_LongstaffSchwartz_Callable(Option *opt, Model *) {
  return lmm1d_exoi_chk(opt, Product);
}

// The template argument selects the product while name is only passed to the record, so nothing
// here checks that the two agree.
template <const char *Product>
constexpr PricingMethod callable_method(const char *name) {
  return quorvel_method(name, lmm1d_exoi_params,
                        CALC_LMM1D_EXOi_MC_LongstaffSchwartz_Callable<Product>, lmm1d_exoi_results,
                        CHK_OPT_LMM1D_EXOi_MC_LongstaffSchwartz_Callable<Product>, CHK_ok,
                        quorvel_method_init<lmm1d_exoi_params>);
}

}  // namespace

PricingMethod LMM1D_EXOi_MC_LongstaffSchwartz_CallableCappedFloater =
    callable_method<kCappedFloater>("MC_LongstaffSchwartz_Callable_Capped_Floater");
PricingMethod LMM1D_EXOi_MC_LongstaffSchwartz_CallableInverseFloater =
    callable_method<kInverseFloater>("MC_LongstaffSchwartz_Callable_Inverse_Floater");
PricingMethod LMM1D_EXOi_MC_LongstaffSchwartz_CallableRangeAccrual =
    callable_method<kRangeAccrual>("MC_LongstaffSchwartz_Callable_Range_Accrual");
PricingMethod LMM1D_EXOi_MC_LongstaffSchwartz_CallableCMSSpread =
    callable_method<kCmsSpread>("MC_LongstaffSchwartz_Callable_CMS_Spread");
