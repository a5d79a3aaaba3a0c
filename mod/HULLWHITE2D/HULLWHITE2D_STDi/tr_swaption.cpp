// European payer or receiver swaption on the tree: the coupon bond of the
// swap against par at the option maturity (a put payoff is the payer, a
// call the receiver), rolled back to today.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/HULLWHITE2D/HULLWHITE2D_STDi/hullwhite2d_stdi.h"

namespace {

// The calculator turns the option and model records into plain inputs, refuses bad ones, and only
// then builds a tree over the option's life. The curve must reach the swap's end, because the
// swap's bonds are valued at the tree's last date. tr_hw2d_swaption gives the value per unit,
// which is scaled by in.N. A step that fails hands its code straight back.
enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 100)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_HullWhite2D_STDi_TR_SWAPTIONHW2D(void *Opt, void *Mod, PricingMethod *met) {
  const Hw2dInputs m = hw2d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const VAR *opt = static_cast<const VAR *>(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    if (int err = hw2d_check_inputs(m)) return err;
    if (int err = hw2d_check_bond_speeds(m)) return err;
    // Times run from the model's date: with m.t = 1, in.T = 3 and in.S = 8 the tree spans 2 and
    // the curve 7.
    const double T = in.T - m.t, Tend = in.S - m.t;
    int steps = 0;
    // V_LONG has to match the quorvel_long_var entry of kParams.
    if (int err = hw2d_step_count(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
    int n = 0;
    if (int err = hw2d_period_count(Tend - T, in.delta, &n)) return err;
    Hw2dCurve curve;
    if (int err = hw2d_curve(Mod, Tend, true, &curve)) return err;
    // Succeeds with the price 0 set at the start, but only after the curve has been read, so a
    // curve error is still returned.
    if (n < 1) return 0;  // no payment date: no swap
    Hw2dTree t(m);
    if (int err = SetTimegridHW2D(&t.tree, steps, T)) return err;
    if (int err = hw2d_tree_build(&t, &curve.zc)) return err;
    // A local value, so a failed rollback leaves the published price at 0.
    double unit = 0.0;
    if (int err = tr_hw2d_swaption(&t, &curve.zc, opt[STDI_PAYOFF].Vvalue.V_NUMFUNC_1, in.delta, T,
                                   n, in.X, &unit))
      return err;
    price = in.N * unit;
    return quorvel_finite({price});
  });
}

int CHK_OPT_HullWhite2D_STDi_TR_SWAPTIONHW2D(Option *opt, Model *) {
  return std::strcmp(opt->Name, "PayerSwaption") == 0 ||
                 std::strcmp(opt->Name, "ReceiverSwaption") == 0
             ? 0
             : 1;
}

PricingMethod HullWhite2D_STDi_TR_SWAPTIONHW2D =
    quorvel_method("TR_SWAPTIONHW2D", kParams, CALC_HullWhite2D_STDi_TR_SWAPTIONHW2D, kResults,
                   CHK_OPT_HullWhite2D_STDi_TR_SWAPTIONHW2D, CHK_ok, Init);
