// Bermudan payer or receiver swaption on the tree: exercisable at T,
// T + delta, ..., the last period before the contract maturity; the exercise
// value at each date is the coupon bond of the remaining periods against par
// (the payoff record tells the side). The grid covers the swap's life and
// holds every exercise date.
#include <cstring>
#include <vector>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "kova/kova_specfun.h"
#include "mod/HULLWHITE2D/HULLWHITE2D_STDi/hullwhite2d_stdi.h"

namespace {

enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 100)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_HullWhite2D_STDi_TR_BERMUDIANSWAPTIONHW2D(void *Opt, void *Mod, PricingMethod *met) {
  const Hw2dInputs m = hw2d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const VAR *opt = static_cast<const VAR *>(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    if (int err = hw2d_check_inputs(m)) return err;
    if (int err = hw2d_check_bond_speeds(m)) return err;
    const double T = in.T - m.t, Tend = in.S - m.t;
    int steps = 0;
    if (int err = hw2d_step_count(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
    // The period is checked, and the count of exercise dates bounded.
    int periods = 0;
    if (int err = hw2d_period_count(Tend - T + 0.5 * in.delta, in.delta, &periods)) return err;
    // The exercise dates, those before today left out, on the grid.
    Hw2dCurve curve;
    if (int err = hw2d_curve(Mod, Tend, true, &curve)) return err;
    const std::vector<double> dates = hw2d_bermudan_dates(T, Tend, in.delta);
    if (dates.empty()) return 0;
    Hw2dTree t(m);
    if (int err = SetTimegridHW2D_Dates(&t.tree, steps, Tend, dates.data(),
                                        static_cast<int>(dates.size())))
      return err;
    if (int err = hw2d_tree_build(&t, &curve.zc)) return err;
    double unit = 0.0;
    if (int err = tr_hw2d_bermudianswaption(&t, &curve.zc, opt[STDI_PAYOFF].Vvalue.V_NUMFUNC_1,
                                            in.delta, T, Tend, in.X, &unit))
      return err;
    price = in.N * unit;
    return quorvel_finite({price});
  });
}

int CHK_OPT_HullWhite2D_STDi_TR_BERMUDIANSWAPTIONHW2D(Option *opt, Model *) {
  return std::strcmp(opt->Name, "PayerBermudanSwaption") == 0 ||
                 std::strcmp(opt->Name, "ReceiverBermudanSwaption") == 0
             ? 0
             : 1;
}

PricingMethod HullWhite2D_STDi_TR_BERMUDIANSWAPTIONHW2D = quorvel_method(
    "TR_BERMUDIANSWAPTIONHW2D", kParams, CALC_HullWhite2D_STDi_TR_BERMUDIANSWAPTIONHW2D, kResults,
    CHK_OPT_HullWhite2D_STDi_TR_BERMUDIANSWAPTIONHW2D, CHK_ok, Init);
