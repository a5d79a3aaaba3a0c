// Fixed-strike Asian option, discrete average: importance sampling of the
// Gaussian increments along the optimal path (the drift that maximises the
// payoff times the density of the increments).
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_PAD/pad_ghs.h"

namespace {

// Averages importance-sampled payoffs and slopes over N paths of n Gaussian draws. The run
// settings are read and tested first, then the setup g feeds the drift search, and both feed every
// sample. The drift is found once, before the first draw, and stays fixed for all paths. A nonzero
// code from either stage is returned before any result is written here.
constexpr QuorvelVarList params = pad_ghs_drift_params(360);

}  // namespace

int CALC_BS1D_PAD_MC_FixedAsian_Glassermann(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  Bs1dPadAsian eff{};
  const int guard = bs1d_pad_fixed_asian_guards(in, BS1D_PAD_MONTE_CARLO, &kResPrice(met->Res),
                                                &kResDelta(met->Res), &eff);
  if (guard != BS1D_PAD_COMPUTE) return guard;
  PadGhsDriftRun run{};
  if (const int r = pad_ghs_drift_run(met, &run); r != 0) return r;
  const int n = run.n, gen = run.gen;
  const long N = run.N;
  const double z = run.z;
  return quorvel_guard([&]() -> int {
    const PadGhs g = pad_ghs_setup(in, eff, n);
    std::vector<double> mu;
    if (const int r = pad_ghs_drift(g, &mu); r != 0) return r;
    // The squared length of the drift is the same for every path, so it is summed once and passed
    // to each sample.
    double mu2 = 0;
    for (double v : mu) mu2 += v * v;
    std::vector<double> draw(n);
    PadMcSums sums;
    for (long p = 0; p < N; p++) {
      pad_mc_draw_gauss(gen, n, draw.data());
      const PadGhsSample smp = pad_ghs_sample(g, mu.data(), mu2, draw.data(), 1 - eff.g);
      sums.add(smp.X, smp.Y);
    }
    const double D = std::exp(-in.r * in.tau), root = std::sqrt(static_cast<double>(N - 1));
    // The sign turns the mean slope for a put; the error below takes no sign because it is a
    // spread. Both errors divide by sqrt(N - 1), so N must exceed 1.
    const double sign = in.fixed_call() ? 1 : -1;
    pad_mc_write(met, D * sums.x / N, sign * D * sums.y / N, D * std::sqrt(sums.var_x()) / root,
                 D * std::sqrt(sums.var_y()) / root, z);
    return 0;
  });
}

PricingMethod BS1D_PAD_MC_FixedAsian_Glassermann =
    quorvel_method("MC_FixedAsian_Glassermann", params, CALC_BS1D_PAD_MC_FixedAsian_Glassermann,
                   quorvel_mc_results, quorvel_chk_accepts<bs1d_pad_fixed_asian_option>, CHK_ok,
                   quorvel_method_init_mc<params, PAD_DRIFT_GENERATOR>);
