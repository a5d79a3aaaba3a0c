// European call or put by Monte Carlo with the implicit Milstein variance
// step and the log-price step of Kahl and Jackel. "THRESHOLD" is shown and
// not read.
#include "common/error_msg.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"

namespace {

enum { KAHLJACKEL_THRESHOLD = 3, KAHLJACKEL_CONFIDENCE = 4 };

constexpr QuorvelVarList kParams =
    quorvel_list({hes1d_mc_iterations(15000), hes1d_mc_steps(100), hes1d_mc_generator(),
                  quorvel_real_var("THRESHOLD", QUORVEL_REALTYPE, 1.5), hes1d_mc_confidence()});

int HES1D_STD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_HES1D_STD_MC_KahlJackel_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  Hes1dMcCommon c;
  if (int err = hes1d_mc_common(met, in, false, &c)) return err;
  Hes1dMcOut out;
  const int status = MCKahlJackel(in.payoff, c.M, c.N, c.generator, hes1d_mc_model(in),
                                  met->Par[KAHLJACKEL_CONFIDENCE].Vvalue.V_DOUBLE, &out);
  return hes1d_mc_finish(met, out, status);
}

int CHK_OPT_HES1D_STD_MC_KahlJackel_Heston(Option *opt, Model *) {
  return hes1d_std_european_call_put(opt);
}

PricingMethod HES1D_STD_MC_KahlJackel_Heston = quorvel_method(
    "MC_KahlJackel", kParams, CALC_HES1D_STD_MC_KahlJackel_Heston, quorvel_mc_results,
    CHK_OPT_HES1D_STD_MC_KahlJackel_Heston, CHK_mc, HES1D_STD_Init);
