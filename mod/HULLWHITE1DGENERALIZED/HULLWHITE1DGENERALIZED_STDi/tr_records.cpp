// The methods on the generalized Hull-White tree, the steps checked first;
// the payoff is evaluated on a copy with "Strike" 1 except for the bond
// options:
//  - the zero-coupon bond: 1 on every node of the last step, rolled back to
//    the root. The curve file is not range-tested: beyond its last maturity
//    the curve is extrapolated;
//  - the European or American bond option: the payoff (with the option's own
//    strike) of the bond at the option maturity, rolled back step by step
//    with early exercise when the option's exercise flag is set, today
//    included (the bond's price today is the curve's); the nominal is not
//    applied;
//  - the European payer (receiver) swaption: a put (call) at par on the
//    coupon bond of the swap at the option maturity, rolled back to the root;
//  - the cap or floor: each caplet (floorlet) is a put (call) at par on
//    (1 + K delta) times the bond of its period, carried through the tree
//    beside the option values; the caplets are added up from the last reset
//    date back to the first, then the sum is rolled back to the root. The
//    reset dates are T1, T1 + delta, ..., m of them with
//    m = trunc((T - T1) / delta + 0.1), the last paying at T1 + m delta;
//  - the Bermudan payer (receiver) swaption, exercisable into the remaining
//    swap on T0, T0 + delta, ..., T - delta: the exercise value is a put
//    (call) at par on the remaining coupon bond; the periods are
//    trunc((T - T0) / delta + 0.2).
#include <cmath>

#include "mod/HULLWHITE1DGENERALIZED/HULLWHITE1DGENERALIZED_STDi/hw1dg_stdi.h"
#include "mod/rate_methods/rate_chkmix.h"
#include "mod/rate_methods/rate_records.h"

