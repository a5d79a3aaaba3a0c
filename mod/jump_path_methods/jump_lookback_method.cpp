/*
 * Prices fixed- and floating-strike lookback options by Monte Carlo, by one route for
 * jump-diffusions and another for truncated Levy laws. Both translate the option's payoff code
 * into the engine's own kind, run the engine and store price, delta and their errors through the
 * same writer. An engine error is returned before anything is written. The jump-diffusion route
 * tests the payoff against the requested strike kind itself, whereas the Levy route uses that flag
 * only to choose the strike.
 */
#include "mod/jump_path_methods/jump_lookback_method.h"

#include "common/math/mc_paths/jump_lookback_mc.h"
#include "mod/jump_path_methods/levy_pad_mc_results.h"
#include "mod/jump_path_methods/pad_option.h"

namespace {

bool is_fixed(int payoff) { return payoff == JUMP_PAD_FIXED_CALL || payoff == JUMP_PAD_FIXED_PUT; }
bool is_floating(int payoff) {
  return payoff == JUMP_PAD_FLOATING_CALL || payoff == JUMP_PAD_FLOATING_PUT;
}

}  // namespace

int lookback_mc_accepts(Option *opt, bool fixed) {
  return fixed ? jump_pad_accepts(opt, {"LookBackCallFixedEuro", "LookBackPutFixedEuro"})
               : jump_pad_accepts(opt, {"LookBackCallFloatingEuro", "LookBackPutFloatingEuro"});
}

bool lookback_mc_payoff_is(const void *Opt, bool fixed) {
  const int payoff = jump_pad_option(Opt).payoff;
  return fixed ? is_fixed(payoff) : is_floating(payoff);
}

int jump_diffusion_lookback_mc_method(const JumpDiffusionLookbackModel &m, void *Opt,
                                      PricingMethod *met, bool fixed) {
  // A payoff of the other strike kind is not an error: the method returns 0 and leaves the results
  // unchanged.
  if (!lookback_mc_payoff_is(Opt, fixed)) return 0;
  const JumpPadOption o = jump_pad_option(Opt);
  JumpLookbackMcInputs in;
  in.S = m.S;
  in.r = m.r;
  in.d = m.d;
  in.sigma = m.sigma;
  in.lambda = m.lambda;
  in.tau = o.maturity - m.t0;
  in.strike = o.strike;
  in.running = o.running;
  switch (o.payoff) {
    case JUMP_PAD_FIXED_CALL:
      in.kind = JUMP_LOOKBACK_FIXED_CALL;
      break;
    case JUMP_PAD_FIXED_PUT:
      in.kind = JUMP_LOOKBACK_FIXED_PUT;
      break;
    case JUMP_PAD_FLOATING_CALL:
      in.kind = JUMP_LOOKBACK_FLOATING_CALL;
      break;
    // Only the floating put can reach the default, since the check at the top has excluded payoffs
    // outside the four lookback codes.
    default:
      in.kind = JUMP_LOOKBACK_FLOATING_PUT;
      break;
  }
  in.generator = kLookbackMcGenerator(met->Par);
  in.steps = kLookbackMcSteps(met->Par);
  in.paths = kLookbackMcPaths(met->Par);
  in.mean_exp_jump = m.mean_exp_jump;
  in.draw_jump = m.draw_jump;
  JumpLookbackMcResult res;
  if (int err = jump_lookback_mc(in, &res)) return err;
  levy_pad_mc_write(LevyPadMcResult{res.price, res.delta, res.price_error, res.delta_error}, met);
  return 0;
}

int levy_lookback_mc_method(const TruncatedLevyLaw &law, const LevyPadMcInputs &in, void *Opt,
                            PricingMethod *met, bool fixed) {
  const JumpPadOption o = jump_pad_option(Opt);
  // No payoff test comes first here, so any code other than the three named runs as a floating
  // put.
  const int kind = o.payoff == JUMP_PAD_FIXED_CALL      ? LEVY_LOOKBACK_FIXED_CALL
                   : o.payoff == JUMP_PAD_FIXED_PUT     ? LEVY_LOOKBACK_FIXED_PUT
                   : o.payoff == JUMP_PAD_FLOATING_CALL ? LEVY_LOOKBACK_FLOATING_CALL
                                                        : LEVY_LOOKBACK_FLOATING_PUT;
  LevyPadMcResult res{};
  if (const int err = levy_lookback_mc(law, in, kind, fixed ? o.strike : 0.0, o.running,
                                       kLookbackMcSteps(met->Par), &res))
    return err;
  levy_pad_mc_write(res, met);
  return 0;
}
