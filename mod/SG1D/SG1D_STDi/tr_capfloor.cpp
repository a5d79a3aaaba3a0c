// Cap (puts) or floor (calls) on the squared-Gaussian tree: each caplet is
// an option at par on (1 + X delta) times the bond of its period, valued at
// its reset date; the caplets are added from the last reset date back to the
// first, then the sum is rolled back to today.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/SG1D/SG1D_STDi/sg1d_stdi.h"
#include "mod/rate_checks/rate_chkmix.h"
#include "mod/rate_checks/rate_curve.h"

namespace {

enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber per Period", QUORVEL_INTEGERTYPE, 50)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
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

}  // namespace

int CALC_SG1D_STDi_TR_CapFloorSG1D(void *Opt, void *Mod, PricingMethod *met) {
  const Sg1dInputs m = sg1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    int steps = 0;
    if (int err = rate_tree_steps(met->Par[STEPS].Vvalue.V_LONG, &steps)) return err;
    const double F = in.F - m.t, S = in.S - m.t;
    int caplets = 0;
    if (int err = rate_period_count(S - F + 0.1 * in.delta, in.delta, &caplets)) return err;
    Sg1dCurve curve;
    if (int err = sg1d_curve(Mod, S, &curve)) return err;
    if (caplets < 1) return 0;  // no caplet
    Sg1dTree t(m.a, m.sigma);
    // The caplets reset at F, F + delta, ..., the last paying at
    // F + caplets delta, which is S when S - F is a whole number of periods.
    const double last = F + caplets * in.delta;
    if (int err = SetTimeGrid_Tenor(&t.tree, steps, F, last, in.delta)) return err;
    if (int err = sg1d_tree_build(&t, &curve.zc)) return err;
    StdiPayoff unit(Opt, 1.0);
    double value = 0.0;
    if (int err = capfloor_tree(&t, unit, F, last, in.delta, caplets, in.X, &value)) return err;
    price = in.N * value;
    return quorvel_finite({price});
  });
}

int CHK_OPT_SG1D_STDi_TR_CapFloorSG1D(Option *opt, Model *) {
  return std::strcmp(opt->Name, "Cap") == 0 || std::strcmp(opt->Name, "Floor") == 0 ? 0 : 1;
}

PricingMethod SG1D_STDi_TR_CapFloorSG1D =
    quorvel_method("TR_SquareGaussian1d_CapFloor", kParams, CALC_SG1D_STDi_TR_CapFloorSG1D,
                   kResults, CHK_OPT_SG1D_STDi_TR_CapFloorSG1D, CHK_ok, Init);
