// European payer (receiver) swaption on the tree: a put (call) at par on
// the coupon bond of the swap at the option maturity, read at the current
// date. The swap pays K delta on T0 + delta, ..., T0 + n delta and the
// principal on the last date, n = floor((T - T0) / delta + 0.2). The payoff
// is evaluated on a copy with "Strike" 1: the option keeps its own.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/LRSHJM1D/LRSHJM1D_STDi/lrshjm1d_stdi.h"
#include "mod/rate_checks/rate_chkmix.h"

namespace {

enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 200)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_LRSHJM1D_STDi_TR_SwaptionLRS1D(void *Opt, void *Mod, PricingMethod *met) {
  const Lrs1dInputs m = lrs1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    int steps = 0;
    if (int err = rate_tree_steps(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
    RateCurve curve;
    if (int err = lrs1d_curve(Mod, in.T, &curve)) return err;
    Lrs1dTree t(m.params, &curve.zc);
    if (SetTimegridLRS1D(&t.tree, steps, m.t0, in.T) < 0) return lrs1d_grid_refused();
    if (int err = lrs1d_tree_build(&t)) return err;
    StdiPayoff unit(Opt, 1.0);
    double value = 0.0;
    if (int err = tr_lrs1d_swaption(&t, unit, m.t0, m.r0, in.delta, in.T, in.S, in.X, &value))
      return err;
    price = in.N * value;
    return quorvel_finite({price});
  });
}

int CHK_OPT_LRSHJM1D_STDi_TR_SwaptionLRS1D(Option *opt, Model *) {
  for (const char *name : {"PayerSwaption", "ReceiverSwaption"})
    if (std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

PricingMethod LRSHJM1D_STDi_TR_SwaptionLRS1D =
    quorvel_method("TR_LRS1D_Swaption", kParams, CALC_LRSHJM1D_STDi_TR_SwaptionLRS1D, kResults,
                   CHK_OPT_LRSHJM1D_STDi_TR_SwaptionLRS1D, CHK_ok, Init);
