// Down-and-out option, European or American, on a binomial tree with the
// Derman-Kani interpolation between the two levels around the limit.
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim_tree.h"
#include "mod/BS1D/bs1d_barrier_fd.h"

namespace {

enum Param { STEP_NUMBER, NPAR };
// The interpolation at the level above the limit leaves an error of the
// order of the lattice spacing when a rebate is paid there (about +1.4% on
// the default put at 100 steps): 2000 steps keep it within 1% in a few
// milliseconds.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_ATLEASTTWOTYPE, 2000)});
static_assert(kParams.n == NPAR);
constexpr auto kStepNumber = quorvel_param<int>(kParams, STEP_NUMBER, "StepNumber");

}  // namespace

int CALC_BS1D_LIM_TR_DermanKani(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dLimInputs in = bs1d_lim_inputs(Opt, Mod);
  if (const int e = bs1d_barrier_tree_steps_check(
          met->Name, {in.sigma, in.tau, in.r, in.q, 0, false, false}, kStepNumber(met->Par)))
    return e;
  return bs1d_lim_derman_kani(in, kStepNumber(met->Par), &kResPrice(met->Res),
                              &kResDelta(met->Res));
}

int CHK_OPT_BS1D_LIM_TR_DermanKani(Option *opt, Model *) { return bs1d_lim_check_flags(opt, 0, 0); }

PricingMethod BS1D_LIM_TR_DermanKani =
    quorvel_method("TR_DermanKani", kParams, CALC_BS1D_LIM_TR_DermanKani, quorvel_price_delta,
                   CHK_OPT_BS1D_LIM_TR_DermanKani, CHK_tree, quorvel_method_init<kParams>);
