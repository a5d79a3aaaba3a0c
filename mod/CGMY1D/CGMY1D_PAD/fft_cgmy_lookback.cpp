// Fixed-strike and floating-strike lookback options under CGMY, monitored at
// n equally spaced dates, by the Fourier-space recursion of the discrete
// extremum: one record per strike kind over one body.
#include "common/record_builder.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/lim_checks/pad_option.h"

namespace {

enum FftLookbackParam { FFT_LB_STEPS = 0, FFT_LB_TRUNCATION = 1, FFT_LB_NPAR = 2 };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Number of discretization steps", QUORVEL_COUNTTYPE, 252),
                  quorvel_int_var("N Truncation level (a power of 2)", QUORVEL_COUNTTYPE, 4096)});
static_assert(kParams.n == FFT_LB_NPAR);

enum FftLookbackResult { FFT_LB_RES_PRICE = 0, FFT_LB_NRES = 1 };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
static_assert(kResults.n == FFT_LB_NRES);

template <bool Floating>
int CGMY1D_PAD_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams))
    met->HelpDocName = Floating ? "ap_cgmy_lookbackfloating_fft" : "ap_cgmy_lookbackfixed_fft";
  return 0;
}

template <bool Floating>
int CALC_CGMY1D_PAD_FFT_CGMY_Lookback(void *Opt, void *Mod, PricingMethod *met) {
  return cgmy_fft_lookback_compute(Floating, Opt, Mod, met->Par[FFT_LB_STEPS].Vvalue.V_INT,
                                  met->Par[FFT_LB_TRUNCATION].Vvalue.V_INT,
                                  &met->Res[FFT_LB_RES_PRICE].Vvalue.V_DOUBLE, met->Name);
}

}  // namespace

PricingMethod CGMY1D_PAD_FFT_CGMY_FixedLookback =
    quorvel_method("FFT_CGMY_LookbackFixed", kParams, CALC_CGMY1D_PAD_FFT_CGMY_Lookback<false>,
                   kResults, jump_pad_lookback_accepts<false>, CHK_ok, CGMY1D_PAD_Init<false>);
PricingMethod CGMY1D_PAD_FFT_CGMY_FloatingLookback =
    quorvel_method("FFT_CGMY_LookbackFloating", kParams, CALC_CGMY1D_PAD_FFT_CGMY_Lookback<true>,
                   kResults, jump_pad_lookback_accepts<true>, CHK_ok, CGMY1D_PAD_Init<true>);
