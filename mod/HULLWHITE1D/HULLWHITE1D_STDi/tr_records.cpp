// The methods on the trinomial Hull-White tree fitted to the model's curve,
// the steps checked first; the payoff record tells the side of each option:
//  - the zero-coupon bond: 1 at the maturity, rolled back to today;
//  - the European or American bond option: the payoff of the bond at the
//    option maturity, rolled back with early exercise when the option's
//    exercise flag is set; the curve must reach the option maturity only
//    (later bond prices come from the affine formula); the nominal is not
//    applied;
//  - the European payer or receiver swaption: the coupon bond against par at
//    the expiry, rolled back to today;
//  - the cap or floor: the caplets (floorlets) valued at their reset dates,
//    from the last back to the first reset date, added up on the way, then
//    rolled back to today. The reset dates are T1, T1 + delta, ..., m of
//    them with m = trunc((T - T1) / delta + 0.1), laid on a grid of
//    "TimeStepNumber per Period" steps a period from T1; each caplet pays
//    one period after its reset. When T - T1 is a whole number of periods
//    the last one pays at T;
//  - the Bermudan payer or receiver swaption, exercisable at T0,
//    T0 + delta, ..., the last period before T; the exercise value at each
//    date is the coupon bond of the remaining periods against par. p =
//    round((T - T0) / delta) exercise dates T0 + i delta, i < p, laid on a
//    grid of "TimeStepNumber per Period" steps a period from T0 up to
//    T0 + p delta; when T - T0 is a whole number of periods that is T.
#include "mod/HULLWHITE1D/HULLWHITE1D_STDi/hullwhite1d_stdi.h"
#include "mod/rate_methods/rate_chkmix.h"
#include "mod/rate_methods/rate_records.h"

