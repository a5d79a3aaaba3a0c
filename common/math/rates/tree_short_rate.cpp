/*
 * Fits a trinomial short-rate tree to a zero-coupon curve and rolls values back through it. The
 * grid must be set first; SetTreeShortRate then lays out the nodes and moves state prices forward
 * one step at a time, solving for each shift by Newton's method before the next step can be
 * discounted. BackwardIteration reuses the stored dates, bounds and shifts but recomputes the
 * space steps, so it needs the parameters and rate function of the fit.
 */
#include "common/math/rates/tree_short_rate.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "common/error_msg.h"
#include "common/math/rates/rate_grid.h"
#include "common/memory_budget.h"
#include "kova/kova_specfun.h"

namespace {

int tree_refuse(const char *why) {
  std::printf("Short-rate tree: %s\n", why);
  std::fflush(stdout);
  return COMPUTATION_FAILED;
}

RateGridRef grid_of(TreeShortRate *tree) { return RateGridRef{&tree->T, &tree->N, &tree->t}; }

// Space step of step i (0 at step 0).
double step_dx(const TreeShortRate *tree, double a, double sigma, int i) {
  // The root is a single node, and t[i - 1] would lie before the array.
  if (i == 0) return 0.0;
  const double *t = tree->t->array;
  return SpaceStep(t[i] - t[i - 1], a, sigma);
}

// Sum and Newton correction of the fitting equation at alpha.
double fit_correction(const ShiftFitEquation &eq, double alpha) {
  const int jlow = eq.jlow, jhigh = eq.jhigh;
  const double *Q = eq.Q;
  const RateFunction f = eq.f, fprime = eq.fprime;
  const double dt = eq.dt, dx = eq.dx, P = eq.P;
  double S = 0.0, D = 0.0;
  for (int j = jlow; j <= jhigh; j++) {
    const double x = alpha + j * dx;
    const double q = Q[j - jlow] * std::exp(-f(x) * dt);
    S += q;
    D += q * fprime(x) * dt;
  }
  // D is minus the derivative of S, so the caller subtracts this ratio. With one node, Q = 1, f(x)
  // = x, dt = 1, alpha = 0 and P = 0.95, S and D are 1 and the correction is -0.05: alpha rises to
  // 0.05, near the exact 0.0513.
  return (P - S) / D;
}

// The tree reprices the zero-coupon curve to this relative accuracy.
constexpr double kFitTolerance = 1e-10;
constexpr int kFitIterations = 50;

// Relative gap (S - P)/P of the fitting equation at alpha.
double fit_gap(const ShiftFitEquation &eq, double alpha) {
  const int jlow = eq.jlow, jhigh = eq.jhigh;
  const double *Q = eq.Q;
  const RateFunction f = eq.f;
  const double dt = eq.dt, dx = eq.dx, P = eq.P;
  double S = 0.0;
  for (int j = jlow; j <= jhigh; j++) S += Q[j - jlow] * std::exp(-f(alpha + j * dx) * dt);
  return (S - P) / P;
}

// Newton's method from alpha0, every correction applied, until a correction
// no longer moves alpha (relative 1e-14) or the equation holds to
// kFitTolerance; at most kFitIterations corrections.
double find_alpha(const ShiftFitEquation &eq, double alpha0, bool *converged) {
  double alpha = alpha0;
  for (int count = 0; count < kFitIterations; count++) {
    const double c = fit_correction(eq, alpha);
    // A zero D, as when x^2 / 2 is summed over symmetric nodes around alpha = 0, gives no usable
    // step. Leaving before the update keeps the last alpha.
    if (!std::isfinite(c)) break;
    alpha -= c;
    if (std::fabs(c) <= 1e-14 * (1.0 + std::fabs(alpha)) ||
        std::fabs(fit_gap(eq, alpha)) <= 0.01 * kFitTolerance)
      break;
  }
  *converged = std::fabs(fit_gap(eq, alpha)) <= kFitTolerance;
  // Whichever way the loop ended, convergence was judged afresh from the gap, and a NaN gap counts
  // as failure.
  return alpha;
}

}  // namespace

