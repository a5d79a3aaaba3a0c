// European fixed-strike lookback call (on the maximum) and put (on the minimum) under the Merton
// model, continuously monitored, by Monte Carlo with normal log-jumps of mean m and variance v
// placed at their exact times and two control variates.
#include <cmath>

#include "common/math/jump_lookback_mc.h"
#include "kova/kova_rand.h"
#include "mod/MER1D/MER1D_PAD/mer1d_pad.h"

namespace {

enum LookbackMcParam { LB_GENERATOR = 0, LB_STEPS = 1, LB_PATHS = 2 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_long_var("Number of discretization steps", QUORVEL_COUNTTYPE, 100),
                  quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 10000)});
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Delta"), quorvel_result("Price Error"),
                  quorvel_result("Delta Error")});
enum LookbackMcResult { LB_PRICE = 0, LB_DELTA = 1, LB_PRICE_ERROR = 2, LB_DELTA_ERROR = 3 };

int MER1D_PAD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

int CALC_MER1D_PAD_MC_Merton_FixedLookback(void *Opt, void *Mod, PricingMethod *met) {
  const Mer1dModelInputs m = mer1d_model_inputs(Mod);
  const JumpPadOption o = jump_pad_option(Opt);
  if (o.payoff != JUMP_PAD_FIXED_CALL && o.payoff != JUMP_PAD_FIXED_PUT) return 0;
  JumpLookbackMcInputs in;
  in.S = m.S;
  in.r = m.r;
  in.d = m.d;
  in.sigma = m.sigma;
  in.lambda = m.lambda;
  in.tau = o.maturity - m.t0;
  in.strike = o.strike;
  in.running = o.running;
  in.kind = o.payoff == JUMP_PAD_FIXED_CALL ? JUMP_LOOKBACK_FIXED_CALL : JUMP_LOOKBACK_FIXED_PUT;
  in.generator = met->Par[LB_GENERATOR].Vvalue.V_INT;
  in.steps = met->Par[LB_STEPS].Vvalue.V_LONG;
  in.paths = met->Par[LB_PATHS].Vvalue.V_LONG;
  in.mean_exp_jump = std::exp(m.m + m.v / 2);
  const double mean = m.m, sd = std::sqrt(m.v);
  in.draw_jump = [mean, sd](int gen) { return mean + sd * kova_rand_normal(gen); };
  JumpLookbackMcResult res;
  if (int err = jump_lookback_mc(in, &res)) return err;
  met->Res[LB_PRICE].Vvalue.V_DOUBLE = res.price;
  met->Res[LB_DELTA].Vvalue.V_DOUBLE = res.delta;
  met->Res[LB_PRICE_ERROR].Vvalue.V_DOUBLE = res.price_error;
  met->Res[LB_DELTA_ERROR].Vvalue.V_DOUBLE = res.delta_error;
  return 0;
}

int CHK_OPT_MER1D_PAD_MC_Merton_FixedLookback(Option *opt, Model *) {
  return jump_pad_accepts(opt, {"LookBackCallFixedEuro", "LookBackPutFixedEuro"});
}

}  // namespace

PricingMethod MER1D_PAD_MC_Merton_FixedLookback =
    quorvel_method("MC_Merton_FixedLookback", kParams, CALC_MER1D_PAD_MC_Merton_FixedLookback,
                   kResults, CHK_OPT_MER1D_PAD_MC_Merton_FixedLookback, CHK_ok, MER1D_PAD_Init);
