// Floating-strike Asian calls and puts with continuous arithmetic averaging
// from now to maturity under the NIG model by Monte Carlo from jump to jump
// under the pricing measure: the truncated NIG log-price, the price
// integrated between jumps to first order in the Brownian part, the call
// payoff (S_T - A)^+ simulated with the average as control variate. The
// put follows by parity.
#include <cstring>

#include "common/error_msg.h"
#include "common/record_builder.h"
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"
#include "mod/NIG1D/NIG1D_PAD/nig_truncated_measure.h"
#include "mod/lim_checks/levy_pad_mc_results.h"
#include "mod/lim_checks/pad_option.h"

namespace {

enum Param { RANDOM_GENERATOR = 0, ITERATIONS = 1, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 100000)});
static_assert(kParams.n == NPAR);

int NIG1D_PAD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_NIG1D_PAD_MC_NIG_FloatingAsian(void *Opt, void *Mod, PricingMethod *met) {
  const JumpPadOption o = jump_pad_option(Opt);
  if (o.payoff != JUMP_PAD_FLOATING_CALL && o.payoff != JUMP_PAD_FLOATING_PUT) return 0;
  const Nig1dModelInputs m = nig1d_model_inputs(Mod);
  const NigShape shape = nig_pad_shape(m);
  nig_pad_mc_warn("NIG_Mc_FloatingAsian", shape);
  const double T = o.maturity - m.t0;
  const long n = met->Par[ITERATIONS].Vvalue.V_LONG;
  if (const int err = nig_pad_mc_check("MC_NIG_AsianFloating", m, T, n, 1)) return err;
  NigJumpTables tables;
  TruncatedLevyLaw law{};
  if (const int err = nig_truncated_law(shape, m.r - m.q, 10.0, &tables, &law)) return err;
  LevyPadMcResult res{};
  const LevyPadMcInputs in{m.S, T, m.r, m.q, met->Par[RANDOM_GENERATOR].Vvalue.V_INT, n};
  if (const int err =
          levy_floating_asian_direct_mc(law, in, o.payoff == JUMP_PAD_FLOATING_CALL, &res))
    return err;
  levy_pad_mc_write(res, met);
  return 0;
}

int CHK_OPT_NIG1D_PAD_MC_NIG_FloatingAsian(Option *opt, Model *) {
  return jump_pad_accepts(opt, {"AsianCallFloatingEuro", "AsianPutFloatingEuro"});
}

PricingMethod NIG1D_PAD_MC_NIG_FloatingAsian = quorvel_method(
    "MC_NIG_AsianFloating", kParams, CALC_NIG1D_PAD_MC_NIG_FloatingAsian, kLevyPadMcResults,
    CHK_OPT_NIG1D_PAD_MC_NIG_FloatingAsian, CHK_ok, NIG1D_PAD_Init);
