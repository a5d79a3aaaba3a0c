// The Monte Carlo lookback methods of the jump models, fixed and floating
// strike alike: their parameters and results, the option checks, and the
// computations on a jump-diffusion (jump_lookback_mc) or on a truncated
// Levy law (levy_lookback_mc). A method file names its defaults, reads its
// model and hands the rest over.
#ifndef QUORVEL_MOD_JUMP_PATH_METHODS_JUMP_LOOKBACK_METHOD_H
#define QUORVEL_MOD_JUMP_PATH_METHODS_JUMP_LOOKBACK_METHOD_H

#include <functional>

#include "common/catalogue.h"
#include "common/math/levy/truncated_jump_mc.h"
#include "common/param_binder.h"
#include "common/record_builder.h"

// Parameters of every lookback Monte Carlo method, in this order.
enum LookbackMcParam {
  LOOKBACK_MC_GENERATOR = 0,
  LOOKBACK_MC_STEPS = 1,
  LOOKBACK_MC_PATHS = 2,
  LOOKBACK_MC_NPAR = 3
};
constexpr QuorvelVarList lookback_mc_params(long steps, long paths) {
  return quorvel_list({quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                       quorvel_long_var("Number of discretization steps", QUORVEL_COUNTTYPE, steps),
                       quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, paths)});
}
inline constexpr QuorvelVarList kLookbackMcLabels = lookback_mc_params(1, 1);
inline constexpr auto kLookbackMcGenerator =
    quorvel_param<int>(kLookbackMcLabels, LOOKBACK_MC_GENERATOR, "RandomGenerator");
inline constexpr auto kLookbackMcSteps =
    quorvel_param<long>(kLookbackMcLabels, LOOKBACK_MC_STEPS, "Number of discretization steps");
inline constexpr auto kLookbackMcPaths =
    quorvel_param<long>(kLookbackMcLabels, LOOKBACK_MC_PATHS, "N iterations");

// 0 for the two lookback options of the method's strike (fixed or
// floating), 1 otherwise.
int lookback_mc_accepts(Option *opt, bool fixed);

// Whether the payoff of the PAD option record Opt is a fixed-strike (fixed)
// or floating-strike one; a method of the other strike computes nothing.
bool lookback_mc_payoff_is(const void *Opt, bool fixed);

// A jump-diffusion: its parameters at the current date t0, E[e^Y] of a
// log-jump Y and one draw of Y.
struct JumpDiffusionLookbackModel {
  double S, r, d, sigma, lambda, t0;
  double mean_exp_jump;
  std::function<double(int generator)> draw_jump;
};

// The fixed- or floating-strike lookback of the PAD option record Opt by
// jump_lookback_mc with the method's parameters; writes "Price", "Delta",
// "Price Error", "Delta Error". A payoff of the other strike writes nothing
// and returns 0.
int jump_diffusion_lookback_mc_method(const JumpDiffusionLookbackModel &m, void *Opt,
                                      PricingMethod *met, bool fixed);

// The same on a truncated Levy law by levy_lookback_mc, with the inputs
// in (its paths from the method's parameters), once the payoff is the
// method's and the model's checks are done.
int levy_lookback_mc_method(const TruncatedLevyLaw &law, const LevyPadMcInputs &in, void *Opt,
                            PricingMethod *met, bool fixed);

#endif
