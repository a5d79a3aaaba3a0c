// Cap or floor on the tree: the caplets (floorlets) valued at their reset
// dates, from the last back to the first reset date, added up on the way,
// then rolled back to today. The payoff record tells the side.
//
// The reset dates are T1, T1 + delta, ..., m of them with
// m = trunc((T - T1) / delta + 0.1), laid on a grid of "TimeStepNumber per
// Period" steps a period from T1; each caplet pays one period after its
// reset. When T - T1 is a whole number of periods the last one pays at T.
#include <cmath>
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/HULLWHITE1D/HULLWHITE1D_STDi/hullwhite1d_stdi.h"
#include "mod/rate_checks/rate_chkmix.h"

namespace {

enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("TimeStepNumber per Period", QUORVEL_INTEGERTYPE, 50)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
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

}  // namespace

int CALC_HullWhite1D_STDi_TR_CapFloorHW1D(void *Opt, void *Mod, PricingMethod *met) {
  const Hw1dInputs m = hw1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const VAR *opt = static_cast<const VAR *>(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    const double T1 = in.F - m.t, T = in.S - m.t;
    int steps = 0;
    if (int err = hw1d_step_count(met->Par[STEPS].Vvalue.V_INT, &steps)) return err;
    int whole = 0;
    if (int err = rate_period_count(T - T1 + 0.1 * in.delta, in.delta, &whole)) return err;
    Hw1dCurve curve;
    if (int err = hw1d_curve(Mod, T, &curve)) return err;
    if (whole < 1) return 0;  // no caplet
    Hw1dTree t(m.a, m.sigma);
    if (int err = SetTimeGrid_Tenor(&t.tree, steps, T1, T1 + (whole - 1) * in.delta, in.delta))
      return err;
    if (int err = hw1d_tree_build(&t, &curve.zc)) return err;
    double unit = 0.0;
    if (int err = capfloor_tree(&t, &curve.zc, opt[STDI_PAYOFF].Vvalue.V_NUMFUNC_1, T1, in.delta,
                                whole, in.X, &unit))
      return err;
    price = in.N * unit;
    return quorvel_finite({price});
  });
}

int CHK_OPT_HullWhite1D_STDi_TR_CapFloorHW1D(Option *opt, Model *) {
  return std::strcmp(opt->Name, "Cap") == 0 || std::strcmp(opt->Name, "Floor") == 0 ? 0 : 1;
}

PricingMethod HullWhite1D_STDi_TR_CapFloorHW1D =
    quorvel_method("TR_HullWhite1d_CapFloor", kParams, CALC_HullWhite1D_STDi_TR_CapFloorHW1D,
                   kResults, CHK_OPT_HullWhite1D_STDi_TR_CapFloorHW1D, CHK_ok, Init);