int SetTimeGrid(TreeShortRate *tree, int N, double T) {
  return rate_grid_uniform(grid_of(tree), N, T);
}

int SetTimeGrid_Tenor(TreeShortRate *tree, int NtY, double T0, double T, double period) {
  return rate_grid_tenor(grid_of(tree), NtY, T0, T, period);
}

double SpaceStep(double dt, double a, double sigma) { return rate_ou_space_step(dt, a, sigma); }
// The three weights add up to 1, with mean eta and second moment 1/3 + eta^2. Rounding to the
// nearest node keeps |eta| within 1/2, where all are positive: eta = 0.5 gives 13/24, 10/24 and
// 1/24.
double ProbaUp(double eta) { return 1.0 / 6.0 + eta * eta / 2.0 + eta / 2.0; }
double ProbaMiddle(double eta) { return 2.0 / 3.0 - eta * eta; }
double ProbaDown(double eta) { return 1.0 / 6.0 + eta * eta / 2.0 - eta / 2.0; }

// Drops the convergence flag, so a caller that needs the tolerance must test the returned alpha
// itself.
double FindAlpha(const ShiftFitEquation &eq, double alpha0) {
  bool converged = false;
  return find_alpha(eq, alpha0, &converged);
}

double PhiAlpha(const ShiftFitEquation &eq, double alpha0) { return fit_correction(eq, alpha0); }

int SetTreeShortRate(TreeShortRate *tree, const double *params, const ZCMarketData *zc,
                     RateFunction f, RateFunction fprime, RateFunction finv) {
  int status = rate_grid_check(tree->t, tree->N);
  if (status != QUORVEL_OK) return status;
  const double a = params[0], sigma = params[1];
  if (!std::isfinite(a) || !(sigma > 0.0) || !std::isfinite(sigma))
    return tree_refuse("the volatility must be positive and the mean reversion finite");
  const int N = tree->N;
  const double *t = tree->t->array;

  // Curve at the grid dates, space steps and node bounds first: the bounds
  // depend only on the grid, so the working storage is sized exactly.
  std::vector<double> P(N + 2), dx(N + 1), mu(N, 0.0);
  std::vector<int> lo(N + 1), hi(N + 1);
  for (int k = 1; k <= N + 1; k++) {
    P[k] = BondPrice(zc, t[k]);
    if (!(P[k] > 0.0) || !std::isfinite(P[k]))
      return tree_refuse("the zero-coupon curve is not positive on the grid");
  }
  for (int i = 0; i <= N; i++) dx[i] = step_dx(tree, a, sigma, i);
  for (int i = 1; i < N; i++) {
    // Turns a node number into its expected position on the next step. On equal steps with a = 0.1
    // and dt = 0.25, mu is 0.9753, so node 3 aims at 2.926: k = 3, eta = -0.074. mu[0] stays 0 for
    // the lone root.
    mu[i] = std::exp(-a * (t[i + 1] - t[i])) * dx[i] / dx[i + 1];
    if (!std::isfinite(mu[i])) return tree_refuse("the space steps are not finite");
  }
  long long width = 0;
  status = rate_tree_layout(N, mu.data(), lo, hi, &width,
                            RateTreeArrays{&tree->jmin, &tree->jmax, &tree->alpha});
  if (status != QUORVEL_OK) return status;
  double *alpha = tree->alpha->array;

  const double r0 = -std::log(P[1]) / (t[1] - t[0]);
  // Makes the root's rate r0, which reprices P[1] by construction; it also starts the first Newton
  // search.
  alpha[0] = finv(r0);
  std::vector<double> Q(width), Qn(width);
  const double d0 = std::exp(-r0 * (t[1] - t[0]));
  // State prices of nodes -1, 0 and 1 of step 1: the root's discount times the weights at eta = 0.
  // They sum to P[1].
  Q[0] = d0 / 6.0;
  Q[1] = d0 * 2.0 / 3.0;
  Q[2] = d0 / 6.0;
  bool converged = false, all_converged = true;
  alpha[1] = find_alpha({.jlow = -1,
                         .jhigh = 1,
                         .Q = Q.data(),
                         .f = f,
                         .fprime = fprime,
                         .dt = t[2] - t[1],
                         .dx = dx[1],
                         .P = P[2]},
                        alpha[0], &converged);
  all_converged = all_converged && converged;
  // On entry Q holds the state prices of step i and alpha[i] is already fitted; both are needed to
  // discount over the step to t[i + 1]. The last pass reads t[N + 1] and P[N + 1], which is why
  // the grid has a date beyond N.
  for (int i = 1; i < N; i++) {
    const double dt = t[i + 1] - t[i];
    const int n1 = hi[i + 1] - lo[i + 1] + 1;
    for (int k = 0; k < n1; k++) Qn[k] = 0.0;
    for (int j = lo[i]; j <= hi[i]; j++) {
      const double m = j * mu[i];
      const int k = kova_iround(m);
      const double eta = m - k;
      const double pu = ProbaUp(eta), pm = ProbaMiddle(eta), pd = 1.0 - pu - pm;
      const double q = Q[j - lo[i]] * std::exp(-f(alpha[i] + j * dx[i]) * dt);
      // Points at the middle child, so the bounds of step i + 1 must include k - 1 and k + 1 for
      // every node.
      double *dst = &Qn[k - lo[i + 1]];
      dst[-1] += pd * q;
      dst[0] += pm * q;
      dst[1] += pu * q;
    }
    alpha[i + 1] = find_alpha({.jlow = lo[i + 1],
                               .jhigh = hi[i + 1],
                               .Q = Qn.data(),
                               .f = f,
                               .fprime = fprime,
                               .dt = t[i + 2] - t[i + 1],
                               .dx = dx[i + 1],
                               .P = P[i + 2]},
                              alpha[i], &converged);
    all_converged = all_converged && converged;
    Q.swap(Qn);
  }
  for (int i = 0; i <= N; i++)
    if (!std::isfinite(alpha[i])) return tree_refuse("the fitted shift is not finite");
  if (!all_converged)
    return tree_refuse(
        "the fitted shift does not reprice the zero-coupon curve to 1e-10 within 50 "
        "iterations");
  return QUORVEL_OK;
}

