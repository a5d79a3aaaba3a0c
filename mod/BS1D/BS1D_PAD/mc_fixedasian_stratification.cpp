// Fixed-strike Asian option, discrete average: the optimal-path importance
// sampling with the Gaussians stratified along the drift direction, the
// same number of paths in every stratum.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/BS1D/BS1D_PAD/pad_ghs.h"

namespace {

// Prices with m equally likely strata of p paths each, so the iteration parameter counts paths per
// stratum and not in total. The drift found for the importance sampling also gives, scaled to unit
// length, the direction of stratification. Each stratum keeps its own sums, and its means and
// variances are then combined with equal weights into the price, the delta and their errors.
constexpr QuorvelVarList params = pad_ghs_strata_params("N iterations", 200);
static_assert(quorvel_slot_fits<long>(params.v, params.n, PAD_GHS_ITERATIONS, "N iterations"));

}  // namespace

int CALC_BS1D_PAD_MC_FixedAsian_Stratification(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  Bs1dPadAsian eff{};
  const int guard = bs1d_pad_fixed_asian_guards(in, BS1D_PAD_MONTE_CARLO, &kResPrice(met->Res),
                                                &kResDelta(met->Res), &eff);
  if (guard != BS1D_PAD_COMPUTE) return guard;
  PadGhsStrataRun run{};
  if (const int r = pad_ghs_strata_run(met, &run); r != 0) return r;
  const int n = run.n, m = run.m, gen = run.gen;
  const long p = run.paths;
  // Quasi-random generators are turned away before the generator is initialised for its p * m
  // paths.
  if (const int r = pad_mc_refuse_quasi(gen); r != 0) return r;
  const double z = pad_mc_z(run.confidence);
  if (const int r = pad_mc_rand_init(gen, n, p * m); r != 0) return r;
  return quorvel_guard([&]() -> int {
    const PadGhs g = pad_ghs_setup(in, eff, n);
    std::vector<double> mu;
    if (const int r = pad_ghs_drift(g, &mu); r != 0) return r;
    double mu2 = 0;
    for (double v : mu) mu2 += v * v;
    std::vector<double> u(mu), draw(n);
    // The division makes u a unit vector, while mu keeps its length for the sampling and mu2 stays
    // its squared norm.
    for (double &v : u) v /= std::sqrt(mu2);
    double mean_x = 0, mean_y = 0, var_x = 0, var_y = 0;
    for (int i = 0; i < m; i++) {
      PadMcSums st;
      for (long k = 0; k < p; k++) {
        pad_mc_draw_gauss(gen, n, draw.data());
        // The whole Gaussian vector is drawn first, then one uniform places its component along u
        // inside stratum i; draw is changed in place before it is sampled.
        pad_ghs_stratify(u, kova_rand_uni(gen), i, m, draw.data());
        const PadGhsSample smp = pad_ghs_sample(g, mu.data(), mu2, draw.data(), 1 - eff.g);
        st.add(smp.X, smp.Y);
      }
      mean_x += st.x / p;
      mean_y += st.y / p;
      var_x += st.var_x();
      var_y += st.var_y();
    }
    const double D = std::exp(-in.r * in.tau), sign = in.fixed_call() ? 1 : -1;
    // The estimator's variance is the sum of var_i / p over m squared. With p = 200, m = 10 and a
    // variance of 4 in each stratum, 40 / 20000 = 0.002, as for 2000 plain paths.
    const double scale = static_cast<double>(p) * m * m;
    pad_mc_write(met, D * mean_x / m, sign * D * mean_y / m, D * std::sqrt(var_x / scale),
                 D * std::sqrt(var_y / scale), z);
    return 0;
  });
}

PricingMethod BS1D_PAD_MC_FixedAsian_Stratification = quorvel_method(
    "MC_FixedAsian_Stratification_GHS", params, CALC_BS1D_PAD_MC_FixedAsian_Stratification,
    quorvel_mc_results, quorvel_chk_accepts<bs1d_pad_fixed_asian_option>, CHK_ok,
    quorvel_method_init_mc<params, PAD_GHS_GENERATOR>);
