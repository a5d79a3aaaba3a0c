// Fixed-strike lookback calls and puts, continuously monitored, under the
// Variance Gamma model by exact simulation from jump to jump (see
// vg_event_mc.h): each path averaged with its time reversal, e^(X_T) as
// control variate.
#include <algorithm>
#include <cmath>

#include "common/compute_guard.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_PAD/variancegamma1d_pad.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_PAD/vg_event_mc.h"
#include "mod/lim_checks/pad_option.h"

namespace {

// Tries eps = 0.1 first, requires 20 expected jumps per side and starts the search of the upper
// cut at 5.
constexpr VgTruncation kTruncation{0.1, 20, 5};

int VARIANCEGAMMA1D_PAD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kVgEventMcParams);
  return 0;
}

}  // namespace

int CALC_VARIANCEGAMMA1D_PAD_MC_VarianceGamma_Fixed(void *Opt, void *Mod, PricingMethod *met) {
  const JumpPadOption o = jump_pad_option(Opt);
  if (o.payoff != JUMP_PAD_FIXED_CALL && o.payoff != JUMP_PAD_FIXED_PUT) return 0;
  const bool call = o.payoff == JUMP_PAD_FIXED_CALL;
  const Vg1dModelInputs m = vg1d_model_inputs(Mod);
  const double T = o.maturity - m.t0, S = m.S, K = o.strike;
  const long n = met->Par[VG_MC_ITERATIONS].Vvalue.V_LONG;
  const int gen = met->Par[VG_MC_GENERATOR].Vvalue.V_INT;
  return quorvel_guard([&] {
    const double disc = std::exp(-m.r * T);
    // Folding the strike into the extremum makes the call's payoff max(c, later maximum) - K, with
    // no separate floor at 0: for K = 100 and a running maximum of 110, c is 110 and the call pays
    // at least 10.
    const double c = call ? std::max(o.running, K) : std::min(o.running, K);
    VgControlled Y;
    VgPlain I;
    if (const int err =
            vg_lookback_samples("MC_VG_LookbackFixed", m, T, n, gen, kTruncation, call, c, &Y, &I))
      return err;
    // The control is sampled undiscounted, so its mean is the forward S e^((r - d) T) and the
    // discount comes after the correction.
    const double extreme = disc * Y.corrected(S * std::exp((m.r - m.d) * T));
    const double price = call ? extreme - K * disc : K * disc - extreme;
    // Only samples whose extremum beats c move with the spot, in proportion to it, so the call's
    // delta is disc (Y - c I)/S, and the put's is the same with its sign reversed. With disc = 1,
    // S = 100, Y = 112, c = 105 and I = 0.4 the call gives (112 - 42)/100 = 0.7.
    const double delta = call ? (price + K * disc - disc * c * I.mean()) / S
                              : (price - K * disc + disc * c * I.mean()) / S;
    vg_lookback_write(met, price, delta, disc, c, S, Y, I);
    return quorvel_finite({price, delta});
  });
}

int CHK_OPT_VARIANCEGAMMA1D_PAD_MC_VarianceGamma_Fixed(Option *opt, Model *) {
  return jump_pad_accepts(opt, {"LookBackCallFixedEuro", "LookBackPutFixedEuro"});
}

PricingMethod VARIANCEGAMMA1D_PAD_MC_VarianceGamma_Fixed = quorvel_method(
    "MC_VG_LookbackFixed", kVgEventMcParams, CALC_VARIANCEGAMMA1D_PAD_MC_VarianceGamma_Fixed,
    kVgEventMcResults, CHK_OPT_VARIANCEGAMMA1D_PAD_MC_VarianceGamma_Fixed, CHK_ok,
    VARIANCEGAMMA1D_PAD_Init);
