// Cap or floor on the generalized tree: each caplet (floorlet) is a put
// (call) at par on (1 + K delta) times the bond of its period, carried
// through the tree beside the option values; the caplets are added up from
// the last reset date back to the first, then the sum is rolled back to the
// root. The reset dates are T1, T1 + delta, ..., m of them with
// m = trunc((T - T1) / delta + 0.1), the last paying at T1 + m delta; the
// payoff is evaluated on a copy with "Strike" 1.
#include <cmath>
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/HULLWHITE1DGENERALIZED/HULLWHITE1DGENERALIZED_STDi/hw1dg_stdi.h"
#include "mod/rate_checks/rate_chkmix.h"

namespace {

enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("TimeStepNumber per Period", QUORVEL_INTEGERTYPE, 20)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams))
    met->HelpDocName = "tr_hullwhite1dgeneralized_capfloor";
  return 0;
}

}  // namespace

int CALC_HullWhite1DGeneralized_STDi_TR_CapFloorHW1dG(void *Opt, void *Mod, PricingMethod *met) {
  const double t0 = hw1dg_current_date(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    const double T = in.S - t0, T1 = in.F - t0;
    int steps = 0;
    if (int err = rate_tree_steps(met->Par[STEPS].Vvalue.V_INT, &steps)) return err;
    int m = 0;
    if (int err = rate_period_count(T - T1 + 0.1 * in.delta, in.delta, &m)) return err;
    Hw1dgSetup s;
    if (int err = hw1dg_setup(Mod, T, false, &s)) return err;
    if (m < 1) return 0;  // no caplet
    Hw1dgTree t(&s.model);
    if (int err = SetTimeGrid_TenorHW1dG(&t.tree, steps, T1, T1 + m * in.delta, in.delta))
      return err;
    if (int err = hw1dg_tree_build(&t, &s.curve.zc)) return err;
    StdiPayoff unit(Opt, 1.0);
    const double growth = 1.0 + in.X * in.delta;
    auto add_caplets = [&] {
      for (int j = 0; j < t.V->size; j++) t.V->array[j] += unit(growth * t.Z->array[j]);
    };
    int k = hw1dg_tree_step(&t, T1 + (m - 1) * in.delta);
    if (int err = hw1dg_tree_fill(&t, t.Z, t.tree.N, [](double) { return 1.0; })) return err;
    if (int err = hw1dg_tree_back(&t, t.Z, t.tree.N, k)) return err;
    if (int err = hw1dg_tree_fill(&t, t.V, k, [](double) { return 0.0; })) return err;
    add_caplets();
    for (int i = m - 2; i >= 0; i--) {
      const int ks = hw1dg_tree_step(&t, T1 + i * in.delta);
      if (int err = hw1dg_tree_fill(&t, t.Z, k, [](double) { return 1.0; })) return err;
      if (int err = hw1dg_tree_back(&t, t.V, k, ks)) return err;
      if (int err = hw1dg_tree_back(&t, t.Z, k, ks)) return err;
      add_caplets();
      k = ks;
    }
    if (int err = hw1dg_tree_back(&t, t.V, k, 0)) return err;
    price = in.N * t.V->array[0];
    return quorvel_finite({price});
  });
}

int CHK_OPT_HullWhite1DGeneralized_STDi_TR_CapFloorHW1dG(Option *opt, Model *) {
  for (const char *name : {"Cap", "Floor"})
    if (std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

PricingMethod HullWhite1DGeneralized_STDi_TR_CapFloorHW1dG = quorvel_method(
    "TR_HullWhite1dG_CapFloor", kParams, CALC_HullWhite1DGeneralized_STDi_TR_CapFloorHW1dG,
    kResults, CHK_OPT_HullWhite1DGeneralized_STDi_TR_CapFloorHW1dG, CHK_ok, Init);
