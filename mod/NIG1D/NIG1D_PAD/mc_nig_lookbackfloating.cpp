// Floating-strike lookback calls and puts, continuously monitored, under the
// NIG model by Monte Carlo on a time grid: the truncated NIG log-price on N
// equal steps, each path averaged with its time reversal, e^(X_T) as
// control variate, and the continuity correction e^(+-0.5826 sigma
// sqrt(T/N)) of the grid's extremum (sigma the volatility standing for
// the small jumps).
#include <cstring>

#include "common/error_msg.h"
#include "common/record_builder.h"
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"
#include "mod/NIG1D/NIG1D_PAD/nig_truncated_measure.h"
#include "mod/lim_checks/levy_pad_mc_results.h"
#include "mod/lim_checks/pad_option.h"

namespace {

enum Param { RANDOM_GENERATOR = 0, STEPS = 1, ITERATIONS = 2, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_long_var("Number of discretization steps", QUORVEL_COUNTTYPE, 100),
                  quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 100000)});
static_assert(kParams.n == NPAR);

int NIG1D_PAD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_NIG1D_PAD_MC_Nig_Floating(void *Opt, void *Mod, PricingMethod *met) {
  const JumpPadOption o = jump_pad_option(Opt);
  if (o.payoff != JUMP_PAD_FLOATING_CALL && o.payoff != JUMP_PAD_FLOATING_PUT) return 0;
  const Nig1dModelInputs m = nig1d_model_inputs(Mod);
  const NigShape shape = nig_pad_shape(m);
  nig_pad_mc_warn("NIG_Mc_Floating", shape);
  const double T = o.maturity - m.t0;
  const long N = met->Par[STEPS].Vvalue.V_LONG, n = met->Par[ITERATIONS].Vvalue.V_LONG;
  if (const int err = nig_pad_mc_check("MC_NIG_LookbackFloating", m, T, n, N)) return err;
  NigJumpTables tables;
  TruncatedLevyLaw law{};
  if (const int err = nig_truncated_law(shape, m.r - m.q, 17.0, &tables, &law)) return err;
  LevyPadMcResult res{};
  const LevyPadMcInputs in{m.S, T, m.r, m.q, met->Par[RANDOM_GENERATOR].Vvalue.V_INT, n};
  const int kind =
      o.payoff == JUMP_PAD_FLOATING_CALL ? LEVY_LOOKBACK_FLOATING_CALL : LEVY_LOOKBACK_FLOATING_PUT;
  if (const int err = levy_lookback_mc(law, in, kind, 0.0, o.running, N, &res)) return err;
  levy_pad_mc_write(res, met);
  return 0;
}

int CHK_OPT_NIG1D_PAD_MC_Nig_Floating(Option *opt, Model *) {
  return jump_pad_accepts(opt, {"LookBackCallFloatingEuro", "LookBackPutFloatingEuro"});
}

PricingMethod NIG1D_PAD_MC_Nig_Floating =
    quorvel_method("MC_NIG_LookbackFloating", kParams, CALC_NIG1D_PAD_MC_Nig_Floating,
                   kLevyPadMcResults, CHK_OPT_NIG1D_PAD_MC_Nig_Floating, CHK_ok, NIG1D_PAD_Init);
