// European or American option on a zero-coupon bond on the tree: the payoff
// of the bond at the option maturity, rolled back with early exercise when
// the option's exercise flag is set; the nominal is not applied.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/HULLWHITE2D/HULLWHITE2D_STDi/hullwhite2d_stdi.h"

namespace {

// The calculator checks the model, reads the curve up to the bond's maturity S and builds a tree
// that stops at the option's maturity T. One call of tr_hw2d_zbo then serves the four accepted
// options: the payoff function tells call from put, and the exercise flag tells American from
// European. Its result goes straight into the method's price, which is tested for finiteness at
// the end.
enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_ATLEASTTWOTYPE, 100)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_HullWhite2D_STDi_TR_ZBOHW2D(void *Opt, void *Mod, PricingMethod *met) {
  const Hw2dInputs m = hw2d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const VAR *opt = static_cast<const VAR *>(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    if (int err = hw2d_check_inputs(m)) return err;
    if (int err = hw2d_check_bond_speeds(m)) return err;
    // S feeds the curve and the bond, T the time grid: with m.t = 0, in.T = 1 and in.S = 5 the
    // steps divide [0, 1], not [0, 5].
    const double T = in.T - m.t, S = in.S - m.t;
    int steps = 0;
    // V_INT follows the quorvel_int_var entry of kParams; changing the type of one means changing
    // the other.
    if (int err = hw2d_step_count(met->Par[STEPS].Vvalue.V_INT, &steps)) return err;
    Hw2dCurve curve;
    if (int err = hw2d_curve(Mod, S, true, &curve)) return err;
    Hw2dTree t(m);
    if (int err = SetTimegridHW2D(&t.tree, steps, T)) return err;
    if (int err = hw2d_tree_build(&t, &curve.zc)) return err;
    if (int err = tr_hw2d_zbo(&t, &curve.zc, opt[STDI_PAYOFF].Vvalue.V_NUMFUNC_1,
                              opt[STDI_EXERCISE].Vvalue.V_INT, T, S, &price))
      return err;
    return quorvel_finite({price});
  });
}

int CHK_OPT_HullWhite2D_STDi_TR_ZBOHW2D(Option *opt, Model *) {
  for (const char *name : {"ZeroCouponCallBondEuro", "ZeroCouponCallBondAmer",
                           "ZeroCouponPutBondEuro", "ZeroCouponPutBondAmer"})
    if (std::strcmp(opt->Name, name) == 0) return 0;
  // Nonzero refuses the option, as with strcmp.
  return 1;
}

PricingMethod HullWhite2D_STDi_TR_ZBOHW2D =
    quorvel_method("TR_ZBOHW2D", kParams, CALC_HullWhite2D_STDi_TR_ZBOHW2D, kResults,
                   CHK_OPT_HullWhite2D_STDi_TR_ZBOHW2D, CHK_ok, Init);
