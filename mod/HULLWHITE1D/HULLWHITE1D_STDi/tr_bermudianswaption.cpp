// Bermudan payer or receiver swaption on the tree: exercisable at T0,
// T0 + delta, ..., the last period before T; the exercise value at each date
// is the coupon bond of the remaining periods against par (the payoff
// record tells the side).
//
// p = round((T - T0) / delta) exercise dates T0 + i delta, i < p, laid on a
// grid of "TimeStepNumber per Period" steps a period from T0 up to T0 + p
// delta; when T - T0 is a whole number of periods that is T.
#include <cmath>
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/HULLWHITE1D/HULLWHITE1D_STDi/hullwhite1d_stdi.h"
#include "mod/rate_checks/rate_chkmix.h"

namespace {

enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("TimeStepNumber per Period", QUORVEL_INTEGERTYPE, 50)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_HullWhite1D_STDi_TR_BermudianSwaptionHW1D(void *Opt, void *Mod, PricingMethod *met) {
  const Hw1dInputs m = hw1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const VAR *opt = static_cast<const VAR *>(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    const double T0 = in.T - m.t, T = in.S - m.t;
    int steps = 0;
    if (int err = hw1d_step_count(met->Par[STEPS].Vvalue.V_INT, &steps)) return err;
    int periods = 0;
    if (int err = rate_period_count(T - T0 + 0.5 * in.delta, in.delta, &periods)) return err;
    Hw1dCurve curve;
    if (int err = hw1d_curve(Mod, T0, &curve)) return err;
    if (periods < 1) return 0;  // no exercise date
    Hw1dTree t(m.a, m.sigma);
    if (int err = SetTimeGrid_Tenor(&t.tree, steps, T0, T0 + periods * in.delta, in.delta))
      return err;
    if (int err = hw1d_tree_build(&t, &curve.zc)) return err;
    double unit = 0.0;
    if (int err = tr_hw1d_bermudianswaption(&t, &curve.zc, opt[STDI_PAYOFF].Vvalue.V_NUMFUNC_1,
                                            in.delta, T0, T0 + periods * in.delta, in.X, &unit))
      return err;
    price = in.N * unit;
    return quorvel_finite({price});
  });
}

int CHK_OPT_HullWhite1D_STDi_TR_BermudianSwaptionHW1D(Option *opt, Model *) {
  return std::strcmp(opt->Name, "PayerBermudanSwaption") == 0 ||
                 std::strcmp(opt->Name, "ReceiverBermudanSwaption") == 0
             ? 0
             : 1;
}

PricingMethod HullWhite1D_STDi_TR_BermudianSwaptionHW1D = quorvel_method(
    "TR_HullWhite1d_BermudianSwaption", kParams, CALC_HullWhite1D_STDi_TR_BermudianSwaptionHW1D,
    kResults, CHK_OPT_HullWhite1D_STDi_TR_BermudianSwaptionHW1D, CHK_ok, Init);
