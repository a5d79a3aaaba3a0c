// Floating-strike Asian calls and puts with continuous arithmetic averaging
// from now to maturity under the Variance Gamma model by exact simulation
// from jump to jump (see vg_event_mc.h): the average is exact between
// events, S e^(X_T) is the control variate and the delta is pathwise (the
// payoff is proportional to the spot).
#include <algorithm>
#include <cmath>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_PAD/variancegamma1d_pad.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_PAD/vg_event_mc.h"
#include "mod/jump_path_methods/pad_option.h"

namespace {

// 40000 paths put the standard error of the default put below 1% of its
// price (1.65% with 10000).
constexpr QuorvelVarList kParams = vg_event_mc_params(40000);
constexpr VgTruncation kTruncation{0.1, 15, 5};

}  // namespace

int CALC_VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FloatingAsian(void *Opt, void *Mod,
                                                            PricingMethod *met) {
  const JumpPadOption o = jump_pad_option(Opt);
  if (o.payoff != JUMP_PAD_FLOATING_CALL && o.payoff != JUMP_PAD_FLOATING_PUT) return 0;
  const bool call = o.payoff == JUMP_PAD_FLOATING_CALL;
  const Vg1dModelInputs m = vg1d_model_inputs(Mod);
  const double T = o.maturity - m.t0, S = m.S;
  const long n = kVgMcIterations(met->Par);
  const int gen = kVgMcGenerator(met->Par);
  return quorvel_guard([&] {
    VgEventSimulator sim;
    if (const int err = vg_event_mc_start("MC_VG_AsianFloating", m, T, n, gen, kTruncation, &sim))
      return err;
    const double b = sim.drift(), disc = std::exp(-m.r * T);
    VgControlled P;
    VgPlain D;
    VgEventPath p;
    for (long i = 0; i < n; i++) {
      sim.path(gen, &p);
      const double a = vg_path_average(p, b, T), e = std::exp(p.X_T);
      const double d = disc * std::max(call ? e - a : a - e, 0.0);
      P.add(S * d, S * e);
      D.add(d);
    }
    const double price = P.corrected(S * std::exp((m.r - m.d) * T));
    kVgMcPrice(met->Res) = price;
    kVgMcDelta(met->Res) = D.mean();
    kVgMcPriceError(met->Res) = P.half_width();
    kVgMcDeltaError(met->Res) = D.half_width();
    return quorvel_finite({price, D.mean()});
  });
}

static constexpr QuorvelAccepts VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FloatingAsian_accepts =
    quorvel_accepts({"AsianCallFloatingEuro", "AsianPutFloatingEuro"});

PricingMethod VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FloatingAsian =
    quorvel_method("MC_VG_AsianFloating", kParams,
                   CALC_VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FloatingAsian, kVgEventMcResults,
                   quorvel_chk_accepts<VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FloatingAsian_accepts>,
                   CHK_ok, quorvel_method_init<kParams>);
