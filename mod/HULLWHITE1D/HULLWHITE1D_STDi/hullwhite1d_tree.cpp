// The Hull-White trees: the trinomial short-rate tree of the rate kit with
// r = x, fitted to the model's curve, and the node values of bonds, bond
// options, caplets and swaptions from the affine bond formula.
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_specfun.h"
#include "mod/HULLWHITE1D/HULLWHITE1D_STDi/hullwhite1d_stdi.h"

namespace {

// Dates closer than this (per year of date) to a grid date are on it: the
// tenor grid's dates and the reset dates are sums of the same numbers in
// another order.
constexpr double kDateRounding = 1e-9;

// The step's node bounds, space step and shift.
struct StepNodes {
  int lo, hi;
  double dx, alpha;
  int count() const { return hi - lo + 1; }
  double rate(int j) const { return j * dx + alpha; }
};

StepNodes nodes(const Hw1dTree *t, int k) {
  const TreeShortRate &tr = t->tree;
  const double *time = tr.t->array;
  const double dx = k == 0 ? 0.0 : SpaceStep(time[k] - time[k - 1], t->params[0], t->params[1]);
  return {tr.jmin->array[k], tr.jmax->array[k], dx, tr.alpha->array[k]};
}

double step_time(const Hw1dTree *t, int k) { return t->tree.t->array[k]; }

// The payoff record evaluated with "Strike" 1: the option's own record is
// left as it is.
NumFunc_1 at_par(const NumFunc_1 *payoff) {
  NumFunc_1 unit = *payoff;
  kStdiPayoffStrike(unit.Par) = 1.0;
  return unit;
}

double evaluate(const NumFunc_1 &payoff, double x) {
  return payoff.Compute(const_cast<VAR *>(payoff.Par), x);
}

// Coupon bonds on the nodes of step k: K delta on each of the n dates
// t_k + i delta and the principal on the last, against par. Without a
// payment date there is no swap, and nothing to exercise into: 0.
int coupon_bond_payoff(Hw1dTree *t, const ZCMarketData *zc, KovaVect *out, const NumFunc_1 &unit,
                       int k, int n, double delta, double K) {
  const StepNodes s = nodes(t, k);
  if (kova_vect_resize(out, s.count()) != 0) return MEMORY_ALLOCATION_FAILURE;
  const double tk = step_time(t, k);
  std::vector<double> A(n > 0 ? n : 0), B(A.size());
  for (int i = 0; i < n; i++)
    ZCPrice_CoefficientHW1D(zc, &A[i], &B[i], t->params[0], t->params[1], tk, tk + (i + 1) * delta);
  for (int j = s.lo; j <= s.hi; j++) {
    const double r = s.rate(j);
    double cb = 0.0;
    for (int i = 0; i < n; i++) cb += K * delta * ZCPrice_Using_CoefficientHW1D(r, A[i], B[i]);
    if (n > 0) cb += ZCPrice_Using_CoefficientHW1D(r, A[n - 1], B[n - 1]);
    out->array[j - s.lo] = n > 0 ? evaluate(unit, cb) : 0.0;
  }
  return 0;
}

}  // namespace

int hw1d_tree_build(Hw1dTree *t, const ZCMarketData *zc) {
  if (int err = SetTreeShortRate(&t->tree, t->params, zc, func_model_hw1d, func_model_der_hw1d,
                                 func_model_inv_hw1d))
    return err;
  t->V = kova_vect_create(1);
  t->work = kova_vect_create(1);
  if (t->V == nullptr || t->work == nullptr) return MEMORY_ALLOCATION_FAILURE;
  return 0;
}

int hw1d_tree_back(Hw1dTree *t, int n, int m) {
  return BackwardIteration(&t->tree, t->params, t->work, t->V, n, m, func_model_hw1d);
}

int hw1d_tree_step(const Hw1dTree *t, double date) {
  return IndexTime(&t->tree, date - kDateRounding * std::fmax(1.0, std::fabs(date)));
}

int ZCOption_InitialPayoffHW1D(Hw1dTree *t, const ZCMarketData *zc, const NumFunc_1 *payoff,
                               double S, double T) {
  const StepNodes s = nodes(t, t->tree.N);
  if (kova_vect_resize(t->V, s.count()) != 0) return MEMORY_ALLOCATION_FAILURE;
  double A, B;
  ZCPrice_CoefficientHW1D(zc, &A, &B, t->params[0], t->params[1], S, T);
  for (int j = s.lo; j <= s.hi; j++)
    t->V->array[j - s.lo] = evaluate(*payoff, ZCPrice_Using_CoefficientHW1D(s.rate(j), A, B));
  return 0;
}

