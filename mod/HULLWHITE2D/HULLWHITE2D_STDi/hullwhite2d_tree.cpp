// The two-factor Hull-White trees: the two-dimensional trinomial tree of the
// rate kit fitted to the model's curve, and the node values of bonds, bond
// options, caplets and swaptions from the affine bond formula.
#include <climits>
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "kova/kova_specfun.h"
#include "mod/HULLWHITE2D/HULLWHITE2D_STDi/hullwhite2d_stdi.h"

namespace {

constexpr long kMaxSteps = 1000000;

// Dates closer than this (per year of date) to a grid date are on it: the
// tenor grid's dates and the reset dates are sums of the same numbers in
// another order.
constexpr double kDateRounding = 1e-9;

// The node states of index k of a built tree: u and the short rate
// r = phi(t_k) + y. At index 0 no formula reads r (the bonds are the
// curve's there).
struct Level : NodesHW2D {
  double phi;
  double r(int i, int j) const { return phi + y(i, j); }
};

Level level(const Hw2dTree *t, const ZCMarketData *zc, int k) {
  Level s{};
  NodesOfStepHW2D(&t->tree, t->params, k, &s);
  const double tk = t->tree.t->array[k];
  s.phi = tk > 0.0 ? hw2d_shift(zc, t->m, tk) : s.alpha;
  return s;
}

double evaluate(const NumFunc_1 &payoff, double x) {
  return payoff.Compute(const_cast<VAR *>(payoff.Par), x);
}

// The payoff record evaluated with "Strike" 1: the option's own record is
// left as it is.
NumFunc_1 at_par(const NumFunc_1 *payoff) {
  NumFunc_1 unit = *payoff;
  kStdiPayoffStrike(unit.Par) = 1.0;
  return unit;
}

// payoff(coupon bond) at every node of index k into grid: n coupons K delta
// on tk + l delta, l = 1..n, and the principal with the last one; without
// coupon the swap is empty and the value 0.
int coupon_bond_payoff(Hw2dTree *t, const ZCMarketData *zc, KovaMat *grid, const NumFunc_1 &unit,
                       int k, int n, double delta, double K) {
  if (int err = hw2d_tree_resize(t, grid, k)) return err;
  const Level s = level(t, zc, k);
  const double tk = t->tree.t->array[k];
  const Hw2dInputs &m = t->m;
  if (n < 1) {
    kova_mat_set_all(grid, 0.0);
    return 0;
  }
  // The bond coefficients of the payment dates (the curve itself at 0).
  std::vector<double> A(n), B(n), C(n);
  for (int l = 0; l < n; l++) {
    if (tk == 0.0) {
      A[l] = BondPrice(zc, (l + 1) * delta);
      B[l] = C[l] = 0.0;
    } else {
      ZCPrice_Coefficient(zc, &A[l], &B[l], &C[l], m, tk, tk + (l + 1) * delta);
    }
  }
  double *v = grid->array;
  for (int i = s.imin; i <= s.imax; i++)
    for (int j = s.jmin; j <= s.jmax; j++) {
      const double r = s.r(i, j), u = s.u(j);
      double cb = 0.0;
      for (int l = 0; l < n; l++)
        cb += K * delta * ZCPrice_Using_Coefficient(r, u, A[l], B[l], C[l]);
      cb += ZCPrice_Using_Coefficient(r, u, A[n - 1], B[n - 1], C[n - 1]);
      v[static_cast<long long>(i - s.imin) * s.cols() + (j - s.jmin)] = evaluate(unit, cb);
    }
  return 0;
}

}  // namespace

int hw2d_step_count(long steps, int *n) {
  *n = 0;
  if (steps < 1) return STEP_NUMBER_TOO_SMALL;
  if (steps > kMaxSteps) {
    Fprintf(2, "Too many time steps (at most %ld)!\n", kMaxSteps);
    return COMPUTATION_FAILED;
  }
  *n = static_cast<int>(steps);
  return 0;
}

