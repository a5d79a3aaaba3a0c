// European payer (receiver) swaption on the generalized tree: a put (call) at
// par on the coupon bond of the swap at the option maturity, rolled back to
// the root. The payoff is evaluated on a copy with "Strike" 1.
#include <cmath>
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/HULLWHITE1DGENERALIZED/HULLWHITE1DGENERALIZED_STDi/hw1dg_stdi.h"
#include "mod/rate_checks/rate_chkmix.h"

namespace {

// Registers and prices the swaption: the record at the end ties the step-count parameter, the name
// check and the pricing function together. The pricing function turns dates into times, sets up
// the model, builds the tree on it and hands both to tr_hw1dg_swaption. Each stage needs the one
// before, so an error code ends the run at once.
enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("TimeStepNumber", QUORVEL_INTEGERTYPE, 200)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams))
    met->HelpDocName = "tr_hullwhite1dgeneralized_swaption";
  return 0;
}

}  // namespace

int CALC_HullWhite1DGeneralized_STDi_TR_SwaptionHW1dG(void *Opt, void *Mod, PricingMethod *met) {
  const double t0 = hw1dg_current_date(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    // Times are counted from the current date: with t0 = 1, dates 3 and 8 become Tm = 2 and T = 7.
    const double Tm = in.T - t0, T = in.S - t0;
    int steps = 0;
    if (int err = rate_tree_steps(met->Par[STEPS].Vvalue.V_INT, &steps)) return err;
    Hw1dgSetup s;
    if (int err = hw1dg_setup(Mod, T, false, &s)) return err;
    // The tree is built on the address of s.model, so s must be filled first and must outlive t.
    Hw1dgTree t(&s.model);
    if (SetTimeGridHW1dG(&t.tree, steps, 0.0, Tm) < 0) return static_cast<int>(COMPUTATION_FAILED);
    if (int err = hw1dg_tree_build(&t, &s.curve.zc)) return err;
    StdiPayoff unit(Opt, 1.0);
    double value = 0.0;
    if (int err = tr_hw1dg_swaption(&t, &s.curve.zc, unit, in.delta, Tm, T, in.X, &value))
      return err;
    // The payoff is struck at par 1, so the nominal comes in here, once.
    price = in.N * value;
    return quorvel_finite({price});
  });
}

int CHK_OPT_HullWhite1DGeneralized_STDi_TR_SwaptionHW1dG(Option *opt, Model *) {
  for (const char *name : {"PayerSwaption", "ReceiverSwaption"})
    if (std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

PricingMethod HullWhite1DGeneralized_STDi_TR_SwaptionHW1dG = quorvel_method(
    "TR_HullWhite1dG_Swaption", kParams, CALC_HullWhite1DGeneralized_STDi_TR_SwaptionHW1dG,
    kResults, CHK_OPT_HullWhite1DGeneralized_STDi_TR_SwaptionHW1dG, CHK_ok, Init);
