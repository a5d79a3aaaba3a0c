// The methods on the two-factor tree fitted to the model's curve, after the
// model's checks (the bond speeds too, but for the zero-coupon bond) and the
// step count; the payoff record tells the side of each option:
//  - the zero-coupon bond: 1 at the maturity rolled back to today;
//  - the European or American bond option: the payoff of the bond at the
//    option maturity, rolled back with early exercise when the option's
//    exercise flag is set; the nominal is not applied;
//  - the European payer or receiver swaption: the coupon bond of the swap
//    against par at the option maturity (a put payoff is the payer, a call
//    the receiver), rolled back to today;
//  - the cap or floor: the caplets (floorlets) valued at their reset dates,
//    from the last back to the first reset date, added up on the way, then
//    rolled back to today (a put payoff is the cap, a call the floor). The
//    grid puts the reset dates on its dates, "TimeStepNumber for Period"
//    steps a period;
//  - the Bermudan payer or receiver swaption: exercisable at T,
//    T + delta, ..., the last period before the contract maturity; the
//    exercise value at each date is the coupon bond of the remaining periods
//    against par. The grid covers the swap's life and holds every exercise
//    date (those before today left out).
#include <vector>

#include "mod/HULLWHITE2D/HULLWHITE2D_STDi/hullwhite2d_stdi.h"
#include "mod/rate_methods/rate_chkmix.h"
#include "mod/rate_methods/rate_records.h"

namespace {

enum Param { STEPS = 0 };

enum class Product { ZC_BOND, OPTION, SWAPTION, CAPFLOOR, BERMUDAN };

constexpr QuorvelVarList kSteps50 = rate_steps_params("TimeStepNumber", 50);
constexpr QuorvelVarList kSteps100 = rate_steps_params("TimeStepNumber", 100);
constexpr QuorvelVarList kOptionSteps =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_ATLEASTTWOTYPE, 100)});
constexpr QuorvelVarList kPeriodSteps = rate_steps_params("TimeStepNumber for Period", 10);
// The option list stores its step count as an int, the others (made by
// rate_steps_params) as a long: each has its slot.
constexpr auto kOptionStepCount = quorvel_param<int>(kOptionSteps, STEPS, "StepNumber");

template <Product P>
int tree_method(void *Opt, void *Mod, PricingMethod *met) {
  const Hw2dInputs m = hw2d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const VAR *opt = static_cast<const VAR *>(Opt);
  constexpr bool swap = P == Product::SWAPTION || P == Product::CAPFLOOR || P == Product::BERMUDAN;
  return rate_price(met, [&](double *price) {
    *price = 0.0;
    if (int err = hw2d_check_inputs(m)) return err;
    if (P != Product::ZC_BOND)
      if (int err = hw2d_check_bond_speeds(m)) return err;
    // T the option maturity, S the bond's or the contract's maturity, first
    // the start of the swap's periods.
    const double T = in.T - m.t, S = in.S - m.t, first = P == Product::CAPFLOOR ? in.F - m.t : T;
    int steps = 0;
    if (int err = hw2d_step_count(
            P == Product::OPTION ? kOptionStepCount(met->Par) : kRateStepCount(met->Par), &steps))
      return err;
    if (P == Product::SWAPTION)
      if (int err = rate_tree_expiry_steps_check(met->Name, met->Par[STEPS].Vname, steps))
        return err;
    // The period is checked, and the count of periods bounded; the
    // Bermudan's are its exercise dates, rounded.
    int n = 0;
    if (swap) {
      const double span = P == Product::BERMUDAN ? S - first + 0.5 * in.delta : S - first;
      if (int err = hw2d_period_count(span, in.delta, &n)) return err;
    }
    Hw2dCurve curve;
    if (int err = hw2d_curve(Mod, S, true, &curve)) return err;
    std::vector<double> dates;
    if (P == Product::BERMUDAN) {
      dates = hw2d_bermudan_dates(T, S, in.delta);
      if (dates.empty()) return 0;
    } else if (swap && n < 1) {
      return 0;  // no payment date: no swap, no caplet
    }
    Hw2dTree t(m);
    const int grid =
        P == Product::CAPFLOOR ? SetTimegridHW2D_Cap(&t.tree, steps, first, S - in.delta, in.delta)
        : P == Product::BERMUDAN
            ? SetTimegridHW2D_Dates(&t.tree, steps, S, dates.data(), static_cast<int>(dates.size()))
            : SetTimegridHW2D(&t.tree, steps, P == Product::ZC_BOND ? S : T);
    if (grid != 0) return grid;
    if (int err = hw2d_tree_build(&t, &curve.zc)) return err;
    const NumFunc_1 *payoff = kStdiPayoff(opt);
    double unit = 0.0;
    int err = 0;
    switch (P) {
      case Product::ZC_BOND:
        if ((err = hw2d_tree_resize(&t, t.V, steps)) != 0) return err;
        kova_mat_set_all(t.V, 1.0);
        if ((err = hw2d_tree_back(&t, steps, 0)) != 0) return err;
        *price = t.V->array[0];
        return 0;
      case Product::OPTION:
        return tr_hw2d_zbo(&t, &curve.zc, payoff, kStdiExercise(opt), T, S, price);
      case Product::SWAPTION:
        err = tr_hw2d_swaption(&t, &curve.zc, payoff, in.delta, T, n, in.X, &unit);
        break;
      case Product::CAPFLOOR:
        err = tr_hw2d_capfloor(&t, &curve.zc, payoff, in.delta, first, S, n, in.X, &unit);
        break;
      case Product::BERMUDAN:
        err = tr_hw2d_bermudianswaption(&t, &curve.zc, payoff, in.delta, T, S, in.X, &unit);
        break;
    }
    if (err != 0) return err;
    *price = in.N * unit;
    return 0;
  });
}

}  // namespace

PricingMethod HullWhite2D_STDi_TR_ZCBONDHW2D =
    rate_method<tree_method<Product::ZC_BOND>, RATE_OPT_ZC_BOND, kSteps50>("TR_ZCBondHW2D");
PricingMethod HullWhite2D_STDi_TR_ZBOHW2D =
    rate_method<tree_method<Product::OPTION>, RATE_OPT_ZBO, kOptionSteps>("TR_ZBOHW2D");
PricingMethod HullWhite2D_STDi_TR_SWAPTIONHW2D =
    rate_method<tree_method<Product::SWAPTION>, RATE_OPT_SWAPTIONS, kSteps100>("TR_SWAPTIONHW2D");
PricingMethod HullWhite2D_STDi_TR_CAPFLOORHW2D =
    rate_method<tree_method<Product::CAPFLOOR>, RATE_OPT_CAPFLOOR, kPeriodSteps>("TR_CAPFLOORHW2D");
PricingMethod HullWhite2D_STDi_TR_BERMUDIANSWAPTIONHW2D =
    rate_method<tree_method<Product::BERMUDAN>, RATE_OPT_BERMUDANS, kSteps100>(
        "TR_BERMUDIANSWAPTIONHW2D");
