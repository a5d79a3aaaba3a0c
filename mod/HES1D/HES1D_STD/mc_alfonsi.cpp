// European call or put by Monte Carlo with the second- or third-order
// scheme of Alfonsi for the variance composed with an exact asset step.
#include "common/error_msg.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"

namespace {

// Positions in kParams, counted from 0, of the two settings read straight from met->Par: the
// confidence is the fourth entry and the order the fifth. Reordering the list without changing
// these would hand the scheme the wrong values.
enum { ALFONSI_CONFIDENCE = 3, ALFONSI_ORDER = 4 };

constexpr QuorvelVarList kParams =
    quorvel_list({hes1d_mc_iterations(15000), hes1d_mc_steps(100), hes1d_mc_generator(),
                  hes1d_mc_confidence(), quorvel_enum_var("Cir Order", &QuorvelEnumCirOrder, 2)});

int HES1D_STD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_HES1D_STD_MC_Alfonsi_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  Hes1dMcCommon c;
  // A non-zero code from the shared setup ends the run before MCAlfonsi is called; otherwise c
  // supplies its counts and generator, while confidence and order come from the positions above.
  if (int err = hes1d_mc_common(met, in, false, &c)) return err;
  Hes1dMcOut out;
  const int status =
      MCAlfonsi(in.payoff, c.M, c.N, c.generator, met->Par[ALFONSI_ORDER].Vvalue.V_INT,
                hes1d_mc_model(in), met->Par[ALFONSI_CONFIDENCE].Vvalue.V_DOUBLE, &out);
  return hes1d_mc_finish(met, out, status);
}

int CHK_OPT_HES1D_STD_MC_Alfonsi_Heston(Option *opt, Model *) {
  return hes1d_std_european_call_put(opt);
}

PricingMethod HES1D_STD_MC_Alfonsi_Heston =
    quorvel_method("MC_Alfonsi", kParams, CALC_HES1D_STD_MC_Alfonsi_Heston, quorvel_mc_results,
                   CHK_OPT_HES1D_STD_MC_Alfonsi_Heston, CHK_mc, HES1D_STD_Init);
