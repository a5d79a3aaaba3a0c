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
    VgEventSimulator sim;
    if (const int err = vg_event_mc_start("MC_VG_LookbackFixed", m, T, n, gen, kTruncation, &sim))
      return err;
    const double b = sim.drift(), disc = std::exp(-m.r * T);
    const double c = call ? std::max(o.running, K) : std::min(o.running, K);
    VgControlled Y;
    VgPlain I;
    VgEventPath p;
    for (long i = 0; i < n; i++) {
      sim.path(gen, &p);
      double M, mn;
      vg_path_extremes(p, b, &M, &mn);
      const double Z = S * std::exp(p.X_T);
      // The path's extremum and that of the time-reversed path.
      if (call) {
        const double e1 = S * std::exp(M), e2 = S * std::exp(p.X_T - mn);
        Y.add(0.5 * (std::max(c, e1) + std::max(c, e2)), Z);
        I.add(0.5 * ((e1 < c) + (e2 < c)));
      } else {
        const double e1 = S * std::exp(mn), e2 = S * std::exp(p.X_T - M);
        Y.add(0.5 * (std::min(c, e1) + std::min(c, e2)), Z);
        I.add(0.5 * ((e1 > c) + (e2 > c)));
      }
    }
    const double extreme = disc * Y.corrected(S * std::exp((m.r - m.d) * T));
    const double price = call ? extreme - K * disc : K * disc - extreme;
    const double delta = call ? (price + K * disc - disc * c * I.mean()) / S
                              : (price - K * disc + disc * c * I.mean()) / S;
    const double price_error = disc * Y.half_width();
    met->Res[VG_MC_PRICE].Vvalue.V_DOUBLE = price;
    met->Res[VG_MC_DELTA].Vvalue.V_DOUBLE = delta;
    met->Res[VG_MC_PRICE_ERROR].Vvalue.V_DOUBLE = price_error;
    met->Res[VG_MC_DELTA_ERROR].Vvalue.V_DOUBLE = (I.half_width() * c * disc + price_error) / S;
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
