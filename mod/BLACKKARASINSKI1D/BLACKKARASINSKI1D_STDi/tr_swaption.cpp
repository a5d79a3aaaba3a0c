// European payer (receiver) swaption on the tree: a put (call) at par on the
// coupon bond of the swap, valued on the tree at the option maturity T.
// The swap pays K delta on T + delta, ..., T + n delta and the principal on
// the last date, n = trunc((S - T) / delta + 0.1); the grid has "TimeStepNumber
// per Period" steps a period from T. The payoff is evaluated on a copy with
// "Strike" 1: the option keeps its own.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/BLACKKARASINSKI1D/BLACKKARASINSKI1D_STDi/blackkarasinski1d_stdi.h"
#include "mod/rate_checks/rate_chkmix.h"

namespace {

enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("TimeStepNumber per Period", QUORVEL_INTEGERTYPE, 80)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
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

}  // namespace

int CALC_BlackKarasinski1D_STDi_TR_SwaptionBK1D(void *Opt, void *Mod, PricingMethod *met) {
  const Bk1dInputs m = bk1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    const double T = in.T - m.t, S = in.S - m.t;
    int steps = 0;
    if (int err = rate_tree_steps(met->Par[STEPS].Vvalue.V_INT, &steps)) return err;
    int n = 0;
    if (int err = rate_period_count(S - T + 0.1 * in.delta, in.delta, &n)) return err;
    RateCurve curve;
    if (int err = bk1d_curve(Mod, S, &curve)) return err;
    if (n < 1) return 0;  // no swap
    Bk1dTree t(m.a, m.sigma);
    if (int err = SetTimeGrid_Tenor(&t.tree, steps, T, T + n * in.delta, in.delta)) return err;
    if (int err = bk1d_tree_build(&t, &curve.zc)) return err;
    StdiPayoff unit(Opt, 1.0);
    double value = 0.0;
    if (int err = swaption_tree(&t, unit, T, in.delta, n, in.X, &value)) return err;
    price = in.N * value;
    return quorvel_finite({price});
  });
}

int CHK_OPT_BlackKarasinski1D_STDi_TR_SwaptionBK1D(Option *opt, Model *) {
  return std::strcmp(opt->Name, "PayerSwaption") == 0 ||
                 std::strcmp(opt->Name, "ReceiverSwaption") == 0
             ? 0
             : 1;
}

PricingMethod BlackKarasinski1D_STDi_TR_SwaptionBK1D = quorvel_method(
    "TR_BlackKarasinski1d_Swaption", kParams, CALC_BlackKarasinski1D_STDi_TR_SwaptionBK1D, kResults,
    CHK_OPT_BlackKarasinski1D_STDi_TR_SwaptionBK1D, CHK_ok, Init);
