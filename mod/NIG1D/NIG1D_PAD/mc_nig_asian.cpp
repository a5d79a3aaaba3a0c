// Asian calls and puts with continuous arithmetic averaging from now to
// maturity under the NIG model by Monte Carlo from jump to jump under the
// pricing measure: the truncated NIG log-price, the price integrated between
// jumps to first order in the Brownian part, the average as control
// variate. Fixed strike: the put is simulated and the call follows by
// parity; floating strike: the call payoff (S_T - A)^+ is simulated and the
// put follows by parity.
#include <cstring>

#include "common/error_msg.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"
#include "mod/NIG1D/NIG1D_PAD/nig_truncated_measure.h"
#include "mod/jump_path_methods/asian_mc.h"
#include "mod/jump_path_methods/levy_pad_mc_results.h"
#include "mod/jump_path_methods/pad_option.h"

namespace {

template <bool floating>
int price_asian(void *Opt, void *Mod, PricingMethod *met) {
  const JumpPadOption o = jump_pad_option(Opt);
  const int call_payoff = floating ? JUMP_PAD_FLOATING_CALL : JUMP_PAD_FIXED_CALL;
  const int put_payoff = floating ? JUMP_PAD_FLOATING_PUT : JUMP_PAD_FIXED_PUT;
  if (o.payoff != call_payoff && o.payoff != put_payoff) return 0;
  const Nig1dModelInputs m = nig1d_model_inputs(Mod);
  const NigShape shape = nig_pad_shape(m);
  nig_pad_mc_warn(floating ? "NIG_Mc_FloatingAsian" : "NIG_Mc_FixedAsian", shape);
  const double T = o.maturity - m.t0;
  const long n = kJumpAsianMcIterations(met->Par);
  const char *name = floating ? "MC_NIG_AsianFloating" : "MC_NIG_AsianFixed";
  if (const int err = nig_pad_mc_check(name, m, T, n, 1)) return err;
  NigJumpTables tables;
  TruncatedLevyLaw law{};
  if (const int err = nig_truncated_law(shape, m.r - m.q, 10.0, &tables, &law)) return err;
  LevyPadMcResult res{};
  const LevyPadMcInputs in{m.S, T, m.r, m.q, kJumpAsianMcGenerator(met->Par), n};
  const bool call = o.payoff == call_payoff;
  if (const int err = floating ? levy_floating_asian_direct_mc(law, in, call, &res)
                               : levy_fixed_asian_mc(law, in, call, o.strike, &res))
    return err;
  levy_pad_mc_write(res, met);
  return 0;
}

}  // namespace

PricingMethod NIG1D_PAD_MC_NIG_FixedAsian =
    quorvel_method("MC_NIG_AsianFixed", kJumpAsianMcParams, price_asian<false>, kLevyPadMcResults,
                   jump_asian_accepts<false>, CHK_ok, quorvel_method_init<kJumpAsianMcParams>);

PricingMethod NIG1D_PAD_MC_NIG_FloatingAsian =
    quorvel_method("MC_NIG_AsianFloating", kJumpAsianMcParams, price_asian<true>, kLevyPadMcResults,
                   jump_asian_accepts<true>, CHK_ok, quorvel_method_init<kJumpAsianMcParams>);
