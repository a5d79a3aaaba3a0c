// European or American option on a zero-coupon bond on the tree: the payoff
// of the bond at the option maturity, rolled back with early exercise when
// the option's exercise flag is set; the nominal is not applied.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/HULLWHITE1D/HULLWHITE1D_STDi/hullwhite1d_stdi.h"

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

int CALC_HullWhite1D_STDi_TR_ZBOHW1D(void *Opt, void *Mod, PricingMethod *met) {
  const Hw1dInputs m = hw1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const VAR *opt = static_cast<const VAR *>(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    // The curve must reach the option maturity only: later bond prices come
    // from the affine formula.
    const double Tm = in.T - m.t, T = in.S - m.t;
    int steps = 0;
    if (int err = hw1d_step_count(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
    Hw1dCurve curve;
    if (int err = hw1d_curve(Mod, Tm, &curve)) return err;
    Hw1dTree t(m.a, m.sigma);
    if (int err = SetTimeGrid(&t.tree, steps, Tm)) return err;
    if (int err = hw1d_tree_build(&t, &curve.zc)) return err;
    if (int err = tr_hw1d_zcoption(&t, &curve.zc, opt[STDI_PAYOFF].Vvalue.V_NUMFUNC_1,
                                   opt[STDI_EXERCISE].Vvalue.V_INT, Tm, T, &price))
      return err;
    return quorvel_finite({price});
  });
}

int CHK_OPT_HullWhite1D_STDi_TR_ZBOHW1D(Option *opt, Model *) {
  for (const char *name : {"ZeroCouponCallBondEuro", "ZeroCouponCallBondAmer",
                           "ZeroCouponPutBondEuro", "ZeroCouponPutBondAmer"})
    if (std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

PricingMethod HullWhite1D_STDi_TR_ZBOHW1D =
    quorvel_method("TR_HullWhite1d_ZBO", kParams, CALC_HullWhite1D_STDi_TR_ZBOHW1D, kResults,
                   CHK_OPT_HullWhite1D_STDi_TR_ZBOHW1D, CHK_ok, Init);