int hw2d_tree_build(Hw2dTree *t, const ZCMarketData *zc) {
  if (int err = SetTreeHW2D(&t->tree, t->params, zc)) return err;
  // Both grids hold the largest step from the start: no step allocates.
  const long long most = MaxNodesHW2D(&t->tree);
  if (most > INT_MAX) return MEMORY_ALLOCATION_FAILURE;
  // The value, work and exercise (or caplet) grids.
  if (int err = quorvel_check_budget(quorvel_bytes(3 * most, sizeof(double)))) return err;
  t->V = kova_mat_create(1, static_cast<int>(most));
  t->work = kova_mat_create(1, static_cast<int>(most));
  if (t->V == nullptr || t->work == nullptr) return MEMORY_ALLOCATION_FAILURE;
  return 0;
}

int hw2d_tree_back(Hw2dTree *t, int n, int m) {
  return BackwardIterationHW2D(&t->tree, t->params, nullptr, t->work, t->V, n, m);
}

int hw2d_tree_index(const Hw2dTree *t, double date) {
  return indiceTimeHW2D(&t->tree, date + kDateRounding * std::fmax(1.0, std::fabs(date)));
}

int hw2d_tree_resize(const Hw2dTree *t, KovaMat *grid, int k) {
  if (k < 0 || k > t->tree.N) {
    Fprintf(2, "A date lies outside the tree!\n");
    return COMPUTATION_FAILED;
  }
  NodesHW2D s;
  if (int err = NodesOfStepHW2D(&t->tree, t->params, k, &s)) return err;
  if (kova_mat_resize(grid, s.rows(), s.cols()) != 0) return MEMORY_ALLOCATION_FAILURE;
  return 0;
}

int CapFloor_InitialPayoff(Hw2dTree *t, const ZCMarketData *zc, KovaMat *grid,
                           const NumFunc_1 *payoff, double s, double u, double K) {
  const int k = hw2d_tree_index(t, s);
  if (int err = hw2d_tree_resize(t, grid, k)) return err;
  const Level st = level(t, zc, k);
  const NumFunc_1 unit = at_par(payoff);
  const Hw2dInputs &m = t->m;
  const double tk = t->tree.t->array[k];
  double A = BondPrice(zc, u), B = 0.0, C = 0.0;
  if (tk != 0.0) ZCPrice_Coefficient(zc, &A, &B, &C, m, tk, u);
  double *v = grid->array;
  for (int i = st.imin; i <= st.imax; i++)
    for (int j = st.jmin; j <= st.jmax; j++)
      v[static_cast<long long>(i - st.imin) * st.cols() + (j - st.jmin)] = evaluate(
          unit, (1.0 + (u - s) * K) * ZCPrice_Using_Coefficient(st.r(i, j), st.u(j), A, B, C));
  return 0;
}

int BermudianSwaption_InitialPayoffHW2D(int k, Hw2dTree *t, const ZCMarketData *zc, KovaMat *grid,
                                        const NumFunc_1 *payoff, double delta, double Tend,
                                        double K) {
  if (k < 0 || k > t->tree.N) return hw2d_tree_resize(t, grid, k);
  const double periods = std::floor((Tend - t->tree.t->array[k]) / delta + 0.2);
  const int n = periods > 0.0 ? static_cast<int>(periods) : 0;
  return coupon_bond_payoff(t, zc, grid, at_par(payoff), k, n, delta, K);
}

int tr_hw2d_zbo(Hw2dTree *t, const ZCMarketData *zc, const NumFunc_1 *payoff, int american,
                double T, double S, double *price) {
  *price = 0.0;
  const Hw2dInputs &m = t->m;
  const int N = t->tree.N;
  if (int err = hw2d_tree_resize(t, t->V, N)) return err;
  {
    const Level s = level(t, zc, N);
    double A, B, C;
    ZCPrice_Coefficient(zc, &A, &B, &C, m, T, S);
    double *v = t->V->array;
    for (int i = s.imin; i <= s.imax; i++)
      for (int j = s.jmin; j <= s.jmax; j++)
        v[static_cast<long long>(i - s.imin) * s.cols() + (j - s.jmin)] =
            evaluate(*payoff, ZCPrice_Using_Coefficient(s.r(i, j), s.u(j), A, B, C));
  }
  for (int k = N; k >= 1; k--) {
    if (int err = hw2d_tree_back(t, k, k - 1)) return err;
    if (american == 0) continue;
    // Early exercise at index k - 1, today included: there the bond is the
    // curve's.
    double *v = t->V->array;
    if (k - 1 == 0) {
      v[0] = std::fmax(v[0], evaluate(*payoff, BondPrice(zc, S)));
      continue;
    }
    const Level s = level(t, zc, k - 1);
    double A, B, C;
    ZCPrice_Coefficient(zc, &A, &B, &C, m, t->tree.t->array[k - 1], S);
    for (int i = s.imin; i <= s.imax; i++)
      for (int j = s.jmin; j <= s.jmax; j++) {
        const double exercise =
            evaluate(*payoff, ZCPrice_Using_Coefficient(s.r(i, j), s.u(j), A, B, C));
        double &value = v[static_cast<long long>(i - s.imin) * s.cols() + (j - s.jmin)];
        if (exercise > value) value = exercise;
      }
  }
  *price = t->V->array[0];
  return 0;
}