namespace {

// Each list's one entry, the step count, has its own slot: the bond and
// option lists store it as a long, the period list as an int.
enum Param { STEPS = 0 };

constexpr QuorvelVarList kBondSteps = rate_steps_params("TimeStepNumber", 50);
constexpr QuorvelVarList kOptionSteps = rate_steps_params("TimeStepNumber", 200);
constexpr QuorvelVarList kPeriodSteps =
    quorvel_list({quorvel_int_var("TimeStepNumber per Period", QUORVEL_INTEGERTYPE, 50)});
constexpr auto kBondStepCount = quorvel_param<long>(kBondSteps, STEPS, "TimeStepNumber");
constexpr auto kOptionStepCount = quorvel_param<long>(kOptionSteps, STEPS, "TimeStepNumber");
constexpr auto kPeriodStepCount =
    quorvel_param<int>(kPeriodSteps, STEPS, "TimeStepNumber per Period");

const NumFunc_1 *payoff_of(const void *Opt) { return kStdiPayoff(Opt); }

int zcbond(void *Opt, void *Mod, PricingMethod *met) {
  const Hw1dInputs m = hw1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  return rate_tree_price(met, kBondStepCount(met->Par), [&](int steps, double *price) {
    const double T = in.S - m.t;
    Hw1dCurve curve;
    if (int err = hw1d_curve(Mod, T, &curve)) return err;
    Hw1dTree t(m.a, m.sigma);
    if (int err = SetTimeGrid(&t.tree, steps, T)) return err;
    if (int err = hw1d_tree_build(&t, &curve.zc)) return err;
    const int n = t.tree.N;
    if (kova_vect_resize(t.V, t.tree.jmax->array[n] - t.tree.jmin->array[n] + 1) != 0)
      return static_cast<int>(MEMORY_ALLOCATION_FAILURE);
    kova_vect_set_all(t.V, 1.0);
    if (int err = hw1d_tree_back(&t, n, 0)) return err;
    *price = t.V->array[0];
    return 0;
  });
}

int bond_option(void *Opt, void *Mod, PricingMethod *met) {
  const Hw1dInputs m = hw1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  return rate_tree_price(met, kOptionStepCount(met->Par), [&](int steps, double *price) {
    const double Tm = in.T - m.t, T = in.S - m.t;
    Hw1dCurve curve;
    if (int err = hw1d_curve(Mod, Tm, &curve)) return err;
    Hw1dTree t(m.a, m.sigma);
    if (int err = SetTimeGrid(&t.tree, steps, Tm)) return err;
    if (int err = hw1d_tree_build(&t, &curve.zc)) return err;
    return tr_hw1d_zcoption(&t, &curve.zc, payoff_of(Opt), kStdiExercise(Opt), Tm, T, price);
  });
}

int swaption(void *Opt, void *Mod, PricingMethod *met) {
  const Hw1dInputs m = hw1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  return rate_tree_price(met, kOptionStepCount(met->Par), [&](int steps, double *price) {
    const double T0 = in.T - m.t, T = in.S - m.t;
    if (!(in.delta > 0.0)) {
      Fprintf(2, "Reset Period must be positive!\n");
      return static_cast<int>(COMPUTATION_FAILED);
    }
    if (int err = rate_tree_expiry_steps_check(met->Name, met->Par[STEPS].Vname, steps)) return err;
    Hw1dCurve curve;
    if (int err = hw1d_curve(Mod, T0, &curve)) return err;
    Hw1dTree t(m.a, m.sigma);
    if (int err = SetTimeGrid(&t.tree, steps, T0)) return err;
    if (int err = hw1d_tree_build(&t, &curve.zc)) return err;
    double unit = 0.0;
    if (int err = tr_hw1d_swaption(&t, &curve.zc, payoff_of(Opt), in.delta, T0, T, in.X, &unit))
      return err;
    *price = in.N * unit;
    return 0;
  });
}

// The caplets of the reset dates T1 + i delta, i = m - 1 down to 0, rolled
// back to today (for nominal 1).
int capfloor_tree(Hw1dTree *t, const ZCMarketData *zc, const NumFunc_1 *payoff, double T1,
                  double delta, int m, double K, double *price) {
  double s = T1 + (m - 1) * delta;
  if (int err = CapFloor_InitialPayoffHW1D(t, zc, t->V, payoff, s, s + delta, K)) return err;
  int k = hw1d_tree_step(t, s);
  KovaVect *caplet = kova_vect_create(1);
  if (caplet == nullptr) return MEMORY_ALLOCATION_FAILURE;
  int status = 0;
  for (int i = m - 2; i >= 0 && status == 0; i--) {
    s = T1 + i * delta;
    const int ks = hw1d_tree_step(t, s);
    status = hw1d_tree_back(t, k, ks);
    k = ks;
    if (status == 0) status = CapFloor_InitialPayoffHW1D(t, zc, caplet, payoff, s, s + delta, K);
    if (status == 0)
      for (int j = 0; j < t->V->size; j++) t->V->array[j] += caplet->array[j];
  }
  kova_vect_free(&caplet);
  if (status == 0) status = hw1d_tree_back(t, k, 0);
  if (status == 0) *price = t->V->array[0];
  return status;
}

// The caps and floors (bermudan false) and the Bermudan swaptions on the
// tenor grid of their reset (exercise) dates.
int periods(void *Opt, void *Mod, PricingMethod *met, bool bermudan) {
  const Hw1dInputs m = hw1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  return rate_tree_price(met, kPeriodStepCount(met->Par), [&](int steps, double *price) {
    const double first = (bermudan ? in.T : in.F) - m.t, T = in.S - m.t;
    // The caplets whose reset is within a tenth of a period of T count; the
    // exercise dates are the periods rounded.
    int count = 0;
    if (int err =
            rate_period_count(T - first + (bermudan ? 0.5 : 0.1) * in.delta, in.delta, &count))
      return err;
    Hw1dCurve curve;
    if (int err = hw1d_curve(Mod, bermudan ? first : T, &curve)) return err;
    if (count < 1) return 0;  // no caplet, no exercise date
    if (!bermudan)
      if (int err =
              rate_tree_period_steps_check(met->Name, met->Par[STEPS].Vname, steps, in.delta, 0.0))
        return err;
    Hw1dTree t(m.a, m.sigma);
    const double last = first + (bermudan ? count : count - 1) * in.delta;
    if (int err = SetTimeGrid_Tenor(&t.tree, steps, first, last, in.delta)) return err;
    if (int err = hw1d_tree_build(&t, &curve.zc)) return err;
    double unit = 0.0;
    if (int err = bermudan ? tr_hw1d_bermudianswaption(&t, &curve.zc, payoff_of(Opt), in.delta,
                                                       first, last, in.X, &unit)
                           : capfloor_tree(&t, &curve.zc, payoff_of(Opt), first, in.delta, count,
                                           in.X, &unit))
      return err;
    *price = in.N * unit;
    return 0;
  });
}

}  // namespace

PricingMethod HullWhite1D_STDi_TR_ZCBondHW1D =
    rate_method<zcbond, RATE_OPT_ZC_BOND, kBondSteps>("TR_HullWhite1d_ZCBond");
PricingMethod HullWhite1D_STDi_TR_ZBOHW1D =
    rate_method<bond_option, RATE_OPT_ZBO, kOptionSteps>("TR_HullWhite1d_ZBO");
PricingMethod HullWhite1D_STDi_TR_SwaptionHW1D =
    rate_method<swaption, RATE_OPT_SWAPTIONS, kOptionSteps>("TR_HullWhite1d_Swaption");
PricingMethod HullWhite1D_STDi_TR_CapFloorHW1D =
    rate_flag_method<periods, false, RATE_OPT_CAPFLOOR, kPeriodSteps>("TR_HullWhite1d_CapFloor");
PricingMethod HullWhite1D_STDi_TR_BermudianSwaptionHW1D =
    rate_flag_method<periods, true, RATE_OPT_BERMUDANS, kPeriodSteps>(
        "TR_HullWhite1d_BermudianSwaption");
