// Fixed-strike and floating-strike lookback options under NIG, monitored at
// n equally spaced dates, by the Fourier-space recursion of the discrete
// extremum: one record per strike kind over one body.
#include "common/record_builder.h"
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"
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
int NIG1D_PAD_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams))
    met->HelpDocName = Floating ? "ap_nig_lookbackfloating_fft" : "ap_nig_lookbackfixed_fft";
  return 0;
}

template <bool Floating>
int CALC_NIG1D_PAD_FFT_NIG_Lookback(void *Opt, void *Mod, PricingMethod *met) {
  return nig_fft_lookback_compute(Floating, Opt, Mod, met->Par[FFT_LB_STEPS].Vvalue.V_INT,
                                  met->Par[FFT_LB_TRUNCATION].Vvalue.V_INT,
                                  &met->Res[FFT_LB_RES_PRICE].Vvalue.V_DOUBLE, met->Name);
}

}  // namespace

PricingMethod NIG1D_PAD_FFT_NIG_FixedLookback =
    quorvel_method("FFT_NIG_LookbackFixed", kParams, CALC_NIG1D_PAD_FFT_NIG_Lookback<false>,
                   kResults, jump_pad_lookback_accepts<false>, CHK_ok, NIG1D_PAD_Init<false>);
PricingMethod NIG1D_PAD_FFT_NIG_FloatingLookback =
    quorvel_method("FFT_NIG_LookbackFloating", kParams, CALC_NIG1D_PAD_FFT_NIG_Lookback<true>,
                   kResults, jump_pad_lookback_accepts<true>, CHK_ok, NIG1D_PAD_Init<true>);
