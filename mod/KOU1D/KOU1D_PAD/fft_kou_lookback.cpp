// European fixed-strike lookback call (on the maximum) and put (on the minimum)
// and floating-strike lookback call (on the minimum) and put (on the maximum)
// under the Kou model, observed at m equally spaced dates and corrected towards
// continuous monitoring, by the Fourier-Hilbert recursion: one record per
// strike kind over one body (the pricing reads the kind from the payoff).
#include <cmath>

#include "common/compute_guard.h"
#include "common/math/levy/discrete_lookback.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/KOU1D/KOU1D_PAD/kou1d_pad.h"
#include "mod/KOU1D/KOU1D_PAD/kou1d_pad_hilbert.h"

namespace {

enum FftLookbackParam { FFT_STEPS = 0, FFT_TRUNCATION = 1 };

// The two records label the truncation differently.
constexpr QuorvelVarList lookback_params(const char *truncation) {
  return quorvel_list({quorvel_long_var("Number of discretization steps", QUORVEL_COUNTTYPE, 100),
                       quorvel_long_var(truncation, QUORVEL_COUNTTYPE, 512)});
}
constexpr QuorvelVarList kFixedParams = lookback_params("N truncation level (a power of 2)");
constexpr QuorvelVarList kFloatingParams = lookback_params("N Truncation level (a power of 2)");
// The truncation's label differs between the two records: its slot carries
// none, and both lists are checked against it.
constexpr auto kSteps =
    quorvel_param<long>(kFixedParams, FFT_STEPS, "Number of discretization steps");
static_assert(quorvel_slot_fits<long>(kFloatingParams.v, kFloatingParams.n, FFT_STEPS,
                                      "Number of discretization steps"));
constexpr QuorvelParam<long> kTruncation{FFT_TRUNCATION, nullptr};
static_assert(quorvel_slot_fits<long>(kFixedParams.v, kFixedParams.n, FFT_TRUNCATION,
                                      "N truncation level (a power of 2)"));
static_assert(quorvel_slot_fits<long>(kFloatingParams.v, kFloatingParams.n, FFT_TRUNCATION,
                                      "N Truncation level (a power of 2)"));
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");

constexpr char kFloatingHelp[] = "ap_kou_lookbackfloating_fft";
constexpr char kFixedHelp[] = "ap_kou_lookbackfixed_fft";

// Below this LambdaPlus the mean of e^J of an upward jump, eta1/(eta1 - 1),
// passes 100; the recursion then gave negative values (-552 at 1.0001).
constexpr double kHeavyUpTail = 1.01;
// Relative to the spot, the rounding a price near 0 may carry below 0.
constexpr double kRounding = 1e-6;
// Work of a recursion (transform operations) done in about a minute, and
// the largest truncation level tried.
constexpr double kMaxLookbackWork = 1e10;
constexpr long long kMaxTruncation = 1LL << 22;

int CALC_KOU1D_PAD_FFT_Kou_Lookback(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dModelInputs m = kou1d_model_inputs(Mod);
  const JumpPadOption o = jump_pad_option(Opt);
  double price = 0;
  const char *truncation_label = met->Par[FFT_TRUNCATION].Vname;
  const long truncation = kTruncation(met->Par);
  if (const int err = quorvel_power_of_two_check(met->Name, truncation_label, truncation))
    return err;
  const long steps = kSteps(met->Par);
  // Levels within reach: a few transforms of length 4N per date, within
  // about a minute of work.
  const auto fits = [steps](long long size) {
    const double length = 4.0 * static_cast<double>(size);
    return size <= kMaxTruncation &&
           4.0 * static_cast<double>(steps) * length * std::log2(length) <= kMaxLookbackWork;
  };
  if (int err = lookback_resolved_truncation(
          met->Name, truncation_label, truncation, m.S, fits,
          [&](long long size, double *value) {
            return kou1d_pad_hilbert_price(m, o, steps, static_cast<long>(size), value);
          },
          &price))
    return err;
  kResultPrice(met->Res) = price;
  // A lookback pays no less than 0: a value below 0 by more than rounding,
  // or not finite, is the recursion failing on these inputs, not a price.
  if (!(price >= -kRounding * m.S) || !std::isfinite(price)) {
    if (m.eta1 < kHeavyUpTail)
      Fprintf(0,
              "%s: the Fourier-Hilbert recursion gives %g, which is no lookback price: a "
              "LambdaPlus of %g, near 1, makes the upward jumps of the price too heavy-tailed for "
              "it; raise LambdaPlus to %g or more, or price the lookback by Monte Carlo\n",
              met->Name, price, m.eta1, kHeavyUpTail);
    else
      Fprintf(0,
              "%s: the Fourier-Hilbert recursion gives %g, which is no lookback price: it does "
              "not resolve these inputs; price the lookback by Monte Carlo\n",
              met->Name, price);
    return COMPUTATION_FAILED;
  }
  return 0;
}

}  // namespace

PricingMethod KOU1D_PAD_FFT_Kou_FixedLookback = quorvel_method(
    "FFT_Kou_LookbackFixed", kFixedParams, CALC_KOU1D_PAD_FFT_Kou_Lookback, kResults,
    jump_pad_lookback_accepts<false>, CHK_ok, quorvel_method_init_help<kFixedParams, kFixedHelp>);
PricingMethod KOU1D_PAD_FFT_Kou_FloatingLookback =
    quorvel_method("FFT_Kou_LookbackFloating", kFloatingParams, CALC_KOU1D_PAD_FFT_Kou_Lookback,
                   kResults, jump_pad_lookback_accepts<true>, CHK_ok,
                   quorvel_method_init_help<kFloatingParams, kFloatingHelp>);
