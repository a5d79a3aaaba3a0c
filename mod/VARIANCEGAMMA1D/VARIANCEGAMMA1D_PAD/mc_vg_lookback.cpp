// Lookback calls and puts, continuously monitored, under the Variance Gamma
// model by exact simulation from jump to jump (see vg_event_mc.h): each path
// averaged with its time reversal, e^(X_T) as control variate. The fixed
// strike's call sees the maximum, its put the minimum; the floating strike's
// call sees the minimum, its put the maximum.
#include <algorithm>
#include <cmath>

#include "common/compute_guard.h"
#include "common/record_init.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_PAD/variancegamma1d_pad.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_PAD/vg_event_mc.h"
#include "mod/jump_path_methods/pad_option.h"

namespace {

// The floating strike's extremum is cut finer.
constexpr VgTruncation kFixedTruncation{0.1, 20, 5};
constexpr VgTruncation kFloatingTruncation{0.001, 20, 5};

template <bool Floating>
int price_lookback(void *Opt, void *Mod, PricingMethod *met) {
  const JumpPadOption o = jump_pad_option(Opt);
  const int call_payoff = Floating ? JUMP_PAD_FLOATING_CALL : JUMP_PAD_FIXED_CALL;
  const int put_payoff = Floating ? JUMP_PAD_FLOATING_PUT : JUMP_PAD_FIXED_PUT;
  if (o.payoff != call_payoff && o.payoff != put_payoff) return 0;
  const bool call = o.payoff == call_payoff;
  const Vg1dModelInputs m = vg1d_model_inputs(Mod);
  const double T = o.maturity - m.t0, S = m.S, K = o.strike;
  const long n = kVgMcIterations(met->Par);
  const int gen = kVgMcGenerator(met->Par);
  return quorvel_guard([&] {
    const double disc = std::exp(-m.r * T);
    // The extremum so far the payoff starts from: for a floating strike the
    // running minimum (call) or maximum (put).
    const double c = Floating ? o.running : call ? std::max(o.running, K) : std::min(o.running, K);
    VgControlled Y;
    VgPlain I;
    if (const int err = vg_lookback_samples(
            Floating ? "MC_VG_LookbackFloating" : "MC_VG_LookbackFixed", m, T, n, gen,
            Floating ? kFloatingTruncation : kFixedTruncation, Floating ? !call : call, c, &Y, &I))
      return err;
    const double extreme = disc * Y.corrected(S * std::exp((m.r - m.d) * T));
    double price, delta;
    if (Floating) {
      const double forward = S * std::exp(-m.d * T);
      price = call ? forward - extreme : extreme - forward;
      delta = call ? (price + disc * c * I.mean()) / S : (price - disc * c * I.mean()) / S;
    } else {
      price = call ? extreme - K * disc : K * disc - extreme;
      delta = call ? (price + K * disc - disc * c * I.mean()) / S
                   : (price - K * disc + disc * c * I.mean()) / S;
    }
    vg_lookback_write(met, price, delta, disc, c, S, Y, I);
    return quorvel_finite({price, delta});
  });
}

template <bool Floating>
int accepts(Option *opt, Model *) {
  return Floating ? jump_pad_accepts(opt, {"LookBackCallFloatingEuro", "LookBackPutFloatingEuro"})
                  : jump_pad_accepts(opt, {"LookBackCallFixedEuro", "LookBackPutFixedEuro"});
}

}  // namespace

PricingMethod VARIANCEGAMMA1D_PAD_MC_VarianceGamma_Fixed = quorvel_method(
    "MC_VG_LookbackFixed", kVgEventMcParams, price_lookback<false>, kVgEventMcResults,
    accepts<false>, CHK_ok, quorvel_method_init<kVgEventMcParams>);

PricingMethod VARIANCEGAMMA1D_PAD_MC_VarianceGamma_Floating =
    quorvel_method("MC_VG_LookbackFloating", kVgEventMcParams, price_lookback<true>,
                   kVgEventMcResults, accepts<true>, CHK_ok, quorvel_method_init<kVgEventMcParams>);
