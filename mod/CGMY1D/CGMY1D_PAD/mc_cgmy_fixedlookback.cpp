// Fixed-strike lookback calls and puts, continuously monitored, under the
// CGMY model by Monte Carlo on a time grid: the truncated CGMY log-price on
// N equal steps, each path averaged with its time reversal, e^(X_T) as
// control variate. No correction for the discrete grid.
#include <cstring>

#include "common/error_msg.h"
#include "common/record_builder.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy_truncated_measure.h"
#include "mod/lim_checks/levy_pad_mc_results.h"
#include "mod/lim_checks/pad_option.h"

namespace {

enum Param { RANDOM_GENERATOR = 0, STEPS = 1, ITERATIONS = 2, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_long_var("Number of discretization steps", QUORVEL_COUNTTYPE, 100),
                  quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 100000)});
static_assert(kParams.n == NPAR);

int CGMY1D_PAD_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams)) met->HelpDocName = "mc_cgmy_lookbackfixed";
  return 0;
}

}  // namespace

int CALC_CGMY1D_PAD_MC_CGMY_FixedLookback(void *Opt, void *Mod, PricingMethod *met) {
  const JumpPadOption o = jump_pad_option(Opt);
  if (o.payoff != JUMP_PAD_FIXED_CALL && o.payoff != JUMP_PAD_FIXED_PUT) return 0;
  const Cgmy1dModelInputs m = cgmy1d_model_inputs(Mod);
  const double T = o.maturity - m.t0;
  const long N = met->Par[STEPS].Vvalue.V_LONG, n = met->Par[ITERATIONS].Vvalue.V_LONG;
  if (const int err = cgmy_pad_mc_check("MC_CGMY_FixedLookback", m.C, m.G, m.M, m.Y, m.S, T, n, N))
    return err;
  CgmyJumpTables tables;
  TruncatedLevyLaw law{};
  if (const int err = cgmy_truncated_law(m.C, m.M, m.G, m.Y, T, m.r - m.q, {30.0, false, 100000},
                                         &tables, &law))
    return err;
  LevyPadMcResult res{};
  const LevyPadMcInputs in{m.S, T, m.r, m.q, met->Par[RANDOM_GENERATOR].Vvalue.V_INT, n};
  const int kind =
      o.payoff == JUMP_PAD_FIXED_CALL ? LEVY_LOOKBACK_FIXED_CALL : LEVY_LOOKBACK_FIXED_PUT;
  if (const int err = levy_lookback_mc(law, in, kind, o.strike, o.running, N, &res)) return err;
  levy_pad_mc_write(res, met);
  return 0;
}

int CHK_OPT_CGMY1D_PAD_MC_CGMY_FixedLookback(Option *opt, Model *) {
  return jump_pad_accepts(opt, {"LookBackCallFixedEuro", "LookBackPutFixedEuro"});
}

PricingMethod CGMY1D_PAD_MC_CGMY_FixedLookback = quorvel_method(
    "MC_CGMY_FixedLookback", kParams, CALC_CGMY1D_PAD_MC_CGMY_FixedLookback, kLevyPadMcResults,
    CHK_OPT_CGMY1D_PAD_MC_CGMY_FixedLookback, CHK_ok, CGMY1D_PAD_Init);
