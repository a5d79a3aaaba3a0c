// European call or put by the gamma expansion with X2 and the copies in X3
// drawn from distribution functions tabulated from their Laplace
// transforms, and the asset drawn given the variance integral.
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"

namespace {

enum { GE_ITERATIONS = 0, GE_GENERATOR = 1 };

constexpr QuorvelVarList kParams =
    quorvel_list({hes1d_mc_iterations(100000), hes1d_mc_generator()});
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Delta"), quorvel_result("Error Price")});

int HES1D_STD_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams)) met->HelpDocName = "mc_glassermankim_mod";
  return 0;
}

}  // namespace

int CALC_HES1D_STD_MC_GlassermanKimMod_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  const long M = met->Par[GE_ITERATIONS].Vvalue.V_LONG;
  const int generator = met->Par[GE_GENERATOR].Vvalue.V_INT;
  if (int err = hes1d_mc_guard(in, M, generator, true)) return err;
  Hes1dMcOut out;
  const int status = quorvel_guard(
      [&]() { return MCGlassermanKimMod(in.payoff, M, generator, hes1d_mc_model(in), &out); });
  return hes1d_mc_finish_three(met, out, status);
}

int CHK_OPT_HES1D_STD_MC_GlassermanKimMod_Heston(Option *opt, Model *) {
  return hes1d_std_european_call_put(opt);
}

PricingMethod HES1D_STD_MC_GlassermanKimMod_Heston =
    quorvel_method("MC_GlassermanKimMod", kParams, CALC_HES1D_STD_MC_GlassermanKimMod_Heston,
                   kResults, CHK_OPT_HES1D_STD_MC_GlassermanKimMod_Heston, CHK_mc, HES1D_STD_Init);
