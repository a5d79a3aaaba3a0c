// Single-barrier options, European or American, on Ritchken's trinomial
// tree stretched so that a row of nodes lies on the limit. A knock-in tree
// pays the rebate at maturity on the far side of the limit and the vanilla
// value on it. The down-and-out record also reads "Lambda", the stretch when
// the limit lies beyond the lattice; the others use the tree's own stretch.
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim_tree.h"
#include "mod/BS1D/bs1d_barrier_fd.h"

namespace {

enum Param { STEP_NUMBER, LAMBDA };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_ATLEASTTWOTYPE, 100)});
constexpr QuorvelVarList kParamsWithLambda =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_real_var("Lambda", QUORVEL_ONETOTWOTYPE, BS1D_LIM_RITCHKEN_LAMBDA)});
static_assert(kParams.n == STEP_NUMBER + 1 && kParamsWithLambda.n == LAMBDA + 1);
constexpr auto kStepNumber = quorvel_param<int>(kParams, STEP_NUMBER, "StepNumber");
static_assert(quorvel_slot_fits<int>(kParamsWithLambda.v, kParamsWithLambda.n, STEP_NUMBER,
                                     "StepNumber"));
constexpr auto kLambda = quorvel_param<double>(kParamsWithLambda, LAMBDA, "Lambda");

// Only the down-and-out record takes "Lambda".
constexpr bool reads_lambda(bool up, bool knock_in) { return !up && !knock_in; }

template <bool Up, bool In>
int CALC_BS1D_LIM_TR_Ritchken(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dLimInputs in = bs1d_lim_inputs(Opt, Mod);
  if (const int e = bs1d_barrier_tree_steps_check(
          met->Name, {in.sigma, in.tau, in.r, in.q, 0, false, false}, kStepNumber(met->Par)))
    return e;
  const double lambda = reads_lambda(Up, In) ? kLambda(met->Par) : BS1D_LIM_RITCHKEN_LAMBDA;
  return bs1d_lim_ritchken(in, kStepNumber(met->Par), lambda, Up, In, &kResPrice(met->Res),
                           &kResDelta(met->Res));
}

template <bool Up, bool In>
int CHK_OPT_BS1D_LIM_TR_Ritchken(Option *opt, Model *) {
  return bs1d_lim_check_flags(opt, In, Up);
}

template <bool Up, bool In>
constexpr PricingMethod ritchken_method(const char *name) {
  constexpr const QuorvelVarList &params = reads_lambda(Up, In) ? kParamsWithLambda : kParams;
  return quorvel_method(name, params, CALC_BS1D_LIM_TR_Ritchken<Up, In>, quorvel_price_delta,
                        CHK_OPT_BS1D_LIM_TR_Ritchken<Up, In>, CHK_tree,
                        quorvel_method_init<params>);
}

}  // namespace

PricingMethod BS1D_LIM_TR_Ritchken_UpOut = ritchken_method<true, false>("TR_Ritchken_UpOut");
PricingMethod BS1D_LIM_TR_Ritchken_UpIn = ritchken_method<true, true>("TR_Ritchken_UpIn");
PricingMethod BS1D_LIM_TR_Ritchken_DownOut = ritchken_method<false, false>("TR_Ritchken_DownOut");
PricingMethod BS1D_LIM_TR_Ritchken_DownIn = ritchken_method<false, true>("TR_Ritchken_DownIn");
