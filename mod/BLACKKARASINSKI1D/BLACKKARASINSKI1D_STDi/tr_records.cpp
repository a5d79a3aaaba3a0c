// The methods on the Black-Karasinski tree fitted to the model's curve, the
// steps checked first:
//  - the zero-coupon bond: 1 on every node of the last step, rolled back to
//    today;
//  - the European or American bond option: about the given number of equal
//    steps up to the bond maturity with the option's maturity a grid date,
//    the bond valued on the tree, the option's payoff (with its own strike)
//    at the option maturity, rolled back with early exercise when the
//    option's exercise flag is set; the nominal is not applied. The curve is
//    tested up to the option maturity; bond prices beyond it are
//    extrapolated by the curve;
//  - the cap or floor: each caplet (floorlet) is a put (call) at par on
//    (1 + K delta) times the bond of its period, valued at its reset date;
//    the caplets are added up from the last reset date back to the first,
//    then the sum is rolled back to today. The reset dates are T1,
//    T1 + delta, ..., m of them with m = trunc((T - T1) / delta + 0.1);
//  - the European payer (receiver) swaption: a put (call) at par on the
//    coupon bond of the swap, valued on the tree at the option maturity T0.
//    The swap pays K delta on T0 + delta, ..., T0 + n delta and the
//    principal on the last date, n = trunc((T - T0) / delta + 0.1).
// The caps' and swaptions' grid has "TimeStepNumber per Period" steps a
// period from the first date up to the last payment, and their payoff is
// evaluated on a copy with "Strike" 1: the option keeps its own.
#include "mod/BLACKKARASINSKI1D/BLACKKARASINSKI1D_STDi/blackkarasinski1d_stdi.h"
#include "mod/rate_methods/rate_chkmix.h"
#include "mod/rate_methods/rate_records.h"

