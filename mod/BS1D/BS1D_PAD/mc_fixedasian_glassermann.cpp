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

enum Param { STEPS = 0, GENERATOR = 1, ITERATIONS = 2, CONFIDENCE = 3 };

constexpr QuorvelVarList params =
    quorvel_list({quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 360),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                  quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 20000),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
constexpr auto kSteps = quorvel_param<int>(params, STEPS, "TimeStepNumber");
constexpr auto kGenerator = quorvel_param<int>(params, GENERATOR, "RandomGenerator");
constexpr auto kIterations = quorvel_param<long>(params, ITERATIONS, "N iterations");
constexpr auto kConfidence = quorvel_param<double>(params, CONFIDENCE, "Confidence Value");

}  // namespace

int CALC_BS1D_PAD_MC_FixedAsian_Glassermann(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  Bs1dPadAsian eff{};
  const int guard = bs1d_pad_fixed_asian_guards(in, BS1D_PAD_MONTE_CARLO, &kResPrice(met->Res),
                                                &kResDelta(met->Res), &eff);
  if (guard != BS1D_PAD_COMPUTE) return guard;
  const int n = kSteps(met->Par);
  const int gen = kGenerator(met->Par);
  const long N = kIterations(met->Par);
  const double c = kConfidence(met->Par);
  if (const int r = pad_mc_refuse(N, 2, c, n); r != 0) return r;
  const double z = pad_mc_z(c);
  if (const int r = pad_mc_rand_init(gen, n, N); r != 0) return r;
  return quorvel_guard([&]() -> int {
    const PadGhs g = pad_ghs_setup(in, eff, n);
    std::vector<double> mu;
    if (const int r = pad_ghs_drift(g, &mu); r != 0) return r;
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
    const double sign = in.fixed_call() ? 1 : -1;
    pad_mc_write(met, D * sums.x / N, sign * D * sums.y / N, D * std::sqrt(sums.var_x()) / root,
                 D * std::sqrt(sums.var_y()) / root, z);
    return 0;
  });
}

PricingMethod BS1D_PAD_MC_FixedAsian_Glassermann =
    quorvel_method("MC_FixedAsian_Glassermann", params, CALC_BS1D_PAD_MC_FixedAsian_Glassermann,
                   quorvel_mc_results, quorvel_chk_accepts<bs1d_pad_fixed_asian_option>, CHK_ok,
                   quorvel_method_init_mc<params, GENERATOR>);
