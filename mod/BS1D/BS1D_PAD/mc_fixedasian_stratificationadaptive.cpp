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

enum Param { STEPS = 0, STRATA = 1, GENERATOR = 2, ITERATIONS = 3, CONFIDENCE = 4 };

constexpr QuorvelVarList params =
    quorvel_list({quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 360),
                  quorvel_int_var("Number of Strata", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                  quorvel_long_var("Total Number of iterations", QUORVEL_COUNTTYPE, 20000),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
constexpr auto kSteps = quorvel_param<int>(params, STEPS, "TimeStepNumber");
constexpr auto kStrata = quorvel_param<int>(params, STRATA, "Number of Strata");
constexpr auto kGenerator = quorvel_param<int>(params, GENERATOR, "RandomGenerator");
constexpr auto kIterations = quorvel_param<long>(params, ITERATIONS, "Total Number of iterations");
constexpr auto kConfidence = quorvel_param<double>(params, CONFIDENCE, "Confidence Value");

}  // namespace

int CALC_BS1D_PAD_MC_FixedAsian_StratificationAdaptive(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  Bs1dPadAsian eff{};
  const int guard = bs1d_pad_fixed_asian_guards(in, BS1D_PAD_MONTE_CARLO, &kResPrice(met->Res),
                                                &kResDelta(met->Res), &eff);
  if (guard != BS1D_PAD_COMPUTE) return guard;
  const int n = kSteps(met->Par), m = kStrata(met->Par);
  const int gen = kGenerator(met->Par);
  const long M = kIterations(met->Par);
  const double c = kConfidence(met->Par);
  if (const int r = pad_mc_refuse(M, 2, c, n); r != 0) return r;
  if (m < 2) {
    Fprintf(0, "At least 2 strata are needed, untreated case\n");
    return COMPUTATION_FAILED;
  }
  // Each stratum draws at least one path.
  if (int err =
          quorvel_count_range_check("MC_FixedAsian_Stratification_Adaptive", "Number of Strata", m,
                                    2, M, "(up to the Total Number of iterations)"))
    return err;
  if (const int r = pad_mc_refuse_quasi(gen); r != 0) return r;
  const double z = pad_mc_z(c);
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
                   quorvel_method_init_mc<params, GENERATOR>);
