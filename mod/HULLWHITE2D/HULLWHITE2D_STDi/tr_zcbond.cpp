// Zero-coupon bond on the tree: 1 at the maturity rolled back to today.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/HULLWHITE2D/HULLWHITE2D_STDi/hullwhite2d_stdi.h"

namespace {

// The calculator builds a tree whose last layer falls on the bond's maturity, sets that layer to 1
// and rolls it back to the single value at the root. The curve is read first because the tree is
// built from it.
enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 50)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_HullWhite2D_STDi_TR_ZCBONDHW2D(void *Opt, void *Mod, PricingMethod *met) {
  const Hw2dInputs m = hw2d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    if (int err = hw2d_check_inputs(m)) return err;
    // Serves both as the reach of the curve and as the end of the time grid.
    const double S = in.S - m.t;
    int steps = 0;
    if (int err = hw2d_step_count(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
    Hw2dCurve curve;
    if (int err = hw2d_curve(Mod, S, true, &curve)) return err;
    Hw2dTree t(m);
    if (int err = SetTimegridHW2D(&t.tree, steps, S)) return err;
    if (int err = hw2d_tree_build(&t, &curve.zc)) return err;
    // V must have the size of layer "steps" before it is filled, since the rollback starts from
    // that layer.
    if (int err = hw2d_tree_resize(&t, t.V, steps)) return err;
    kova_mat_set_all(t.V, 1.0);
    // Works on t.V in place, so entry 0 holds today's price afterwards.
    if (int err = hw2d_tree_back(&t, steps, 0)) return err;
    price = t.V->array[0];
    return quorvel_finite({price});
  });
}

int CHK_OPT_HullWhite2D_STDi_TR_ZCBONDHW2D(Option *opt, Model *) {
  // strcmp is 0 on a match, which is the code for acceptance.
  return std::strcmp(opt->Name, "ZeroCouponBond");
}

PricingMethod HullWhite2D_STDi_TR_ZCBONDHW2D =
    quorvel_method("TR_ZCBondHW2D", kParams, CALC_HullWhite2D_STDi_TR_ZCBONDHW2D, kResults,
                   CHK_OPT_HullWhite2D_STDi_TR_ZCBONDHW2D, CHK_ok, Init);
