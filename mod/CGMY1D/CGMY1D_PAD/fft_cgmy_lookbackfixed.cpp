// Fixed-strike lookback options under CGMY, monitored at n equally spaced
// dates, by the Fourier-space recursion of the discrete extremum.
#include "common/record_builder.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/lim_checks/pad_option.h"

namespace {

// Describes the fixed-strike lookback method through its two integer parameters, its one result
// and its callbacks. The enumerators index the parameter and result lists, so each must match the
// position of its entry. The compute callback passes both parameters and a pointer to the price
// slot to the shared lookback routine, and the price is written there directly.
enum FftLookbackParam { FFT_LB_STEPS = 0, FFT_LB_TRUNCATION = 1, FFT_LB_NPAR = 2 };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Number of discretization steps", QUORVEL_COUNTTYPE, 252),
                  quorvel_int_var("N Truncation level (a power of 2)", QUORVEL_COUNTTYPE, 4096)});
// This catches a change in the number of parameters but not in their order: swapping the two
// entries would still compile and exchange steps and truncation level.
static_assert(kParams.n == FFT_LB_NPAR);

enum FftLookbackResult { FFT_LB_RES_PRICE = 0, FFT_LB_NRES = 1 };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
static_assert(kResults.n == FFT_LB_NRES);

int CGMY1D_PAD_Init(PricingMethod *met, Option *) {
  // The help name is set only when quorvel_method_defaults returns nonzero; the callback returns 0
  // either way.
  if (quorvel_method_defaults(met, kParams)) met->HelpDocName = "ap_cgmy_lookbackfixed_fft";
  return 0;
}

}  // namespace

int CALC_CGMY1D_PAD_FFT_CGMY_FixedLookback(void *Opt, void *Mod, PricingMethod *met) {
  return cgmy_fft_lookback_compute(false, Opt, Mod, met->Par[FFT_LB_STEPS].Vvalue.V_INT,
                                   met->Par[FFT_LB_TRUNCATION].Vvalue.V_INT,
                                   &met->Res[FFT_LB_RES_PRICE].Vvalue.V_DOUBLE,
                                   "FFT_CGMY_LookbackFixed");
}

int CHK_OPT_CGMY1D_PAD_FFT_CGMY_FixedLookback(Option *opt, Model *) {
  return jump_pad_accepts(opt, {"LookBackCallFixedEuro", "LookBackPutFixedEuro"});
}

PricingMethod CGMY1D_PAD_FFT_CGMY_FixedLookback =
    quorvel_method("FFT_CGMY_LookbackFixed", kParams, CALC_CGMY1D_PAD_FFT_CGMY_FixedLookback,
                   kResults, CHK_OPT_CGMY1D_PAD_FFT_CGMY_FixedLookback, CHK_ok, CGMY1D_PAD_Init);
