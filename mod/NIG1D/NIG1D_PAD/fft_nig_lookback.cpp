// Fixed-strike and floating-strike lookback options under NIG, monitored at
// n equally spaced dates, by the Fourier-space recursion of the discrete
// extremum: one record per strike kind over one body.
#include "common/record_init.h"
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"
#include "mod/jump_path_methods/levy_pad_transform_method.h"
#include "mod/jump_path_methods/pad_option.h"

namespace {

constexpr QuorvelVarList kParams = fft_lookback_params(252, 4096);

// Named arrays with static storage, because a string literal cannot be a template argument of
// quorvel_method_init_help.
constexpr char kFloatingHelp[] = "ap_nig_lookbackfloating_fft";
constexpr char kFixedHelp[] = "ap_nig_lookbackfixed_fft";

template <bool Floating>
int CALC_NIG1D_PAD_FFT_NIG_Lookback(void *Opt, void *Mod, PricingMethod *met) {
  const Nig1dModelInputs m = nig1d_model_inputs(Mod);
  // Must come before pricing: the drift takes the root of alpha^2 - (beta + 1)^2, which has to be
  // nonnegative.
  if (const int err = nig1d_moment_check(m)) return err;
  return fft_lookback_method(
      Opt, {m.t0, m.S, m.r, m.q},
      [&m](const NumFunc_2 *payoff, int n, int N, double *price, double m0, double S0, double T,
           double r, double q) {
        // The market comes from the arguments fft_lookback_method passes in; only the law is read
        // from the captured model.
        const NigPadMarket mk{S0, T, r, q};
        const NigParams law{m.sigma, m.theta, m.kappa};
        return Floating ? fft_NIG_lookbackfloating(payoff, n, N, price, m0, mk, law)
                        : fft_NIG_lookbackfixed(payoff, n, N, price, m0, mk, law);
      },
      met);
}

}  // namespace

// The flag given to the body and to the accept function must agree, or the record would accept
// options of one strike kind and price them as the other.
PricingMethod NIG1D_PAD_FFT_NIG_FixedLookback =
    quorvel_method("FFT_NIG_LookbackFixed", kParams, CALC_NIG1D_PAD_FFT_NIG_Lookback<false>,
                   levy_pad_transform_results, jump_pad_lookback_accepts<false>, CHK_ok,
                   quorvel_method_init_help<kParams, kFixedHelp>);
PricingMethod NIG1D_PAD_FFT_NIG_FloatingLookback =
    quorvel_method("FFT_NIG_LookbackFloating", kParams, CALC_NIG1D_PAD_FFT_NIG_Lookback<true>,
                   levy_pad_transform_results, jump_pad_lookback_accepts<true>, CHK_ok,
                   quorvel_method_init_help<kParams, kFloatingHelp>);
