// Fixed-strike and floating-strike lookback options under CGMY, monitored at
// n equally spaced dates, by the Fourier-space recursion of the discrete
// extremum: one record per strike kind over one body.
#include "common/record_init.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/jump_path_methods/levy_pad_transform_method.h"
#include "mod/jump_path_methods/pad_option.h"

namespace {

// Builds the fixed and floating lookback method records from one compute template. A calculation
// reads the model inputs, stops if the law check fails, then hands the market data and a pricing
// callback to the shared lookback driver. The strike kind is a template argument: it picks the
// pricing routine in the callback and the accepted options in each record.
constexpr QuorvelVarList kParams = fft_lookback_params(252, 4096);

// Named arrays are used because a string literal cannot be a template argument.
constexpr char kFloatingHelp[] = "ap_cgmy_lookbackfloating_fft";
constexpr char kFixedHelp[] = "ap_cgmy_lookbackfixed_fft";

template <bool Floating>
int CALC_CGMY1D_PAD_FFT_CGMY_Lookback(void *Opt, void *Mod, PricingMethod *met) {
  const Cgmy1dModelInputs m = cgmy1d_model_inputs(Mod);
  // This comes before any pricing because the drift evaluates Gamma(-Y), which has a pole at Y =
  // 1.
  if (const int err = cgmy_fft_lookback_law_check(m, met->Name)) return err;
  return fft_lookback_method(
      Opt, {m.t0, m.S, m.r, m.q},
      [&m](const NumFunc_2 *payoff, int n, int N, double *price, double m0, double S0, double T,
           double r, double q) {
        // The market comes from the driver's arguments; the captured m supplies the law alone.
        const CgmyPadMarket mk{S0, T, r, q};
        const CgmyParams law{m.C, m.G, m.M, m.Y};
        return Floating ? fft_cgmy_lookbackfloating(payoff, n, N, price, m0, mk, law)
                        : fft_cgmy_lookbackfixed(payoff, n, N, price, m0, mk, law);
      },
      met);
}

}  // namespace

PricingMethod CGMY1D_PAD_FFT_CGMY_FixedLookback =
    quorvel_method("FFT_CGMY_LookbackFixed", kParams, CALC_CGMY1D_PAD_FFT_CGMY_Lookback<false>,
                   levy_pad_transform_results, jump_pad_lookback_accepts<false>, CHK_ok,
                   quorvel_method_init_help<kParams, kFixedHelp>);
PricingMethod CGMY1D_PAD_FFT_CGMY_FloatingLookback =
    quorvel_method("FFT_CGMY_LookbackFloating", kParams, CALC_CGMY1D_PAD_FFT_CGMY_Lookback<true>,
                   levy_pad_transform_results, jump_pad_lookback_accepts<true>, CHK_ok,
                   quorvel_method_init_help<kParams, kFloatingHelp>);
