// Kamrad-Ritchken trinomial tree with stretch parameter Lambda.
#include <cmath>

#include "common/method_accepts.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_STD/bs1d_tree.h"

namespace {

// Parameter positions.
enum Param { STEP_NUMBER = 0, LAMBDA, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_real_var("Lambda", QUORVEL_ONETOTWOTYPE, 1.22474)});
static_assert(kParams.n == NPAR);

constexpr char kHelp[] = "TR_KamradRitchken_bs";

}  // namespace

int CALC_BS1D_STD_TR_KamradRitchken(void *Opt, void *Mod, PricingMethod *met) {
  static_assert(STEP_NUMBER == BS1D_TREE_STEP_NUMBER);
  if (const int e = bs1d_tree_steps_check(met)) return e;
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const int N = met->Par[STEP_NUMBER].Vvalue.V_INT;
  const double h = in.T / N;
  double *price = &met->Res[RES_PRICE].Vvalue.V_DOUBLE,
         *delta = &met->Res[RES_DELTA].Vvalue.V_DOUBLE;
  const double lambda = met->Par[LAMBDA].Vvalue.V_DOUBLE;
  const double u = std::exp(lambda * in.sigma * std::sqrt(h));
  const double pu = 1.0 / (2.0 * lambda * lambda) + (in.r - in.q - in.sigma * in.sigma / 2.0) *
                                                        std::sqrt(h) / (2.0 * lambda * in.sigma);
  const double pm = 1.0 - 1.0 / (lambda * lambda);
  const double pd = 1.0 - pu - pm;
  return bs1d_trinomial_tree(in, N, 1.0, u, pu, pm, pd, true, price, delta);
}

PricingMethod BS1D_STD_TR_KamradRitchken =
    quorvel_method("TR_KamradRitchken", kParams, CALC_BS1D_STD_TR_KamradRitchken,
                   quorvel_price_delta, quorvel_chk_accepts<quorvel_accepts_family>, CHK_tree,
                   quorvel_method_init_help<kParams, kHelp>);