int tr_hw1d_zcoption(Hw1dTree *t, const ZCMarketData *zc, const NumFunc_1 *payoff, int american,
                     double S, double T, double *price) {
  *price = 0.0;
  if (int err = ZCOption_InitialPayoffHW1D(t, zc, payoff, S, T)) return err;
  for (int k = t->tree.N; k >= 1; k--) {
    if (int err = hw1d_tree_back(t, k, k - 1)) return err;
    if (american == 0) continue;
    // Early exercise at step k - 1.
    const StepNodes s = nodes(t, k - 1);
    double A, B;
    ZCPrice_CoefficientHW1D(zc, &A, &B, t->params[0], t->params[1], step_time(t, k - 1), T);
    for (int j = s.lo; j <= s.hi; j++) {
      const double exercise = evaluate(*payoff, ZCPrice_Using_CoefficientHW1D(s.rate(j), A, B));
      double &v = t->V->array[j - s.lo];
      if (exercise > v) v = exercise;
    }
  }
  *price = t->V->array[0];
  return 0;
}

int Swaption_InitialPayoffHW1D(Hw1dTree *t, const ZCMarketData *zc, const NumFunc_1 *payoff,
                               double delta, double T0, double T, double K) {
  const double periods = std::floor((T - T0) / delta + 0.2);
  if (!(periods <= 1e5)) {
    Fprintf(2, "Too many reset periods (at most 100000)!\n");
    return COMPUTATION_FAILED;
  }
  const int n = periods > 0 ? static_cast<int>(periods) : 0;
  return coupon_bond_payoff(t, zc, t->V, at_par(payoff), t->tree.N, n, delta, K);
}

int tr_hw1d_swaption(Hw1dTree *t, const ZCMarketData *zc, const NumFunc_1 *payoff, double delta,
                     double T0, double T, double K, double *price) {
  *price = 0.0;
  if (int err = Swaption_InitialPayoffHW1D(t, zc, payoff, delta, T0, T, K)) return err;
  if (int err = hw1d_tree_back(t, t->tree.N, 0)) return err;
  *price = t->V->array[0];
  return 0;
}

int CapFloor_InitialPayoffHW1D(Hw1dTree *t, const ZCMarketData *zc, KovaVect *out,
                               const NumFunc_1 *payoff, double s, double u, double K) {
  const int k = hw1d_tree_step(t, s);
  if (k > t->tree.N) {
    Fprintf(2, "A reset date lies beyond the tree!\n");
    return COMPUTATION_FAILED;
  }
  const StepNodes st = nodes(t, k);
  if (kova_vect_resize(out, st.count()) != 0) return MEMORY_ALLOCATION_FAILURE;
  const NumFunc_1 unit = at_par(payoff);
  double A, B;
  ZCPrice_CoefficientHW1D(zc, &A, &B, t->params[0], t->params[1], s, u);
  for (int j = st.lo; j <= st.hi; j++)
    out->array[j - st.lo] =
        evaluate(unit, (1.0 + (u - s) * K) * ZCPrice_Using_CoefficientHW1D(st.rate(j), A, B));
  return 0;
}

int BermudianSwaption_InitialPayoffHW1D(int k, Hw1dTree *t, const ZCMarketData *zc, KovaVect *out,
                                        const NumFunc_1 *payoff, double delta, double T, double K) {
  const double periods = std::nearbyint((T - step_time(t, k)) / delta);
  const int n = periods > 0 ? static_cast<int>(periods) : 0;
  return coupon_bond_payoff(t, zc, out, at_par(payoff), k, n, delta, K);
}

int tr_hw1d_bermudianswaption(Hw1dTree *t, const ZCMarketData *zc, const NumFunc_1 *payoff,
                              double delta, double T0, double T, double K, double *price) {
  *price = 0.0;
  const int periods = kova_iround((T - T0) / delta);
  int k = hw1d_tree_step(t, T - delta);
  if (int err = BermudianSwaption_InitialPayoffHW1D(k, t, zc, t->V, payoff, delta, T, K))
    return err;
  KovaVect *exercise = kova_vect_create(1);
  if (exercise == nullptr) return MEMORY_ALLOCATION_FAILURE;
  int status = 0;
  for (int i = periods - 2; i >= 0 && status == 0; i--) {
    const double s = T0 + i * delta;
    const int ks = hw1d_tree_step(t, s);
    status = hw1d_tree_back(t, k, ks);
    k = ks;
    if (status == 0)
      status = BermudianSwaption_InitialPayoffHW1D(k, t, zc, exercise, payoff, delta, T, K);
    if (status == 0)
      for (int j = 0; j < t->V->size; j++)
        t->V->array[j] = std::fmax(t->V->array[j], exercise->array[j]);
  }
  kova_vect_free(&exercise);
  // k is now the step of T0.
  if (status == 0) status = hw1d_tree_back(t, k, 0);
  if (status != 0) return status;
  *price = t->V->array[0];
  return 0;
}