int BackwardIteration(const TreeShortRate *tree, const double *params, KovaVect *work,
                      KovaVect *values, int n, int m, RateFunction f) {
  if (n <= m) return QUORVEL_OK;
  const double a = params[0], sigma = params[1];
  const RateTreeNodes nodes{tree->N, tree->t, tree->jmin, tree->jmax, tree->alpha};
  // The lambda refers to locals of this call, so roll must not outlive it.
  const RateTreeRoll roll{a, [&](int i) { return step_dx(tree, a, sigma, i); }, f, tree_refuse};
  return rate_tree_rollback(nodes, roll, work, values, n, m);
}

int IndexTime(const TreeShortRate *tree, double time) {
  return rate_index_time_up(tree->t, tree->N, time);
}

int DeleteTimeGrid(TreeShortRate *tree) {
  kova_vect_free(&tree->t);
  return 1;
}

int DeleteTreeShortRate(TreeShortRate *tree) {
  kova_vect_int_free(&tree->jmax);
  kova_vect_int_free(&tree->jmin);
  kova_vect_free(&tree->alpha);
  kova_vect_free(&tree->t);
  return 1;
}

double func_model_hw1d(double x) { return x; }
double func_model_der_hw1d(double) { return 1.0; }
double func_model_inv_hw1d(double r) { return r; }
double func_model_bk1d(double x) { return std::exp(x); }
double func_model_der_bk1d(double x) { return std::exp(x); }
double func_model_inv_bk1d(double r) { return std::log(r); }
double func_model_sg1d(double x) { return x * (0.5 * x); }
double func_model_der_sg1d(double x) { return x; }
// Takes the non-negative root: r = 0.02 gives 0.2. A negative r gives NaN, which the fit refuses
// as a shift that is not finite.
double func_model_inv_sg1d(double r) { return std::sqrt(r + r); }
