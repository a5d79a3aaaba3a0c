// What the two European Monte Carlo methods of MER1D_STD share: their
// parameters, the exact draw of the terminal price and the forming of the
// eight results.
#ifndef QUORVEL_MOD_MER1D_MER1D_STD_MER1D_MC_H
#define QUORVEL_MOD_MER1D_MER1D_STD_MER1D_MC_H

#include "mod/MER1D/MER1D_STD/mer1d_std.h"

// Method parameters, by position.
enum Mer1dMcParam {
  MER1D_MC_ITERATIONS = 0,
  MER1D_MC_GENERATOR = 1,
  MER1D_MC_INCREMENT = 2,
  MER1D_MC_CONFIDENCE = 3,
  MER1D_MC_NPAR = 4
};

inline constexpr QuorvelVarList mer1d_mc_params =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 50000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Delta Increment  Rel (Digit)", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
inline constexpr auto kMer1dMcIterations =
    quorvel_param<long>(mer1d_mc_params, MER1D_MC_ITERATIONS, "N iterations");
inline constexpr auto kMer1dMcGenerator =
    quorvel_param<int>(mer1d_mc_params, MER1D_MC_GENERATOR, "RandomGenerator");
inline constexpr auto kMer1dMcIncrement =
    quorvel_param<double>(mer1d_mc_params, MER1D_MC_INCREMENT, "Delta Increment  Rel (Digit)");
inline constexpr auto kMer1dMcConfidence =
    quorvel_param<double>(mer1d_mc_params, MER1D_MC_CONFIDENCE, "Confidence Value");

// The option's payoff at the price s.
inline double mer1d_payoff(const Mer1dInputs &in, double s) {
  return in.payoff->Compute(in.payoff->Par, s);
}

// One simulated path: the terminal price and the path's Brownian draw.
struct Mer1dMcPath {
  double S_T, Z;
};

// The per-path delta sample: from the inputs, the relative increment and
// the path (its payoff value f already computed).
using Mer1dMcDelta = double (*)(const Mer1dInputs &in, double eps, const Mer1dMcPath &p, double f);

// Draws N terminal prices exactly (one normal for the Brownian part, the
// Poisson number of jumps, one normal per jump, in that order, from the
// chosen generator), accumulates the payoff and the delta sample and writes
// the eight results. Returns 0, the generator's initialisation status,
// UNTREATED_CASE with a message on inputs the draw cannot serve (no paths,
// a confidence outside (0, 1), a negative jump variance), or
// COMPUTATION_FAILED on a non-finite result.
int mer1d_mc_run(void *Opt, void *Mod, PricingMethod *met, Mer1dMcDelta delta_sample);

#endif
