// European fixed-strike lookback call (on the maximum) and put (on the minimum) under the Kou
// model, continuously monitored, by Monte Carlo with double-exponential log-jumps placed at their
// exact times and two control variates.
#include <cmath>

#include "common/math/jump_lookback_mc.h"
#include "kova/kova_rand.h"
#include "mod/KOU1D/KOU1D_PAD/kou1d_pad.h"

namespace {

enum LookbackMcParam { LB_GENERATOR = 0, LB_STEPS = 1, LB_PATHS = 2 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_long_var("Number of discretization steps", QUORVEL_COUNTTYPE, 25),
                  quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 100000)});
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Delta"), quorvel_result("Price Error"),
                  quorvel_result("Delta Error")});
enum LookbackMcResult { LB_PRICE = 0, LB_DELTA = 1, LB_PRICE_ERROR = 2, LB_DELTA_ERROR = 3 };

int KOU1D_PAD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

int CALC_KOU1D_PAD_MC_Kou_Fixed(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dModelInputs m = kou1d_model_inputs(Mod);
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
  in.mean_exp_jump = kou1d_pad_zeta(m) + 1;
  const double p = m.p, q = 1 - m.p, eta1 = m.eta1, eta2 = m.eta2;
  // One uniform: above q an upward jump of rate eta1, below it a downward
  // one of rate eta2, each by inversion of its distribution function.
  in.draw_jump = [p, q, eta1, eta2](int gen) {
    const double u = kova_rand_uni(gen);
    return u >= q ? -std::log(1 - (u - q) / p) / eta1 : std::log(u / q) / eta2;
  };
  JumpLookbackMcResult res;
  if (int err = jump_lookback_mc(in, &res)) return err;
  met->Res[LB_PRICE].Vvalue.V_DOUBLE = res.price;
  met->Res[LB_DELTA].Vvalue.V_DOUBLE = res.delta;
  met->Res[LB_PRICE_ERROR].Vvalue.V_DOUBLE = res.price_error;
  met->Res[LB_DELTA_ERROR].Vvalue.V_DOUBLE = res.delta_error;
  return 0;
}

int CHK_OPT_KOU1D_PAD_MC_Kou_Fixed(Option *opt, Model *) {
  return jump_pad_accepts(opt, {"LookBackCallFixedEuro", "LookBackPutFixedEuro"});
}

}  // namespace

PricingMethod KOU1D_PAD_MC_Kou_Fixed =
    quorvel_method("MC_Kou_LookbackFixed", kParams, CALC_KOU1D_PAD_MC_Kou_Fixed, kResults,
                   CHK_OPT_KOU1D_PAD_MC_Kou_Fixed, CHK_ok, KOU1D_PAD_Init);
