// The methods on the tree of the one-factor HJM model with local
// volatility, the steps checked first, each read at the current date:
//  - the zero-coupon bond: 1 on every path of the last level (the bond
//    maturity), rolled back;
//  - the European or American bond option: the payoff (with the option's
//    own strike) of the bond price at the option maturity on every path of
//    the last level, rolled back with early exercise when the option's
//    exercise flag is set; the nominal is not applied;
//  - the European payer (receiver) swaption: a put (call) at par on the
//    coupon bond of the swap at the option maturity. The swap pays K delta
//    on T0 + delta, ..., T0 + n delta and the principal on the last date,
//    n = floor((T - T0) / delta + 0.2);
//  - the cap or floor: each caplet (floorlet) is a put (call) at par on
//    (1 + K delta) times the bond of its period, valued at its reset date;
//    the caplets are added up from the last reset date back to the first.
//    The reset dates are T1, T1 + delta, ..., m of them with
//    m = trunc((T - T1) / delta + 0.1), each paying one period later, on a
//    grid of "TimeStepNumber for Period" steps a period from T1.
// The swaption's and cap's payoff is evaluated on a copy with "Strike" 1:
// the option keeps its own.
#include "mod/LRSHJM1D/LRSHJM1D_STDi/lrshjm1d_stdi.h"
#include "mod/rate_methods/rate_chkmix.h"
#include "mod/rate_methods/rate_records.h"

namespace {

enum Param { STEPS = 0 };

enum class Product { ZC_BOND, OPTION, SWAPTION };

constexpr QuorvelVarList kBondSteps = rate_steps_params("TimeStepNumber", 100);
constexpr QuorvelVarList kOptionSteps = rate_steps_params("TimeStepNumber", 200);
constexpr QuorvelVarList kPeriodSteps = rate_steps_params("TimeStepNumber for Period", 10);
// The step count of the bond and option lists (stored alike), and that of
// the period list.
constexpr auto kTreeStepCount = quorvel_param<long>(kBondSteps, STEPS, "TimeStepNumber");
static_assert(quorvel_slot_fits<long>(kOptionSteps.v, kOptionSteps.n, kTreeStepCount.pos,
                                      kTreeStepCount.name));
constexpr auto kPeriodStepCount =
    quorvel_param<long>(kPeriodSteps, STEPS, "TimeStepNumber for Period");

// The zero-coupon bond, the bond options and the swaptions, on a tree from
// the current date to the bond maturity (the option maturity).
template <Product P>
int tree_method(void *Opt, void *Mod, PricingMethod *met) {
  const Lrs1dInputs m = lrs1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const VAR *opt = static_cast<const VAR *>(Opt);
  return rate_tree_price(met, kTreeStepCount(met->Par), [&](int steps, double *price) {
    const double horizon = P == Product::ZC_BOND ? in.S : in.T;
    if (P == Product::SWAPTION)
      if (int err = rate_tree_expiry_steps_check(met->Name, met->Par[STEPS].Vname, steps))
        return err;
    RateCurve curve;
    if (int err = lrs1d_curve(Mod, horizon, &curve)) return err;
    Lrs1dTree t(m.params, &curve.zc);
    if (SetTimegridLRS1D(&t.tree, steps, m.t0, horizon) < 0) return lrs1d_grid_refused();
    if (int err = lrs1d_tree_build(&t)) return err;
    const int N = t.tree.N;
    if (P == Product::ZC_BOND) {
      if (int err = lrs1d_fill(&t, t.V, N, [](double, double) { return 1.0; })) return err;
      return lrs1d_price_at_t0(&t, N, m.t0, m.r0, nullptr, 0, 0.0, price);
    }
    if (P == Product::OPTION) {
      const NumFunc_1 *payoff = kStdiPayoff(opt);
      const double kappa = m.params[2];
      if (int err = lrs1d_fill(&t, t.V, N, [&](double r, double phi) {
            return payoff->Compute(const_cast<VAR *>(payoff->Par),
                                   cf_lrs1d_zcb(&curve.zc, in.T, r, phi, kappa, in.S));
          }))
        return err;
      return lrs1d_price_at_t0(&t, N, m.t0, m.r0, payoff, kStdiExercise(opt), in.S, price);
    }
    StdiPayoff unit(Opt, 1.0);
    double value = 0.0;
    if (int err = tr_lrs1d_swaption(&t, unit, m.t0, m.r0, in.delta, in.T, in.S, in.X, &value))
      return err;
    *price = in.N * value;
    return 0;
  });
}

int capfloor(void *Opt, void *Mod, PricingMethod *met) {
  const Lrs1dInputs m = lrs1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  return rate_tree_price(met, kPeriodStepCount(met->Par), [&](int steps, double *price) {
    int m_periods = 0;
    if (int err = rate_period_count(in.S - in.F + 0.1 * in.delta, in.delta, &m_periods)) return err;
    RateCurve curve;
    if (int err = lrs1d_curve(Mod, in.S, &curve)) return err;
    if (m_periods < 1) return 0;  // no caplet
    const double last = in.F + (m_periods - 1) * in.delta;
    Lrs1dTree t(m.params, &curve.zc);
    if (SetTimegridCapLRS1D(&t.tree, steps, m.t0, in.F, last, in.delta) < 0)
      return lrs1d_grid_refused();
    if (int err = lrs1d_tree_build(&t)) return err;
    StdiPayoff unit(Opt, 1.0);
    if (int err = CapFloor_InitialPayoffLRS1D(&t, t.V, unit, last, last + in.delta, in.X))
      return err;
    int level = lrs1d_level(&t, last);
    KovaVect *caplet = kova_vect_create(1);
    if (caplet == nullptr) return static_cast<int>(MEMORY_ALLOCATION_FAILURE);
    int status = 0;
    for (int k = m_periods - 2; k >= 0 && status == 0; k--) {
      const double s = in.F + k * in.delta;
      const int ls = lrs1d_level(&t, s);
      status = CapFloor_BackwardIterationLRS1D(&t, t.W, t.V, level, ls);
      level = ls;
      if (status == 0)
        status = CapFloor_InitialPayoffLRS1D(&t, caplet, unit, s, s + in.delta, in.X);
      if (status == 0)
        for (int j = 0; j < t.V->size; j++) t.V->array[j] += caplet->array[j];
    }
    kova_vect_free(&caplet);
    if (status != 0) return status;
    double value = 0.0;
    if (int err = lrs1d_price_at_t0(&t, level, m.t0, m.r0, nullptr, 0, 0.0, &value)) return err;
    *price = in.N * value;
    return 0;
  });
}

}  // namespace

PricingMethod LRSHJM1D_STDi_TR_ZCBondLRS1D =
    rate_method<tree_method<Product::ZC_BOND>, RATE_OPT_ZC_BOND, kBondSteps>("TR_LRS1D_ZCBond");
PricingMethod LRSHJM1D_STDi_TR_ZBOLRS1D =
    rate_method<tree_method<Product::OPTION>, RATE_OPT_ZBO, kOptionSteps>("TR_LRS1D_ZBO");
PricingMethod LRSHJM1D_STDi_TR_SwaptionLRS1D =
    rate_method<tree_method<Product::SWAPTION>, RATE_OPT_SWAPTIONS, kOptionSteps>(
        "TR_LRS1D_Swaption");
PricingMethod LRSHJM1D_STDi_TR_CapFloorLRS1D =
    rate_method<capfloor, RATE_OPT_CAPFLOOR, kPeriodSteps>("TR_LRS1D_CapFloor");
