// The pricing record BlackKarasinski1D_STDi: its method table in menu order,
// the date check, and the tree shared by its methods.
#include "mod/BLACKKARASINSKI1D/BLACKKARASINSKI1D_STDi/blackkarasinski1d_stdi.h"

#include <cmath>

#include "common/error_msg.h"
#include "mod/rate_checks/rate_chkmix.h"

namespace {

// Dates closer than this (per year of date) to a grid date are on it.
constexpr double kDateRounding = 1e-9;

double evaluate(const NumFunc_1 &payoff, double x) {
  return payoff.Compute(const_cast<VAR *>(payoff.Par), x);
}

int nodes(const Bk1dTree *t, int k) { return t->tree.jmax->array[k] - t->tree.jmin->array[k] + 1; }

}  // namespace

int BlackKarasinski1D_STDi_ChkMix(Option *opt, Model *mod) {
  return rate_stdi_chkmix(opt, mod, RATE_CHK_ALL);
}

Bk1dInputs bk1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  return {mod[BK1D_CURRENT_DATE].Vvalue.V_DOUBLE, mod[BK1D_SPEED].Vvalue.V_DOUBLE,
          mod[BK1D_VOLATILITY].Vvalue.V_DOUBLE};
}

int bk1d_curve(const void *Mod, double horizon, RateCurve *curve) {
  VAR *mod = static_cast<VAR *>(const_cast<void *>(Mod));
  return rate_curve(mod[BK1D_INITIAL_YIELD_CURVE].Vvalue.V_INT, BlackKarasinski1D_GetYield(mod),
                    BlackKarasinski1D_GetCurve(mod), horizon, true, curve);
}

int bk1d_tree_build(Bk1dTree *t, const ZCMarketData *zc) {
  if (int err = SetTreeShortRate(&t->tree, t->params, zc, func_model_bk1d, func_model_der_bk1d,
                                 func_model_inv_bk1d))
    return err;
  t->V = kova_vect_create(1);
  t->B = kova_vect_create(1);
  t->work = kova_vect_create(1);
  if (t->V == nullptr || t->B == nullptr || t->work == nullptr) return MEMORY_ALLOCATION_FAILURE;
  return 0;
}

int bk1d_tree_back(Bk1dTree *t, KovaVect *v, int n, int m) {
  return BackwardIteration(&t->tree, t->params, t->work, v, n, m, func_model_bk1d);
}

int bk1d_tree_fill(Bk1dTree *t, KovaVect *v, int k, double value) {
  if (kova_vect_resize(v, nodes(t, k)) != 0) return MEMORY_ALLOCATION_FAILURE;
  kova_vect_set_all(v, value);
  return 0;
}

int bk1d_tree_step(const Bk1dTree *t, double date) {
  return IndexTime(&t->tree, date - kDateRounding * std::fmax(1.0, std::fabs(date)));
}

int ZCOption_BackwardIterationBK1D(Bk1dTree *t, int n, int m, const NumFunc_1 *payoff,
                                   int american) {
  if (american == 0) return bk1d_tree_back(t, t->V, n, m);
  for (int k = n; k > m; k--) {
    if (int err = bk1d_tree_back(t, t->V, k, k - 1)) return err;
    if (int err = bk1d_tree_back(t, t->B, k, k - 1)) return err;
    for (int j = 0; j < t->V->size; j++)
      t->V->array[j] = std::fmax(t->V->array[j], evaluate(*payoff, t->B->array[j]));
  }
  return 0;
}

int tr_bk1d_zcoption(Bk1dTree *t, const NumFunc_1 *payoff, int american, double T, double *price) {
  *price = 0.0;
  const int N = t->tree.N;
  const int nT = bk1d_tree_step(t, T);
  if (nT > N) {
    Fprintf(2, "The option maturity lies beyond the tree!\n");
    return COMPUTATION_FAILED;
  }
  if (int err = bk1d_tree_fill(t, t->B, N, 1.0)) return err;
  if (int err = bk1d_tree_back(t, t->B, N, nT)) return err;
  if (kova_vect_resize(t->V, t->B->size) != 0) return MEMORY_ALLOCATION_FAILURE;
  for (int j = 0; j < t->B->size; j++) t->V->array[j] = evaluate(*payoff, t->B->array[j]);
  if (int err = ZCOption_BackwardIterationBK1D(t, nT, 0, payoff, american)) return err;
  *price = t->V->array[0];
  return 0;
}

PricingMethod *BlackKarasinski1D_STDi_methods[] = {
    &BlackKarasinski1D_STDi_TR_ZCBondBK1D, &BlackKarasinski1D_STDi_TR_ZBOBK1D,
    &BlackKarasinski1D_STDi_TR_CapFloorBK1D, &BlackKarasinski1D_STDi_TR_SwaptionBK1D, nullptr};

DynamicTest *BlackKarasinski1D_STDi_tests[] = {nullptr};

Pricing BlackKarasinski1D_STDi_pricing = {"BlackKarasinski1D_STDi", BlackKarasinski1D_STDi_methods,
                                          BlackKarasinski1D_STDi_tests,
                                          BlackKarasinski1D_STDi_ChkMix};
