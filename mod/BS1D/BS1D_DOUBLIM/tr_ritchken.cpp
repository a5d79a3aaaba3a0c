// Double-barrier options, European or American, on Ritchken's trinomial
// tree. Knock-out: the rebate is paid at either limit when it is reached;
// an American option is exercised just before instead when that is worth
// more. Knock-in: the rebate at maturity between the limits, the vanilla
// value on them.
#include <cmath>

#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim_fd.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim_tree.h"
#include "mod/BS1D/bs1d_barrier_fd.h"

namespace {

template <bool In>
int CALC_BS1D_DOUBLIM_TR_Ritchken(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dDoublimInputs in = bs1d_doublim_inputs(Opt, Mod);
  const double lo = in.lower->Compute(in.lower->Par, 0), up = in.upper->Compute(in.upper->Par, 0);
  if (in.S > lo && in.S < up && lo > 0) {
    const Bs1dBarrierGridLaw law{
        in.sigma, in.T, in.r, in.q, std::log(up / lo), true, !In && in.american == 0};
    if (const int e = bs1d_barrier_tree_steps_check(met->Name, law, kDoublimTrStepNumber(met->Par)))
      return e;
  }
  return bs1d_doublim_ritchken(in, kDoublimTrStepNumber(met->Par), kDoublimTrLambda(met->Par), In,
                               &kResPrice(met->Res), &kResDelta(met->Res));
}

template <bool In>
int CHK_OPT_BS1D_DOUBLIM_TR_Ritchken(Option *opt, Model *) {
  return bs1d_doublim_fd_check_in_flag(opt, In ? 1 : 0);
}

template <bool In>
constexpr PricingMethod ritchken_method(const char *name) {
  return quorvel_method(name, bs1d_doublim_ritchken_params, CALC_BS1D_DOUBLIM_TR_Ritchken<In>,
                        quorvel_price_delta, CHK_OPT_BS1D_DOUBLIM_TR_Ritchken<In>, CHK_tree,
                        quorvel_method_init<bs1d_doublim_ritchken_params>);
}

}  // namespace

PricingMethod BS1D_DOUBLIM_TR_Ritchken_Out = ritchken_method<false>("TR_Ritchken_Out");
PricingMethod BS1D_DOUBLIM_TR_Ritchken_In = ritchken_method<true>("TR_Ritchken_In");
