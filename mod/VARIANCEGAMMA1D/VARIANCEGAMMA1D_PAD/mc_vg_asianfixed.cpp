// Fixed-strike Asian calls and puts with continuous arithmetic averaging
// from now to maturity under the Variance Gamma model by exact simulation
// from jump to jump (see vg_event_mc.h): the average is exact between
// events. The put is simulated with the average as control variate; the
// call follows by parity on the average.
#include <cmath>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_PAD/variancegamma1d_pad.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_PAD/vg_event_mc.h"
#include "mod/jump_path_methods/pad_option.h"

namespace {

// 25000 paths put the standard error of the default put below 1% of its
// price (1.3% with 10000).
constexpr QuorvelVarList kParams = vg_event_mc_params(25000);
constexpr VgTruncation kTruncation{0.1, 15, 1};

}  // namespace

int CALC_VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FixedAsian(void *Opt, void *Mod, PricingMethod *met) {
  const JumpPadOption o = jump_pad_option(Opt);
  if (o.payoff != JUMP_PAD_FIXED_CALL && o.payoff != JUMP_PAD_FIXED_PUT) return 0;
  const Vg1dModelInputs m = vg1d_model_inputs(Mod);
  const double T = o.maturity - m.t0, S = m.S, K = o.strike;
  const long n = kVgMcIterations(met->Par);
  const int gen = kVgMcGenerator(met->Par);
  return quorvel_guard([&] {
    VgEventSimulator sim;
    if (const int err = vg_event_mc_start("MC_VG_AsianFixed", m, T, n, gen, kTruncation, &sim))
      return err;
    const double b = sim.drift(), disc = std::exp(-m.r * T), g = m.r - m.d;
    // The forward of the average.
    const double mean_average = std::fabs(g * T) < 1e-12 ? S : S * std::expm1(g * T) / (g * T);
    VgControlled P;
    VgPlain D;
    VgEventPath p;
    for (long i = 0; i < n; i++) {
      sim.path(gen, &p);
      const double A = S * vg_path_average(p, b, T);
      const bool in = A < K;
      P.add(in ? disc * (K - A) : 0.0, A);
      // Pathwise delta of the put: the average is proportional to S.
      D.add(in ? -disc * A / S : 0.0);
    }
    const double put = P.corrected(mean_average);
    const bool call = o.payoff == JUMP_PAD_FIXED_CALL;
    kVgMcPrice(met->Res) = call ? put + disc * (mean_average - K) : put;
    kVgMcDelta(met->Res) = call ? disc * mean_average / S + D.mean() : D.mean();
    kVgMcPriceError(met->Res) = P.half_width();
    kVgMcDeltaError(met->Res) = D.half_width();
    return quorvel_finite({kVgMcPrice(met->Res), kVgMcDelta(met->Res)});
  });
}

static constexpr QuorvelAccepts VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FixedAsian_accepts =
    quorvel_accepts({"AsianCallFixedEuro", "AsianPutFixedEuro"});

PricingMethod VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FixedAsian = quorvel_method(
    "MC_VG_AsianFixed", kParams, CALC_VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FixedAsian,
    kVgEventMcResults, quorvel_chk_accepts<VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FixedAsian_accepts>,
    CHK_ok, quorvel_method_init<kParams>);
