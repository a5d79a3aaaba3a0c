// Kamrad-Ritchken trinomial tree with stretch parameter Lambda.
#include <cmath>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_STD/bs1d_tree.h"

namespace {

// Parameter positions.
enum Param { STEP_NUMBER = 0, LAMBDA, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_real_var("Lambda", QUORVEL_ONETOTWOTYPE, 1.22474)});
// Checks the count only: the list entries must also stay in the order of Param, whose values are
// the positions read below.
static_assert(kParams.n == NPAR);
constexpr auto kStepNumber = quorvel_param<int>(kParams, STEP_NUMBER, "StepNumber");
constexpr auto kLambda = quorvel_param<double>(kParams, LAMBDA, "Lambda");

constexpr char kHelp[] = "TR_KamradRitchken_bs";

}  // namespace

int CALC_BS1D_STD_TR_KamradRitchken(void *Opt, void *Mod, PricingMethod *met) {
  // The shared step check receives only met, so StepNumber has to keep the position common to the
  // tree methods.
  static_assert(STEP_NUMBER == BS1D_TREE_STEP_NUMBER);
  if (const int e = bs1d_tree_steps_check(met)) return e;
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const int N = kStepNumber(met->Par);
  const double h = in.T / N;
  double *price = &kResPrice(met->Res), *delta = &kResDelta(met->Res);
  const double lambda = kLambda(met->Par);
  const double u = std::exp(lambda * in.sigma * std::sqrt(h));
  // The drift term is added here and, through the remainder, subtracted in pd, so the mean log
  // move per step is (r - q - sigma^2 / 2) h.
  const double pu = 1.0 / (2.0 * lambda * lambda) + (in.r - in.q - in.sigma * in.sigma / 2.0) *
                                                        std::sqrt(h) / (2.0 * lambda * in.sigma);
  // Lambda = 1 gives pm = 0, a binomial step; the default 1.22474 squares to about 1.5, so pm is
  // about 1/3 and pu and pd share the other 2/3.
  const double pm = 1.0 - 1.0 / (lambda * lambda);
  const double pd = 1.0 - pu - pm;
  return bs1d_trinomial_tree(in, N, {1.0, u, pu, pm, pd}, true, price, delta);
}

PricingMethod BS1D_STD_TR_KamradRitchken =
    quorvel_method("TR_KamradRitchken", kParams, CALC_BS1D_STD_TR_KamradRitchken,
                   quorvel_price_delta, quorvel_chk_accepts<quorvel_accepts_family>, CHK_tree,
                   quorvel_method_init_help<kParams, kHelp>);
