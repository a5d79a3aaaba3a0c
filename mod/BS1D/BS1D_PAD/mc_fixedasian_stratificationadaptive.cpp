// Fixed-strike Asian option, discrete average: the optimal-path importance
// sampling stratified along the drift direction, with the paths allocated to
// the strata in proportion to their estimated spreads.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/BS1D/BS1D_PAD/pad_ghs.h"

namespace {

constexpr QuorvelVarList params = pad_ghs_strata_params("Total Number of iterations", 20000);
static_assert(quorvel_slot_fits<long>(params.v, params.n, PAD_GHS_ITERATIONS,
                                      "Total Number of iterations"));

}  // namespace

int CALC_BS1D_PAD_MC_FixedAsian_StratificationAdaptive(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  Bs1dPadAsian eff{};
  const int guard = bs1d_pad_fixed_asian_guards(in, BS1D_PAD_MONTE_CARLO, &kResPrice(met->Res),
                                                &kResDelta(met->Res), &eff);
  if (guard != BS1D_PAD_COMPUTE) return guard;
  PadGhsStrataRun run{};
  if (const int r = pad_ghs_strata_run(met, &run); r != 0) return r;
  const int n = run.n, m = run.m, gen = run.gen;
  const long M = run.paths;
  // Each stratum draws at least one path.
  if (int err =
          quorvel_count_range_check("MC_FixedAsian_Stratification_Adaptive", "Number of Strata", m,
                                    2, M, "(up to the Total Number of iterations)"))
    return err;
  if (const int r = pad_mc_refuse_quasi(gen); r != 0) return r;
  const double z = pad_mc_z(run.confidence);
  if (const int r = pad_mc_rand_init(gen, n, M); r != 0) return r;
  return quorvel_guard([&]() -> int {
    const PadGhs g = pad_ghs_setup(in, eff, n);
    std::vector<double> mu;
    if (const int r = pad_ghs_drift(g, &mu); r != 0) return r;
    const PadGhsAdaptive a = pad_ghs_adaptive(g, mu, 1 - eff.g, gen, m, M);
    // The estimator's variance is the sum over the strata of their variance
    // over their own path count, whatever the allocation.
    double mean_x = 0, mean_y = 0, var_x = 0, var_y = 0;
    for (const PadMcSums &st : a.strata) {
      mean_x += st.x / st.n;
      mean_y += st.y / st.n;
      var_x += st.var_x() / st.n;
      var_y += st.var_y() / st.n;
    }
    const double D = std::exp(-in.r * in.tau), sign = in.fixed_call() ? 1 : -1;
    pad_mc_write(met, D * mean_x / m, sign * D * mean_y / m, D * std::sqrt(var_x) / m,
                 D * std::sqrt(var_y) / m, z);
    return 0;
  });
}

PricingMethod BS1D_PAD_MC_FixedAsian_StratificationAdaptive =
    quorvel_method("MC_FixedAsian_Stratification_Adaptive", params,
                   CALC_BS1D_PAD_MC_FixedAsian_StratificationAdaptive, quorvel_mc_results,
                   quorvel_chk_accepts<bs1d_pad_fixed_asian_option>, CHK_ok,
                   quorvel_method_init_mc<params, PAD_GHS_GENERATOR>);