int tr_hw2d_swaption(Hw2dTree *t, const ZCMarketData *zc, const NumFunc_1 *payoff, double delta,
                     double, int n, double K, double *price) {
  *price = 0.0;
  if (int err = coupon_bond_payoff(t, zc, t->V, at_par(payoff), t->tree.N, n, delta, K)) return err;
  if (int err = hw2d_tree_back(t, t->tree.N, 0)) return err;
  *price = t->V->array[0];
  return 0;
}

std::vector<double> hw2d_bermudan_dates(double T, double Tend, double delta) {
  std::vector<double> dates;
  const int M = kova_iround((Tend - T) / delta);
  for (int i = 0; i <= M - 2; i++)
    if (T + i * delta >= 0.0) dates.push_back(T + i * delta);
  if (M >= 1 && Tend - delta >= 0.0) dates.push_back(Tend - delta);
  return dates;
}

int tr_hw2d_bermudianswaption(Hw2dTree *t, const ZCMarketData *zc, const NumFunc_1 *payoff,
                              double delta, double T, double Tend, double K, double *price) {
  *price = 0.0;
  const std::vector<double> dates = hw2d_bermudan_dates(T, Tend, delta);
  if (dates.empty()) return 0;
  // From the last exercise date back: the larger of the value held and the
  // exercise value at each date.
  int k = hw2d_tree_index(t, dates.back());
  if (int err = BermudianSwaption_InitialPayoffHW2D(k, t, zc, t->V, payoff, delta, Tend, K))
    return err;
  KovaMat *exercise = kova_mat_create(1, 1);
  if (exercise == nullptr) return MEMORY_ALLOCATION_FAILURE;
  int status = 0;
  for (int i = static_cast<int>(dates.size()) - 2; i >= 0 && status == 0; i--) {
    const int kd = hw2d_tree_index(t, dates[i]);
    status = hw2d_tree_back(t, k, kd);
    k = kd;
    if (status == 0)
      status = BermudianSwaption_InitialPayoffHW2D(k, t, zc, exercise, payoff, delta, Tend, K);
    if (status == 0)
      for (int j = 0; j < t->V->mn; j++)
        t->V->array[j] = std::fmax(t->V->array[j], exercise->array[j]);
  }
  kova_mat_free(&exercise);
  if (status == 0) status = hw2d_tree_back(t, k, 0);
  if (status != 0) return status;
  *price = t->V->array[0];
  return 0;
}

int tr_hw2d_capfloor(Hw2dTree *t, const ZCMarketData *zc, const NumFunc_1 *payoff, double delta,
                     double T1, double Tend, int n, double K, double *price) {
  *price = 0.0;
  double s = Tend - delta;
  if (int err = CapFloor_InitialPayoff(t, zc, t->V, payoff, s, Tend, K)) return err;
  int k = hw2d_tree_index(t, s);
  KovaMat *caplet = kova_mat_create(1, 1);
  if (caplet == nullptr) return MEMORY_ALLOCATION_FAILURE;
  int status = 0;
  for (int i = n - 2; i >= 0 && status == 0; i--) {
    s = T1 + i * delta;
    const int ks = hw2d_tree_index(t, s);
    status = hw2d_tree_back(t, k, ks);
    k = ks;
    if (status == 0) status = CapFloor_InitialPayoff(t, zc, caplet, payoff, s, s + delta, K);
    if (status == 0)
      for (int j = 0; j < t->V->mn; j++) t->V->array[j] += caplet->array[j];
  }
  kova_mat_free(&caplet);
  if (status == 0) status = hw2d_tree_back(t, k, 0);
  if (status != 0) return status;
  *price = t->V->array[0];
  return 0;
}