namespace {

enum Param { STEPS = 0 };

constexpr QuorvelVarList kBondSteps = rate_steps_params("TimeStepNumber", 100);
constexpr QuorvelVarList kOptionSteps = rate_steps_params("TimeStepNumber", 200);
constexpr QuorvelVarList kSwaptionSteps =
    quorvel_list({quorvel_int_var("TimeStepNumber", QUORVEL_INTEGERTYPE, 200)});
constexpr QuorvelVarList kCapFloorSteps =
    quorvel_list({quorvel_int_var("TimeStepNumber per Period", QUORVEL_INTEGERTYPE, 20)});
constexpr QuorvelVarList kBermudanSteps =
    quorvel_list({quorvel_int_var("TimeStepNumber per Period", QUORVEL_INTEGERTYPE, 50)});
// Each list's one entry, the step count, has its own slot: the bond and
// option lists store it as a long, the others as an int.
constexpr auto kBondStepCount = quorvel_param<long>(kBondSteps, STEPS, "TimeStepNumber");
constexpr auto kOptionStepCount = quorvel_param<long>(kOptionSteps, STEPS, "TimeStepNumber");
constexpr auto kSwaptionStepCount = quorvel_param<int>(kSwaptionSteps, STEPS, "TimeStepNumber");
constexpr auto kPeriodStepCount =
    quorvel_param<int>(kCapFloorSteps, STEPS, "TimeStepNumber per Period");
static_assert(quorvel_slot_fits<int>(kBermudanSteps.v, kBermudanSteps.n, kPeriodStepCount.pos,
                                     kPeriodStepCount.name));

// The tree of steps steps from today to Tm, fitted to the set-up's curve.
int tree_to(Hw1dgTree *t, const Hw1dgSetup &s, int steps, double Tm) {
  if (SetTimeGridHW1dG(&t->tree, steps, 0.0, Tm) < 0) {
    Fprintf(0, "The time grid of %d steps to %g years from the current date cannot be built\n",
            steps, Tm);
    return COMPUTATION_FAILED;
  }
  return hw1dg_tree_build(t, &s.curve.zc);
}

int zcbond(void *Opt, void *Mod, PricingMethod *met) {
  const double t0 = hw1dg_current_date(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  return rate_tree_price(met, kBondStepCount(met->Par), [&](int steps, double *price) {
    const double T = in.S - t0;
    VAR *mod = static_cast<VAR *>(Mod);
    return tr_zcbond1d(kHw1dgInitialYieldCurve(mod), HullWhite1DGeneralized_GetCurve(mod),
                       kHw1dgCapletCurve(mod), steps, price, HullWhite1DGeneralized_GetYield(mod),
                       kHw1dgSpeed(mod), T);
  });
}

int bond_option(void *Opt, void *Mod, PricingMethod *met) {
  const double t0 = hw1dg_current_date(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const VAR *opt = static_cast<const VAR *>(Opt);
  return rate_tree_price(met, kOptionStepCount(met->Par), [&](int steps, double *price) {
    const double Tm = in.T - t0, T = in.S - t0;
    Hw1dgSetup s;
    if (int err = hw1dg_setup(Mod, T, false, &s)) return err;
    Hw1dgTree t(&s.model);
    if (int err = tree_to(&t, s, steps, Tm)) return err;
    const NumFunc_1 *payoff = kStdiPayoff(opt);
    const int american = kStdiExercise(opt);
    auto exercise = [&](int k) {
      const double tk = hw1dg_step_time(&t, k);
      return [&, tk](double r) {
        return payoff->Compute(const_cast<VAR *>(payoff->Par),
                               DiscountFactor(&s.curve.zc, &s.model, tk, T, r));
      };
    };
    const int N = t.tree.N;
    if (int err = hw1dg_tree_fill(&t, t.V, N, exercise(N))) return err;
    for (int k = N; k >= 2; k--) {
      if (int err = hw1dg_tree_back(&t, t.V, k, k - 1)) return err;
      if (american == 0) continue;
      if (int err = hw1dg_tree_fill(&t, t.Z, k - 1, exercise(k - 1))) return err;
      for (int j = 0; j < t.V->size; j++) t.V->array[j] = std::fmax(t.V->array[j], t.Z->array[j]);
    }
    if (int err = hw1dg_tree_back(&t, t.V, 1, 0)) return err;
    *price = t.V->array[0];
    if (american != 0)
      *price = std::fmax(
          *price, payoff->Compute(const_cast<VAR *>(payoff->Par), BondPrice(&s.curve.zc, T)));
    return 0;
  });
}

int swaption(void *Opt, void *Mod, PricingMethod *met) {
  const double t0 = hw1dg_current_date(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  return rate_tree_price(met, kSwaptionStepCount(met->Par), [&](int steps, double *price) {
    const double Tm = in.T - t0, T = in.S - t0;
    if (int err = rate_tree_expiry_steps_check(met->Name, met->Par[STEPS].Vname, steps)) return err;
    Hw1dgSetup s;
    if (int err = hw1dg_setup(Mod, T, false, &s)) return err;
    Hw1dgTree t(&s.model);
    if (int err = tree_to(&t, s, steps, Tm)) return err;
    StdiPayoff unit(Opt, 1.0);
    double value = 0.0;
    if (int err = tr_hw1dg_swaption(&t, &s.curve.zc, unit, in.delta, Tm, T, in.X, &value))
      return err;
    *price = in.N * value;
    return 0;
  });
}

// The caplets of the m reset dates T1 + i delta, added up from the last back
// to the first (for nominal 1, left in t->V at the first reset date's step,
// returned in *k).
int capfloor_tree(Hw1dgTree *t, StdiPayoff &unit, double T1, double delta, int m, double K,
                  int *k) {
  const double growth = 1.0 + K * delta;
  auto add_caplets = [&] {
    for (int j = 0; j < t->V->size; j++) t->V->array[j] += unit(growth * t->Z->array[j]);
  };
  *k = hw1dg_tree_step(t, T1 + (m - 1) * delta);
  if (int err = hw1dg_tree_fill(t, t->Z, t->tree.N, [](double) { return 1.0; })) return err;
  if (int err = hw1dg_tree_back(t, t->Z, t->tree.N, *k)) return err;
  if (int err = hw1dg_tree_fill(t, t->V, *k, [](double) { return 0.0; })) return err;
  add_caplets();
  for (int i = m - 2; i >= 0; i--) {
    const int ks = hw1dg_tree_step(t, T1 + i * delta);
    if (int err = hw1dg_tree_fill(t, t->Z, *k, [](double) { return 1.0; })) return err;
    if (int err = hw1dg_tree_back(t, t->V, *k, ks)) return err;
    if (int err = hw1dg_tree_back(t, t->Z, *k, ks)) return err;
    add_caplets();
    *k = ks;
  }
  return 0;
}

// The Bermudan swaption of the periods exercise dates Tm + i delta ending at
// end (for nominal 1, left in t->V at the first exercise date's step,
// returned in *k).
int bermudan_tree(Hw1dgTree *t, const Hw1dgSetup &s, StdiPayoff &unit, double Tm, double delta,
                  int periods, double end, double K, int *k) {
  *k = hw1dg_tree_step(t, end - delta);
  if (int err = BermudianSwaption_InitialPayoffHW1D(*k, t, &s.curve.zc, t->V, unit, delta, end, K))
    return err;
  for (int i = periods - 2; i >= 0; i--) {
    const int ks = hw1dg_tree_step(t, Tm + i * delta);
    if (int err = hw1dg_tree_back(t, t->V, *k, ks)) return err;
    *k = ks;
    if (int err =
            BermudianSwaption_InitialPayoffHW1D(*k, t, &s.curve.zc, t->Z, unit, delta, end, K))
      return err;
    for (int j = 0; j < t->V->size; j++) t->V->array[j] = std::fmax(t->V->array[j], t->Z->array[j]);
  }
  return 0;
}

// The caps and floors (bermudan false) and the Bermudan swaptions on the
// tenor grid of their reset (exercise) dates.
int periods(void *Opt, void *Mod, PricingMethod *met, bool bermudan) {
  const double t0 = hw1dg_current_date(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  return rate_tree_price(met, kPeriodStepCount(met->Par), [&](int steps, double *price) {
    const double first = (bermudan ? in.T : in.F) - t0, T = in.S - t0;
    int count = 0;
    if (int err =
            rate_period_count(T - first + (bermudan ? 0.2 : 0.1) * in.delta, in.delta, &count))
      return err;
    Hw1dgSetup s;
    if (int err = hw1dg_setup(Mod, T, false, &s)) return err;
    if (count < 1) return 0;  // no caplet, no swap
    if (!bermudan)
      if (int err =
              rate_tree_period_steps_check(met->Name, met->Par[STEPS].Vname, steps, in.delta, 0.0))
        return err;
    const double end = first + count * in.delta;
    Hw1dgTree t(&s.model);
    if (int err = SetTimeGrid_TenorHW1dG(&t.tree, steps, first, end, in.delta)) return err;
    if (int err = hw1dg_tree_build(&t, &s.curve.zc)) return err;
    StdiPayoff unit(Opt, 1.0);
    int k = 0;
    if (int err = bermudan ? bermudan_tree(&t, s, unit, first, in.delta, count, end, in.X, &k)
                           : capfloor_tree(&t, unit, first, in.delta, count, in.X, &k))
      return err;
    if (int err = hw1dg_tree_back(&t, t.V, k, 0)) return err;
    *price = in.N * t.V->array[0];
    return 0;
  });
}

}  // namespace

PricingMethod HullWhite1DGeneralized_STDi_TR_ZCBondHW1dG =
    rate_method<zcbond, RATE_OPT_ZC_BOND, kBondSteps>("TR_HullWhite1dG_ZCBond",
                                                      "tr_hullwhite1dgeneralized_zcbond");
PricingMethod HullWhite1DGeneralized_STDi_TR_ZBOHW1DG =
    rate_method<bond_option, RATE_OPT_ZBO, kOptionSteps>("TR_HullWhite1dG_ZBO",
                                                         "tr_hullwhite1dgeneralized_zbo");
PricingMethod HullWhite1DGeneralized_STDi_TR_SwaptionHW1dG =
    rate_method<swaption, RATE_OPT_SWAPTIONS, kSwaptionSteps>("TR_HullWhite1dG_Swaption",
                                                              "tr_hullwhite1dgeneralized_swaption");
PricingMethod HullWhite1DGeneralized_STDi_TR_CapFloorHW1dG =
    rate_flag_method<periods, false, RATE_OPT_CAPFLOOR, kCapFloorSteps>(
        "TR_HullWhite1dG_CapFloor", "tr_hullwhite1dgeneralized_capfloor");
PricingMethod HullWhite1DGeneralized_STDi_TR_BermudianSwaptionHW1DG =
    rate_flag_method<periods, true, RATE_OPT_BERMUDANS, kBermudanSteps>(
        "TR_HullWhite1dG_BermudianSwaption", "tr_hullwhite1dgeneralized_bermudianswaption");