namespace {

enum Param { STEPS = 0 };

constexpr QuorvelVarList kBondSteps = rate_steps_params("TimeStepNumber", 50);
constexpr QuorvelVarList kOptionSteps = rate_steps_params("TimeStepNumber", 200);
constexpr QuorvelVarList kCapFloorSteps = rate_steps_params("TimeStepNumber per Period", 80);
constexpr QuorvelVarList kSwaptionSteps =
    quorvel_list({quorvel_int_var("TimeStepNumber per Period", QUORVEL_INTEGERTYPE, 80)});
// The swaption list stores its step count as an int, the others (made by
// rate_steps_params) as a long: each has its slot.
constexpr auto kSwaptionStepCount =
    quorvel_param<int>(kSwaptionSteps, STEPS, "TimeStepNumber per Period");

int zcbond(void *Opt, void *Mod, PricingMethod *met) {
  const Bk1dInputs m = bk1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  return rate_tree_price(met, kRateStepCount(met->Par), [&](int steps, double *price) {
    const double S = in.S - m.t;
    RateCurve curve;
    if (int err = bk1d_curve(Mod, S, &curve)) return err;
    Bk1dTree t(m.a, m.sigma);
    if (int err = SetTimeGrid(&t.tree, steps, S)) return err;
    if (int err = bk1d_tree_build(&t, &curve.zc)) return err;
    if (int err = bk1d_tree_fill(&t, t.V, t.tree.N, 1.0)) return err;
    if (int err = bk1d_tree_back(&t, t.V, t.tree.N, 0)) return err;
    *price = t.V->array[0];
    return 0;
  });
}

int bond_option(void *Opt, void *Mod, PricingMethod *met) {
  const Bk1dInputs m = bk1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const VAR *opt = static_cast<const VAR *>(Opt);
  return rate_tree_price(met, kRateStepCount(met->Par), [&](int steps, double *price) {
    const double T = in.T - m.t, S = in.S - m.t;
    RateCurve curve;
    if (int err = bk1d_curve(Mod, T, &curve)) return err;
    Bk1dTree t(m.a, m.sigma);
    if (int err = short_rate_tree_expiry_grid(&t, steps, T, S)) return err;
    if (int err = bk1d_tree_build(&t, &curve.zc)) return err;
    return tr_bk1d_zcoption(&t, kStdiPayoff(opt), kStdiExercise(opt), T, price);
  });
}

// V += payoff((1 + K delta) B) node by node (V and B of the same step).
void add_caplets(Bk1dTree *t, StdiPayoff &unit, double K, double delta) {
  for (int j = 0; j < t->B->size; j++) t->V->array[j] += unit((1.0 + K * delta) * t->B->array[j]);
}

// The caplets of the m reset dates, rolled back to today (nominal 1).
int capfloor_tree(Bk1dTree *t, StdiPayoff &unit, double T1, double delta, int m, double K,
                  double *price) {
  int k = bk1d_tree_step(t, T1 + (m - 1) * delta);
  if (int err = bk1d_tree_fill(t, t->B, t->tree.N, 1.0)) return err;
  if (int err = bk1d_tree_back(t, t->B, t->tree.N, k)) return err;
  if (int err = bk1d_tree_fill(t, t->V, k, 0.0)) return err;
  add_caplets(t, unit, K, delta);
  for (int i = m - 2; i >= 0; i--) {
    const int ks = bk1d_tree_step(t, T1 + i * delta);
    if (int err = bk1d_tree_fill(t, t->B, k, 1.0)) return err;
    if (int err = bk1d_tree_back(t, t->V, k, ks)) return err;
    if (int err = bk1d_tree_back(t, t->B, k, ks)) return err;
    add_caplets(t, unit, K, delta);
    k = ks;
  }
  if (int err = bk1d_tree_back(t, t->V, k, 0)) return err;
  *price = t->V->array[0];
  return 0;
}

// The swaption of n periods from T, rolled back to today (nominal 1).
int swaption_tree(Bk1dTree *t, StdiPayoff &unit, double T, double delta, int n, double K,
                  double *price) {
  // The coupon bond, from its last payment back to the option maturity.
  int k = t->tree.N;
  if (int err = bk1d_tree_fill(t, t->B, k, 1.0 + K * delta)) return err;
  for (int i = n - 1; i >= 0; i--) {
    const int ks = bk1d_tree_step(t, T + i * delta);
    if (int err = bk1d_tree_back(t, t->B, k, ks)) return err;
    if (i > 0)
      for (int j = 0; j < t->B->size; j++) t->B->array[j] += K * delta;
    k = ks;
  }
  if (kova_vect_resize(t->V, t->B->size) != 0) return MEMORY_ALLOCATION_FAILURE;
  for (int j = 0; j < t->B->size; j++) t->V->array[j] = unit(t->B->array[j]);
  if (int err = bk1d_tree_back(t, t->V, k, 0)) return err;
  *price = t->V->array[0];
  return 0;
}

// The caps and floors (swaption false) and the swaptions, on the tenor grid
// of their periods from the first reset date (the option maturity).
int periods(void *Opt, void *Mod, PricingMethod *met, bool swaption) {
  const Bk1dInputs m = bk1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const long steps_par = swaption ? kSwaptionStepCount(met->Par) : kRateStepCount(met->Par);
  return rate_tree_price(met, steps_par, [&](int steps, double *price) {
    const double first = (swaption ? in.T : in.F) - m.t, S = in.S - m.t;
    int n = 0;
    if (int err = rate_period_count(S - first + 0.1 * in.delta, in.delta, &n)) return err;
    RateCurve curve;
    if (int err = bk1d_curve(Mod, S, &curve)) return err;
    if (n < 1) return 0;  // no caplet, no swap
    if (int err = rate_tree_period_steps_check(met->Name, met->Par[STEPS].Vname, steps, in.delta,
                                               swaption ? first : 0.0))
      return err;
    Bk1dTree t(m.a, m.sigma);
    if (int err = SetTimeGrid_Tenor(&t.tree, steps, first, first + n * in.delta, in.delta))
      return err;
    if (int err = bk1d_tree_build(&t, &curve.zc)) return err;
    StdiPayoff unit(Opt, 1.0);
    double value = 0.0;
    if (int err = swaption ? swaption_tree(&t, unit, first, in.delta, n, in.X, &value)
                           : capfloor_tree(&t, unit, first, in.delta, n, in.X, &value))
      return err;
    *price = in.N * value;
    return 0;
  });
}

}  // namespace

PricingMethod BlackKarasinski1D_STDi_TR_ZCBondBK1D =
    rate_method<zcbond, RATE_OPT_ZC_BOND, kBondSteps>("TR_BlackKarasinski1d_ZCBond");
PricingMethod BlackKarasinski1D_STDi_TR_ZBOBK1D =
    rate_method<bond_option, RATE_OPT_ZBO, kOptionSteps>("TR_BlackKarasinski1d_ZBO");
PricingMethod BlackKarasinski1D_STDi_TR_CapFloorBK1D =
    rate_flag_method<periods, false, RATE_OPT_CAPFLOOR, kCapFloorSteps>(
        "TR_BlackKarasinski1d_CapFloor");
PricingMethod BlackKarasinski1D_STDi_TR_SwaptionBK1D =
    rate_flag_method<periods, true, RATE_OPT_SWAPTIONS, kSwaptionSteps>(
        "TR_BlackKarasinski1d_Swaption");
