// Cap or floor on the tree: each caplet (floorlet) is a put (call) at par on
// (1 + K delta) times the bond of its period, valued at its reset date; the
// caplets are added up from the last reset date back to the first, and the
// sum is read at the current date. The reset dates are T1, T1 + delta, ...,
// m of them with m = trunc((T - T1) / delta + 0.1), each paying one period
// later, on a grid of "TimeStepNumber for Period" steps a period from T1.
// The payoff is evaluated on a copy with "Strike" 1: the option keeps its own.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/LRSHJM1D/LRSHJM1D_STDi/lrshjm1d_stdi.h"
#include "mod/rate_checks/rate_chkmix.h"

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

int CALC_LRSHJM1D_STDi_TR_CapFloorLRS1D(void *Opt, void *Mod, PricingMethod *met) {
  const Lrs1dInputs m = lrs1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    int steps = 0;
    if (int err = rate_tree_steps(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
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
    price = in.N * value;
    return quorvel_finite({price});
  });
}

int CHK_OPT_LRSHJM1D_STDi_TR_CapFloorLRS1D(Option *opt, Model *) {
  for (const char *name : {"Cap", "Floor"})
    if (std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

PricingMethod LRSHJM1D_STDi_TR_CapFloorLRS1D =
    quorvel_method("TR_LRS1D_CapFloor", kParams, CALC_LRSHJM1D_STDi_TR_CapFloorLRS1D, kResults,
                   CHK_OPT_LRSHJM1D_STDi_TR_CapFloorLRS1D, CHK_ok, Init);
