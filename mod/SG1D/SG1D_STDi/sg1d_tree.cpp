// The squared-Gaussian trinomial tree shared by the tree methods: building,
// roll-back, bond options and the European swaption at the tree's last date.
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "mod/SG1D/SG1D_STDi/sg1d_stdi.h"
#include "mod/rate_checks/rate_chkmix.h"

namespace {

// Dates closer than this (per year of date) to a grid date are on it.
constexpr double kDateRounding = 1e-9;

double evaluate(const NumFunc_1 &payoff, double x) {
  return payoff.Compute(const_cast<VAR *>(payoff.Par), x);
}

}  // namespace

int sg1d_tree_build(Sg1dTree *t, const ZCMarketData *zc) {
  if (int err = SetTreeShortRate(&t->tree, t->params, zc, func_model_sg1d, func_model_der_sg1d,
                                 func_model_inv_sg1d))
    return err;
  t->V = kova_vect_create(1);
  t->B = kova_vect_create(1);
  t->work = kova_vect_create(1);
  if (t->V == nullptr || t->B == nullptr || t->work == nullptr) return MEMORY_ALLOCATION_FAILURE;
  return 0;
}

int sg1d_tree_back(Sg1dTree *t, KovaVect *v, int n, int m) {
  return BackwardIteration(&t->tree, t->params, t->work, v, n, m, func_model_sg1d);
}

int sg1d_tree_fill(Sg1dTree *t, KovaVect *v, int k, double value) {
  const int nodes = t->tree.jmax->array[k] - t->tree.jmin->array[k] + 1;
  if (kova_vect_resize(v, nodes) != 0) return MEMORY_ALLOCATION_FAILURE;
  kova_vect_set_all(v, value);
  return 0;
}

int sg1d_tree_step(const Sg1dTree *t, double date) {
  return IndexTime(&t->tree, date - kDateRounding * std::fmax(1.0, std::fabs(date)));
}

int ZCOption_BackwardIteration(Sg1dTree *t, int n, int m, const NumFunc_1 *payoff, int american) {
  if (american == 0) return sg1d_tree_back(t, t->V, n, m);
  for (int k = n; k > m; k--) {
    if (int err = sg1d_tree_back(t, t->V, k, k - 1)) return err;
    if (int err = sg1d_tree_back(t, t->B, k, k - 1)) return err;
    for (int j = 0; j < t->V->size; j++) {
      const double exercise = evaluate(*payoff, t->B->array[j]);
      if (t->V->array[j] < exercise) t->V->array[j] = exercise;
    }
  }
  return 0;
}

int tr_sg1d_zcoption(Sg1dTree *t, const NumFunc_1 *payoff, int american, double T, double *price) {
  *price = 0.0;
  const int N = t->tree.N;
  const int nT = sg1d_tree_step(t, T);
  if (nT > N) {
    Fprintf(2, "The option maturity lies beyond the tree!\n");
    return COMPUTATION_FAILED;
  }
  if (int err = sg1d_tree_fill(t, t->B, N, 1.0)) return err;
  if (int err = sg1d_tree_back(t, t->B, N, nT)) return err;
  if (kova_vect_resize(t->V, t->B->size) != 0) return MEMORY_ALLOCATION_FAILURE;
  for (int j = 0; j < t->B->size; j++) t->V->array[j] = evaluate(*payoff, t->B->array[j]);
  if (int err = ZCOption_BackwardIteration(t, nT, 0, payoff, american)) return err;
  *price = t->V->array[0];
  return 0;
}

int tr_sg1d_swaption(Sg1dTree *t, const ZCMarketData *zc, const NumFunc_1 *unit, double T,
                     double S, double delta, double X, double *price) {
  *price = 0.0;
  int q = 0;
  if (int err = rate_period_count(S - T + 0.2 * delta, delta, &q)) return err;
  if (q < 1) return 0;  // no swap
  double r0, y0;
  initial_short_rate(zc, &r0, &y0);
  const double a = t->params[0], sigma = t->params[1];
  BondCoeffs bT;
  bond_coeffs(zc, &bT, T, a, sigma, y0);
  // The conditional bonds of the coupon dates T + j delta (j < q) and of S.
  std::vector<QuadCoeffs> bonds(q);
  std::vector<double> amount(q, X * delta);
  amount[q - 1] = 1.0 + X * delta;
  for (int j = 0; j < q; j++) {
    BondCoeffs bj;
    bond_coeffs(zc, &bj, j + 1 < q ? T + (j + 1) * delta : S, a, sigma, y0);
    transport(&bonds[j], a, sigma, y0, &bT, &bj);
  }
  const int n = t->tree.N;
  const double dx = SpaceStep(t->tree.t->array[n] - t->tree.t->array[n - 1], a, sigma);
  const double alpha = t->tree.alpha->array[n];
  const int jmin = t->tree.jmin->array[n];
  if (int err = sg1d_tree_fill(t, t->V, n, 0.0)) return err;
  for (int k = 0; k < t->V->size; k++) {
    const double y = (jmin + k) * dx + alpha;
    double coupon_bond = 0.0;
    for (int j = 0; j < q; j++) {
      const QuadCoeffs &c = bonds[j];
      coupon_bond += amount[j] * std::exp(-(c.u * y * y / 2.0 + c.v * y + c.w));
    }
    t->V->array[k] = evaluate(*unit, coupon_bond);
  }
  if (int err = sg1d_tree_back(t, t->V, n, 0)) return err;
  *price = t->V->array[0];
  return 0;
}
