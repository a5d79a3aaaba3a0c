// Monte Carlo along hybrid trees: the factors of a model (a Heston variance,
// Gaussian short-rate factors) walk on their fitted binomial trees, one
// uniform draw per tree and step choosing the branch, and the log-spot takes
// a step driven by those moves and by an independent normal draw; each path
// is discounted with the short rates it visits. The path itself belongs to
// the model; this kit holds what the methods share: their parameters and
// results, the checks, and the loop that averages the paths' discounted
// payoffs into a price and its confidence interval.
#ifndef QUORVEL_COMMON_MATH_LATTICE_HYBRID_TREE_MC_H
#define QUORVEL_COMMON_MATH_LATTICE_HYBRID_TREE_MC_H

#include <functional>

#include "common/record_builder.h"

// Positions of the methods' parameters and results.
enum HybridTreeMcParam {
  HYBRID_MC_TIME_STEPS = 0,
  HYBRID_MC_ITERATIONS = 1,
  HYBRID_MC_GENERATOR = 2,
  HYBRID_MC_CONFIDENCE = 3,
  HYBRID_MC_NPAR = 4
};
enum HybridTreeMcResult { HYBRID_MC_PRICE = 0, HYBRID_MC_INF_PRICE = 1, HYBRID_MC_SUP_PRICE = 2 };

inline constexpr QuorvelVarList kHybridTreeMcParams =
    quorvel_list({quorvel_int_var("N steps time", QUORVEL_INTEGERTYPE, 300),
                  quorvel_int_var("N Iterations", QUORVEL_INTEGERTYPE, 100000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
static_assert(kHybridTreeMcParams.n == HYBRID_MC_NPAR);

inline constexpr QuorvelVarList kHybridTreeMcResults = quorvel_list(
    {quorvel_result("Price"), quorvel_result("Inf Price"), quorvel_result("Sup Price")});

// The method's parameters as read from its record.
struct HybridTreeMcRun {
  int steps;
  long paths;
  int generator;
  double confidence;
};
HybridTreeMcRun hybrid_tree_mc_run(const PricingMethod *met);

// 0 when the path count (at least 2) and the confidence level (strictly
// between 0 and 1) can be used; otherwise STEP_NUMBER_TOO_SMALL or
// COMPUTATION_FAILED with a message naming the method.
int hybrid_tree_mc_check(const char *method, long paths, double confidence);

// Initialises the generator (dimension steps, paths samples), averages
// path() over the paths and writes the mean and the two ends of its
// interval at the confidence level. path() draws its own numbers and returns
// the path's discounted payoff. Returns 0, or COMPUTATION_FAILED with a
// message when the generator cannot be initialised or the estimate is not
// finite (nothing written then).
int hybrid_tree_mc(const char *method, const HybridTreeMcRun &run,
                   const std::function<double()> &path, double *price, double *price_inf,
                   double *price_sup);

#endif
