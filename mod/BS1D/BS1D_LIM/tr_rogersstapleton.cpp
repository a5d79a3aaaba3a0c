// European knock-out options with a down or an up limit by the
// Rogers-Stapleton random-time binomial walk: a mean of binomial walks over
// their number of moves by maturity, the weights corrected for the skewness
// of the move durations.
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim_tree.h"

namespace {

enum Param { SPACE_STEP, NPAR };

// The down walk's default space step is twice the up walk's.
template <bool Up>
constexpr QuorvelVarList kParams = quorvel_list({quorvel_real_var("Space Step", QUORVEL_REALTYPE,
                                                                  Up ? 0.01 : 0.02)});
static_assert(kParams<true>.n == NPAR && kParams<false>.n == NPAR);
constexpr auto kSpaceStep = quorvel_param<double>(kParams<true>, SPACE_STEP, "Space Step");
static_assert(quorvel_slot_fits<double>(kParams<false>.v, NPAR, SPACE_STEP, "Space Step"));

template <bool Up>
int CALC_BS1D_LIM_TR_RogersStapleton(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dLimInputs in = bs1d_lim_inputs(Opt, Mod);
  return bs1d_lim_rogers_stapleton(in, kSpaceStep(met->Par), Up, &kResPrice(met->Res),
                                   &kResDelta(met->Res));
}

// European only.
template <bool Up>
int CHK_OPT_BS1D_LIM_TR_RogersStapleton(Option *opt, Model *) {
  if (kLimExercise(opt->OptionParams) != 0) return 1;
  return bs1d_lim_check_flags(opt, 0, Up);
}

template <bool Up>
constexpr PricingMethod rogers_stapleton_method(const char *name) {
  return quorvel_method(name, kParams<Up>, CALC_BS1D_LIM_TR_RogersStapleton<Up>,
                        quorvel_price_delta, CHK_OPT_BS1D_LIM_TR_RogersStapleton<Up>, CHK_tree,
                        quorvel_method_init<kParams<Up>>);
}

}  // namespace

PricingMethod BS1D_LIM_TR_RogersStapleton_DownOut =
    rogers_stapleton_method<false>("TR_RogersStapleton_DownOut");
PricingMethod BS1D_LIM_TR_RogersStapleton_UpOut =
    rogers_stapleton_method<true>("TR_RogersStapleton_UpOut");
