// Asian calls and puts with continuous arithmetic averaging from now to
// maturity under the CGMY model by Monte Carlo from jump to jump, the put
// following by parity:
// - fixed strike: the truncated CGMY log-price, the price integrated
//   between jumps to first order in the Brownian part, the put simulated
//   with the average as control variate;
// - floating strike, with the stock as numeraire: (S_T - A_T)^+ = S_T (1 -
//   A_T/S_T)^+, and under the share measure A_T/S_T is the mean over [0, T]
//   of e^(Z) for a CGMY process Z with positive-jump decay G + 1,
//   negative-jump decay M - 1 and E[e^(Z_t)] = e^(-(r - q) t); Z is
//   simulated from jump to jump (the truncated law on a finer table) and the
//   call with the mean as control variate.
#include <cstring>

#include "common/error_msg.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy_truncated_measure.h"
#include "mod/jump_path_methods/asian_mc.h"
#include "mod/jump_path_methods/levy_pad_mc_results.h"
#include "mod/jump_path_methods/pad_option.h"

namespace {

constexpr char kFloatingHelp[] = "mc_cgmy_asianfloating";
constexpr char kFixedHelp[] = "mc_cgmy_asianfixed";

template <bool Floating>
int price_asian(void *Opt, void *Mod, PricingMethod *met) {
  const JumpPadOption o = jump_pad_option(Opt);
  const int call_payoff = Floating ? JUMP_PAD_FLOATING_CALL : JUMP_PAD_FIXED_CALL;
  const int put_payoff = Floating ? JUMP_PAD_FLOATING_PUT : JUMP_PAD_FIXED_PUT;
  if (o.payoff != call_payoff && o.payoff != put_payoff) return 0;
  const Cgmy1dModelInputs m = cgmy1d_model_inputs(Mod);
  const double T = o.maturity - m.t0;
  const long n = kJumpAsianMcIterations(met->Par);
  const char *name = Floating ? "MC_CGMY_FloatingAsian" : "MC_CGMY_FixedAsian";
  if (const int err = cgmy_pad_mc_check(name, m, T, n, 1)) return err;
  CgmyJumpTables tables;
  TruncatedLevyLaw law{};
  // The floating strike simulates Z under the share measure.
  const int law_status = Floating
                             ? cgmy_truncated_law(m.C, m.G + 1.0, m.M - 1.0, m.Y, T, -(m.r - m.q),
                                                  {10.0, false, 1000000}, &tables, &law)
                             : cgmy_truncated_law(m.C, m.M, m.G, m.Y, T, m.r - m.q,
                                                  {10.0, true, 100000}, &tables, &law);
  if (law_status != 0) return law_status;
  LevyPadMcResult res{};
  const LevyPadMcInputs in{m.S, T, m.r, m.q, kJumpAsianMcGenerator(met->Par), n};
  const bool call = o.payoff == call_payoff;
  if (const int err = Floating ? levy_floating_asian_share_mc(law, in, call, &res)
                               : levy_fixed_asian_mc(law, in, call, o.strike, &res))
    return err;
  levy_pad_mc_write(res, met);
  return 0;
}

}  // namespace

PricingMethod CGMY1D_PAD_MC_CGMY_FixedAsian = quorvel_method(
    "MC_CGMY_FixedAsian", kJumpAsianMcParams, price_asian<false>, kLevyPadMcResults,
    jump_asian_accepts<false>, CHK_ok, quorvel_method_init_help<kJumpAsianMcParams, kFixedHelp>);

PricingMethod CGMY1D_PAD_MC_CGMY_FloatingAsian = quorvel_method(
    "MC_CGMY_FloatingAsian", kJumpAsianMcParams, price_asian<true>, kLevyPadMcResults,
    jump_asian_accepts<true>, CHK_ok, quorvel_method_init_help<kJumpAsianMcParams, kFloatingHelp>);
