/*
 * Builds a trinomial short-rate tree whose volatility changes over time, fits it to a zero-coupon
 * curve and rolls values back through it. One of the grid functions must run first; SetTreeHW1dG
 * then derives the state ranges and finds each step's shift by carrying node prices forward.
 * BackwardIterationHW1dG recomputes the space steps from the model, so the model must not change
 * between fitting and rolling back.
 */
#include "common/math/rates/tree_hw1dg.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "common/error_msg.h"
#include "common/math/rates/rate_grid.h"
#include "common/math/rates/tree_short_rate.h"
#include "common/memory_budget.h"
#include "kova/kova_specfun.h"

namespace {

int tree_refuse(const char *why) {
  std::printf("Generalized Hull-White tree: %s\n", why);
  std::fflush(stdout);
  return COMPUTATION_FAILED;
}

RateGridRef grid_of(TreeHW1dG *tree) { return RateGridRef{&tree->T, &tree->N, &tree->t}; }

// The volatility is read at the end date of the step, and the single node of step 0 has no
// spacing.
double step_dx(const TreeHW1dG *tree, const ModelHW1dG *model, int i) {
  if (i == 0) return 0.0;
  const double *t = tree->t->array;
  return SpaceStepHW1dG(t[i] - t[i - 1], Current_VolatilityHW1dG(model, t[i]));
}

// exp(-a dt) dx_i / dx_(i+1): node j of step i expects j mu at step i + 1.
double step_mu(const TreeHW1dG *tree, double a, const double *dx, int i) {
  const double *t = tree->t->array;
  return i == 0 ? 0.0 : std::exp(-a * (t[i + 1] - t[i])) * dx[i] / dx[i + 1];
}

}  // namespace

double Current_VolatilityHW1dG(const ModelHW1dG *model, double s) {
  // NaN serves as the error signal: SetTreeHW1dG refuses any space step that is not positive and
  // finite.
  if (model->sigmas == nullptr || model->sigmas->size < 1)
    return std::numeric_limits<double>::quiet_NaN();
  if (model->times == nullptr || model->times->size < 1) {
    std::printf("FATALE ERREUR, PAS DE GRILLE DE TEMPS !");
    std::fflush(stdout);
    return model->sigmas->array[0];
  }
  const int last = model->times->size - 1;
  // Volatility i holds up to and including times[i], and the last one also applies beyond: with
  // times 1, 2, 5, s = 2 picks index 1 and s = 7 picks index 2.
  int i = 0;
  while (i < last && !(s <= model->times->array[i])) i++;
  return i < model->sigmas->size ? model->sigmas->array[i]
                                 : std::numeric_limits<double>::quiet_NaN();
}

int SetTimeGridHW1dG(TreeHW1dG *tree, int N, double T0, double T) {
  // The last condition keeps floor(T0 / h) at N or below, so T0 is known to fit before the grid is
  // built.
  if (N < 1 || !(T > 0.0) || !(T0 >= 0.0) || !(T0 / (T / N) < N + 1.0)) {
    kova_vect_free(&tree->t);
    return -1;
  }
  if (rate_grid_uniform(grid_of(tree), N, T) != QUORVEL_OK) return -1;
  return rate_grid_place(tree->t, N, T / N, T0);
}

int SetTimeGrid_TenorHW1dG(TreeHW1dG *tree, int NtY, double T0, double T, double period) {
  return rate_grid_tenor(grid_of(tree), NtY, T0, T, period);
}

// For dt = 0.25 and sigma = 0.01 the spacing is about 0.00866. This choice gives the probabilities
// 1/6, 2/3, 1/6 when a node's mean falls exactly on a node.
double SpaceStepHW1dG(double dt, double sigma) { return std::sqrt(3.0 * dt) * sigma; }

double ProbaUpHW1dG(int j, int k, double dt, double ratio, double a) {
  const double eta = std::exp(-a * dt) * j * ratio - k;
  return eta * (1.0 + eta) / 2.0 + 1.0 / 6.0;
}
// Positive only while eta stays below about 0.816 in size; taking k as the nearest node keeps it
// within 0.5.
double ProbaMiddleHW1dG(int j, int k, double dt, double ratio, double a) {
  const double eta = std::exp(-a * dt) * j * ratio - k;
  return 2.0 / 3.0 - eta * eta;
}
double ProbaDownHW1dG(int j, int k, double dt, double ratio, double a) {
  const double eta = std::exp(-a * dt) * j * ratio - k;
  return eta * (eta - 1.0) / 2.0 + 1.0 / 6.0;
}

