// Cap or floor on the tree: each caplet (floorlet) is a put (call) at par on
// (1 + K delta) times the bond of its period, valued at its reset date; the
// caplets are added up from the last reset date back to the first, then the
// sum is rolled back to today.
//
// The reset dates are T1, T1 + delta, ..., m of them with
// m = trunc((T - T1) / delta + 0.1), laid on a grid of "TimeStepNumber per
// Period" steps a period from T1 up to the last payment T1 + m delta. The
// payoff is evaluated on a copy with "Strike" 1: the option keeps its own.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/BLACKKARASINSKI1D/BLACKKARASINSKI1D_STDi/blackkarasinski1d_stdi.h"
#include "mod/rate_checks/rate_chkmix.h"

namespace {

enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber per Period", QUORVEL_COUNTTYPE, 80)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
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

}  // namespace

int CALC_BlackKarasinski1D_STDi_TR_CapFloorBK1D(void *Opt, void *Mod, PricingMethod *met) {
  const Bk1dInputs m = bk1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    const double T1 = in.F - m.t, S = in.S - m.t;
    int steps = 0;
    if (int err = rate_tree_steps(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
    int whole = 0;
    if (int err = rate_period_count(S - T1 + 0.1 * in.delta, in.delta, &whole)) return err;
    RateCurve curve;
    if (int err = bk1d_curve(Mod, S, &curve)) return err;
    if (whole < 1) return 0;  // no caplet
    Bk1dTree t(m.a, m.sigma);
    if (int err = SetTimeGrid_Tenor(&t.tree, steps, T1, T1 + whole * in.delta, in.delta))
      return err;
    if (int err = bk1d_tree_build(&t, &curve.zc)) return err;
    StdiPayoff unit(Opt, 1.0);
    double value = 0.0;
    if (int err = capfloor_tree(&t, unit, T1, in.delta, whole, in.X, &value)) return err;
    price = in.N * value;
    return quorvel_finite({price});
  });
}

int CHK_OPT_BlackKarasinski1D_STDi_TR_CapFloorBK1D(Option *opt, Model *) {
  return std::strcmp(opt->Name, "Cap") == 0 || std::strcmp(opt->Name, "Floor") == 0 ? 0 : 1;
}

PricingMethod BlackKarasinski1D_STDi_TR_CapFloorBK1D = quorvel_method(
    "TR_BlackKarasinski1d_CapFloor", kParams, CALC_BlackKarasinski1D_STDi_TR_CapFloorBK1D, kResults,
    CHK_OPT_BlackKarasinski1D_STDi_TR_CapFloorBK1D, CHK_ok, Init);
