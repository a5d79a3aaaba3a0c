// The methods on the squared-Gaussian tree, the steps checked first, the
// nominal applied to the caps, floors and swaptions:
//  - the zero-coupon bond: 1 on every node of the last step, rolled back to
//    today;
//  - the European or American bond option: about the given number of equal
//    steps up to the bond maturity, the option's maturity a grid date, the
//    curve tested up to the option maturity; the nominal is not applied;
//  - the European payer (put) or receiver (call) swaption: equal steps up to
//    the option maturity, where the coupon bond comes from the closed-form
//    conditional bond prices; the option on it at par is rolled back;
//  - the cap (puts) or floor (calls): each caplet an option at par on
//    (1 + X delta) times the bond of its period, valued at its reset date;
//    the caplets are added from the last reset date back to the first, then
//    the sum is rolled back to today;
//  - the Bermudan payer (put) or receiver (call) swaption, exercisable at T,
//    T + delta, ..., S - delta into the rest of the swap: the coupon bond
//    and the option are rolled back together from the contract maturity,
//    exercise tested at each date.
#include "mod/SG1D/SG1D_STDi/sg1d_stdi.h"
#include "mod/rate_methods/rate_chkmix.h"
#include "mod/rate_methods/rate_records.h"

namespace {

enum Param { STEPS = 0 };

constexpr QuorvelVarList kBondSteps = rate_steps_params("TimeStepNumber", 100);
constexpr QuorvelVarList kOptionSteps = rate_steps_params("TimeStepNumber", 500);
constexpr QuorvelVarList kPeriodSteps =
    quorvel_list({quorvel_long_var("TimeStepNumber per Period", QUORVEL_COUNTTYPE, 50)});
// Every list stores its one step count as a long.
static_assert(quorvel_slot_fits<long>(kPeriodSteps.v, kPeriodSteps.n, kRateStepCount.pos,
                                      "TimeStepNumber per Period"));

double evaluate(const NumFunc_1 &payoff, double x) {
  return payoff.Compute(const_cast<VAR *>(payoff.Par), x);
}

int zcbond(void *Opt, void *Mod, PricingMethod *met) {
  const Sg1dInputs m = sg1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  return rate_tree_price(met, kRateStepCount(met->Par), [&](int steps, double *price) {
    const double S = in.S - m.t;
    Sg1dCurve curve;
    if (int err = sg1d_curve(Mod, S, &curve)) return err;
    Sg1dTree t(m.a, m.sigma);
    if (int err = SetTimeGrid(&t.tree, steps, S)) return err;
    if (int err = sg1d_tree_build(&t, &curve.zc)) return err;
    if (int err = sg1d_tree_fill(&t, t.V, t.tree.N, 1.0)) return err;
    if (int err = sg1d_tree_back(&t, t.V, t.tree.N, 0)) return err;
    *price = t.V->array[0];
    return 0;
  });
}

int bond_option(void *Opt, void *Mod, PricingMethod *met) {
  const Sg1dInputs m = sg1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  return rate_tree_price(met, kRateStepCount(met->Par), [&](int steps, double *price) {
    const double T = in.T - m.t, S = in.S - m.t;
    Sg1dCurve curve;
    if (int err = sg1d_curve(Mod, T, &curve)) return err;
    Sg1dTree t(m.a, m.sigma);
    if (int err = short_rate_tree_expiry_grid(&t, steps, T, S)) return err;
    if (int err = sg1d_tree_build(&t, &curve.zc)) return err;
    const VAR *opt = static_cast<const VAR *>(Opt);
    return tr_sg1d_zcoption(&t, kStdiPayoff(opt), kStdiExercise(opt), T, price);
  });
}

int swaption(void *Opt, void *Mod, PricingMethod *met) {
  const Sg1dInputs m = sg1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  return rate_tree_price(met, kRateStepCount(met->Par), [&](int steps, double *price) {
    const double T = in.T - m.t, S = in.S - m.t;
    if (int err = rate_tree_expiry_steps_check(met->Name, met->Par[STEPS].Vname, steps)) return err;
    Sg1dCurve curve;
    if (int err = sg1d_curve(Mod, S, &curve)) return err;
    if (int err = sg1d_check_fit(&curve.zc, m.a, m.sigma, S)) return err;
    Sg1dTree t(m.a, m.sigma);
    if (int err = SetTimeGrid(&t.tree, steps, T)) return err;
    if (int err = sg1d_tree_build(&t, &curve.zc)) return err;
    StdiPayoff unit(Opt, 1.0);
    double value = 0.0;
    if (int err = tr_sg1d_swaption(&t, &curve.zc, &unit.f, T, S, in.delta, in.X, &value))
      return err;
    *price = in.N * value;
    return 0;
  });
}

// V += unit((1 + X delta) B) node by node (V and B of the same step).
void add_caplets(Sg1dTree *t, StdiPayoff &unit, double X, double delta) {
  for (int j = 0; j < t->B->size; j++) t->V->array[j] += unit((1.0 + X * delta) * t->B->array[j]);
}

// The m caplets of reset dates F, F + delta, ... (from today), the last
// paying at the tree's final date S = F + m delta; rolled back to today,
// nominal 1.
int capfloor_tree(Sg1dTree *t, StdiPayoff &unit, double F, double S, double delta, int m, double X,
                  double *price) {
  int k = sg1d_tree_step(t, S - delta);
  if (int err = sg1d_tree_fill(t, t->B, t->tree.N, 1.0)) return err;
  if (int err = sg1d_tree_back(t, t->B, t->tree.N, k)) return err;
  if (int err = sg1d_tree_fill(t, t->V, k, 0.0)) return err;
  add_caplets(t, unit, X, delta);
  for (int i = m - 2; i >= 0; i--) {
    const double reset = F + i * delta;
    const int pay = sg1d_tree_step(t, reset + delta), ks = sg1d_tree_step(t, reset);
    if (int err = sg1d_tree_back(t, t->V, k, pay)) return err;
    if (int err = sg1d_tree_fill(t, t->B, pay, 1.0)) return err;
    if (int err = sg1d_tree_back(t, t->V, pay, ks)) return err;
    if (int err = sg1d_tree_back(t, t->B, pay, ks)) return err;
    add_caplets(t, unit, X, delta);
    k = ks;
  }
  if (int err = sg1d_tree_back(t, t->V, k, 0)) return err;
  *price = t->V->array[0];
  return 0;
}

// Raises each option value below the payoff of its node's bond value to it.
void exercise(Sg1dTree *t, const NumFunc_1 &unit) {
  for (int j = 0; j < t->V->size; j++) {
    const double value = evaluate(unit, t->B->array[j]);
    if (t->V->array[j] < value) t->V->array[j] = value;
  }
}

// m exercise dates T, ..., T + (m - 1) delta (from today), the swap ending at
// the tree's final date; nominal 1.
int bermudan_tree(Sg1dTree *t, const NumFunc_1 &unit, double T, double S, double delta, int m,
                  double X, double *price) {
  int k = sg1d_tree_step(t, S - delta);
  if (int err = sg1d_tree_fill(t, t->B, t->tree.N, 1.0 + X * delta)) return err;
  if (int err = sg1d_tree_back(t, t->B, t->tree.N, k)) return err;
  if (kova_vect_resize(t->V, t->B->size) != 0) return MEMORY_ALLOCATION_FAILURE;
  for (int j = 0; j < t->B->size; j++) t->V->array[j] = evaluate(unit, t->B->array[j]);
  for (int i = m - 2; i >= 0; i--) {
    const double date = T + i * delta;
    const int pay = sg1d_tree_step(t, date + delta), ks = sg1d_tree_step(t, date);
    // The coupon paid at the next date.
    for (int j = 0; j < t->B->size; j++) t->B->array[j] += X * delta;
    if (int err = sg1d_tree_back(t, t->V, k, pay)) return err;
    if (int err = sg1d_tree_back(t, t->B, k, pay)) return err;
    if (int err = sg1d_tree_back(t, t->V, pay, ks)) return err;
    if (int err = sg1d_tree_back(t, t->B, pay, ks)) return err;
    exercise(t, unit);
    k = ks;
  }
  if (int err = sg1d_tree_back(t, t->V, k, 0)) return err;
  *price = t->V->array[0];
  return 0;
}

// The caps and floors (bermudan false) and the Bermudan swaptions on the
// tenor grid of their reset (exercise) dates: the first date at F (T), the
// last period's payment at F + m delta, which is S when S - F is a whole
// number of periods.
int periods(void *Opt, void *Mod, PricingMethod *met, bool bermudan) {
  const Sg1dInputs m = sg1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  return rate_tree_price(met, kRateStepCount(met->Par), [&](int steps, double *price) {
    const double first = (bermudan ? in.T : in.F) - m.t, S = in.S - m.t;
    int dates = 0;
    if (int err = rate_period_count(S - first + 0.1 * in.delta, in.delta, &dates)) return err;
    Sg1dCurve curve;
    if (int err = sg1d_curve(Mod, S, &curve)) return err;
    if (dates < 1) return 0;  // no caplet, no exercise date
    if (!bermudan)
      if (int err =
              rate_tree_period_steps_check(met->Name, met->Par[STEPS].Vname, steps, in.delta, 0.0))
        return err;
    Sg1dTree t(m.a, m.sigma);
    const double last = first + dates * in.delta;
    if (int err = SetTimeGrid_Tenor(&t.tree, steps, first, last, in.delta)) return err;
    if (int err = sg1d_tree_build(&t, &curve.zc)) return err;
    StdiPayoff unit(Opt, 1.0);
    double value = 0.0;
    if (int err = bermudan ? bermudan_tree(&t, unit.f, first, last, in.delta, dates, in.X, &value)
                           : capfloor_tree(&t, unit, first, last, in.delta, dates, in.X, &value))
      return err;
    *price = in.N * value;
    return 0;
  });
}

}  // namespace

PricingMethod SG1D_STDi_TR_ZCBondSG1D =
    rate_method<zcbond, RATE_OPT_ZC_BOND, kBondSteps>("TR_SquareGaussian1d1d_ZCBond");
PricingMethod SG1D_STDi_TR_ZBOSG1D =
    rate_method<bond_option, RATE_OPT_ZBO, kOptionSteps>("TR_SquareGaussian1d1d_ZBO");
PricingMethod SG1D_STDi_TR_SwaptionSG1D =
    rate_method<swaption, RATE_OPT_SWAPTIONS, kOptionSteps>("TR_SquareGaussian1d_Swaption");
PricingMethod SG1D_STDi_TR_CapFloorSG1D =
    rate_flag_method<periods, false, RATE_OPT_CAPFLOOR, kPeriodSteps>(
        "TR_SquareGaussian1d_CapFloor");
PricingMethod SG1D_STDi_TR_BermudianSwaptionSG1D =
    rate_flag_method<periods, true, RATE_OPT_BERMUDANS, kPeriodSteps>(
        "TR_SquareGaussian1d_BermudanSwaption");
