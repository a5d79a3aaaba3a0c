// The path loop of the hybrid-tree Monte Carlo methods.
#include "common/math/lattice/hybrid_tree_mc.h"

#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"

// The braced values fill the struct by position, so their order must match its fields.
HybridTreeMcRun hybrid_tree_mc_run(const PricingMethod *met) {
  const VAR *par = met->Par;
  return {par[HYBRID_MC_TIME_STEPS].Vvalue.V_INT, par[HYBRID_MC_ITERATIONS].Vvalue.V_INT,
          par[HYBRID_MC_GENERATOR].Vvalue.V_INT, par[HYBRID_MC_CONFIDENCE].Vvalue.V_DOUBLE};
}

int hybrid_tree_mc_check(const char *method, long paths, double confidence) {
  // The half-width divides by sqrt(n - 1), which is zero for a single path.
  if (paths < 2) {
    Fprintf(2, "%s: \"N Iterations\" must be at least 2\n", method);
    return STEP_NUMBER_TOO_SMALL;
  }
  return quorvel_confidence_level_check(method, confidence);
}

int hybrid_tree_mc(const char *method, const HybridTreeMcRun &run,
                   const std::function<double()> &path, double *price, double *price_inf,
                   double *price_sup) {
  // Two-sided quantile: confidence 0.95 leaves 0.025 in each tail, so the normal law is inverted
  // at 0.975, giving about 1.96.
  const double z = kova_inv_cdfnor(1.0 - (1.0 - run.confidence) * 0.5);
  if (kova_rand_init(run.generator, run.steps, run.paths) != 0) {
    Fprintf(2, "%s: the generator cannot be initialised\n", method);
    return COMPUTATION_FAILED;
  }
  double sum = 0.0, sum2 = 0.0;
  for (long p = 0; p < run.paths; p++) {
    const double v = path();
    sum += v;
    sum2 += v * v;
  }
  const double n = static_cast<double>(run.paths);
  const double mean = sum / n;
  // Rounding can leave a tiny negative variance when every path pays alike.
  const double var = std::fmax(sum2 / n - mean * mean, 0.0);
  // var divides by n, so sqrt(n - 1) here yields the standard error of the unbiased sample
  // variance. Payoffs 1 and 3 give mean 2, var 1 and h = z.
  const double h = z * std::sqrt(var) / std::sqrt(n - 1.0);
  // Tested before the outputs are assigned, so a failed run leaves the caller's values untouched.
  if (quorvel_finite({mean, h}) != QUORVEL_OK) {
    Fprintf(2, "%s: the estimate is not finite\n", method);
    return COMPUTATION_FAILED;
  }
  *price = mean;
  *price_inf = mean - h;
  *price_sup = mean + h;
  return QUORVEL_OK;
}