int SetTreeHW1dG(TreeHW1dG *tree, const ModelHW1dG *model, const ZCMarketData *zc) {
  int status = rate_grid_check(tree->t, tree->N);
  if (status != QUORVEL_OK) return status;
  const double a = model->a;
  if (!std::isfinite(a)) return tree_refuse("the mean reversion must be finite");
  const int N = tree->N;
  const double *t = tree->t->array;
  std::vector<double> P(N + 2), dx(N + 1), mu(N + 1, 0.0);
  std::vector<int> lo(N + 1), hi(N + 1);
  for (int k = 1; k <= N + 1; k++) {
    P[k] = BondPrice(zc, t[k]);
    if (!(P[k] > 0.0) || !std::isfinite(P[k]))
      return tree_refuse("the zero-coupon curve is not positive on the grid");
  }
  for (int i = 0; i <= N; i++) {
    dx[i] = step_dx(tree, model, i);
    if (i > 0 && (!(dx[i] > 0.0) || !std::isfinite(dx[i])))
      return tree_refuse("the volatilities must be positive and finite");
  }
  for (int i = 1; i < N; i++) mu[i] = step_mu(tree, a, dx.data(), i);
  long long width = 0;
  status = rate_tree_layout(N, mu.data(), lo, hi, &width,
                            RateTreeArrays{&tree->jmin, &tree->jmax, &tree->alpha});
  if (status != QUORVEL_OK) return status;
  double *alpha = tree->alpha->array;
  // One node carries the whole first step, so its rate follows directly from the first bond: P =
  // 0.99 over 0.25 years gives about 0.0402.
  alpha[0] = -std::log(P[1]) / (t[1] - t[0]);
  // Q holds, for each node of the current step, today's value of 1 paid there; Qn collects the
  // next step. Both are sized for the widest step and stored from the lowest state.
  std::vector<double> Q(width), Qn(width);
  const double d0 = std::exp(-alpha[0] * (t[1] - t[0]));
  Q[0] = d0 / 6.0;
  Q[1] = d0 * 2.0 / 3.0;
  Q[2] = d0 / 6.0;
  {
    const double dt1 = t[2] - t[1];
    double S = 0.0;
    for (int j = -1; j <= 1; j++) S += Q[j + 1] * std::exp(-j * dx[1] * dt1);
    // Solves for the shift that makes the discounted node prices add up to P[2]. Even with N = 1
    // the date t[2] exists, thanks to the extra grid date.
    alpha[1] = std::log(S / P[2]) / dt1;
  }
  for (int i = 1; i < N; i++) {
    const double dt = t[i + 1] - t[i];
    const int n1 = hi[i + 1] - lo[i + 1] + 1;
    // After the swap Qn still holds an older row, and the loop below only adds to it.
    for (int k = 0; k < n1; k++) Qn[k] = 0.0;
    for (int j = lo[i]; j <= hi[i]; j++) {
      const double m = j * mu[i];
      const int k = kova_iround(m);
      const double eta = m - k;
      const double pu = ProbaUp(eta), pm = ProbaMiddle(eta), pd = 1.0 - pu - pm;
      const double q = Q[j - lo[i]] * std::exp(-(alpha[i] + j * dx[i]) * dt);
      // dst[-1] and dst[1] stay inside the row because the layout leaves a spare node beyond each
      // rounded edge.
      double *dst = &Qn[k - lo[i + 1]];
      dst[-1] += pd * q;
      dst[0] += pm * q;
      dst[1] += pu * q;
    }
    // At i = N - 1 this reads t[N + 1], which is why P and the grid have N + 2 entries.
    const double dtn = t[i + 2] - t[i + 1];
    double S = 0.0;
    for (int k = lo[i + 1]; k <= hi[i + 1]; k++)
      S += Qn[k - lo[i + 1]] * std::exp(-k * dx[i + 1] * dtn);
    alpha[i + 1] = std::log(S / P[i + 2]) / dtn;
    Q.swap(Qn);
  }
  // Catches a failed fit, for instance node prices that underflow to a zero sum and make the
  // logarithm infinite.
  for (int i = 0; i <= N; i++)
    if (!std::isfinite(alpha[i])) return tree_refuse("the fitted shift is not finite");
  return QUORVEL_OK;
}

int BackwardIterationHW1dG(const TreeHW1dG *tree, const ModelHW1dG *model, KovaVect *work,
                           KovaVect *values, int n, int m) {
  const RateTreeNodes nodes{tree->N, tree->t, tree->jmin, tree->jmax, tree->alpha};
  // The lambda captures by reference, which is fine as the roll is used only during this call.
  const RateTreeRoll roll{model->a, [&](int i) { return step_dx(tree, model, i); }, func_model_hw1d,
                          tree_refuse};
  return rate_tree_rollback(nodes, roll, work, values, n, m);
}

int IndexTimeHW1dG(const TreeHW1dG *tree, double s) {
  return rate_index_time_up(tree->t, tree->N, s);
}

// Drops the dates alone; the ranges and shifts remain but belong to the old grid, so a new grid
// needs SetTreeHW1dG again.
int DeleteTimegridHW1dG(TreeHW1dG *tree) {
  kova_vect_free(&tree->t);
  return 1;
}

int DeleteTreeHW1dG(TreeHW1dG *tree) {
  kova_vect_int_free(&tree->jmax);
  kova_vect_int_free(&tree->jmin);
  kova_vect_free(&tree->alpha);
  kova_vect_free(&tree->t);
  return 1;
}

// The model's vectors are separate from the tree's, and DeleteTreeHW1dG does not touch them.
int DeletModelHW1dG(ModelHW1dG *model) {
  kova_vect_free(&model->times);
  kova_vect_free(&model->sigmas);
  return 1;
}
