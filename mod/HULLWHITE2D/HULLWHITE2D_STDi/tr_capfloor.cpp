// Cap or floor on the tree: the caplets (floorlets) valued at their reset
// dates, from the last back to the first reset date, added up on the way,
// then rolled back to today. The payoff record tells the side: a put payoff
// is the cap, a call the floor. The grid puts the reset dates on its dates,
// "TimeStepNumber for Period" steps a period.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/HULLWHITE2D/HULLWHITE2D_STDi/hullwhite2d_stdi.h"

namespace {

enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber for Period", QUORVEL_COUNTTYPE, 10)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_HullWhite2D_STDi_TR_CAPFLOORHW2D(void *Opt, void *Mod, PricingMethod *met) {
  const Hw2dInputs m = hw2d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const VAR *opt = static_cast<const VAR *>(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    if (int err = hw2d_check_inputs(m)) return err;
    if (int err = hw2d_check_bond_speeds(m)) return err;
    const double T1 = in.F - m.t, Tend = in.S - m.t;
    int steps = 0;
    if (int err = hw2d_step_count(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
    int n = 0;
    if (int err = hw2d_period_count(Tend - T1, in.delta, &n)) return err;
    Hw2dCurve curve;
    if (int err = hw2d_curve(Mod, Tend, true, &curve)) return err;
    if (n < 1) return 0;  // no caplet
    Hw2dTree t(m);
    if (int err = SetTimegridHW2D_Cap(&t.tree, steps, T1, Tend - in.delta, in.delta)) return err;
    if (int err = hw2d_tree_build(&t, &curve.zc)) return err;
    double unit = 0.0;
    if (int err = tr_hw2d_capfloor(&t, &curve.zc, opt[STDI_PAYOFF].Vvalue.V_NUMFUNC_1, in.delta, T1,
                                   Tend, n, in.X, &unit))
      return err;
    price = in.N * unit;
    return quorvel_finite({price});
  });
}

int CHK_OPT_HullWhite2D_STDi_TR_CAPFLOORHW2D(Option *opt, Model *) {
  return std::strcmp(opt->Name, "Cap") == 0 || std::strcmp(opt->Name, "Floor") == 0 ? 0 : 1;
}

PricingMethod HullWhite2D_STDi_TR_CAPFLOORHW2D =
    quorvel_method("TR_CAPFLOORHW2D", kParams, CALC_HullWhite2D_STDi_TR_CAPFLOORHW2D, kResults,
                   CHK_OPT_HullWhite2D_STDi_TR_CAPFLOORHW2D, CHK_ok, Init);
