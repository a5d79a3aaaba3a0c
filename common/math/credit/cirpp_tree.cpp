// CIR++ trinomial tree: the grid of the transformed CIR factor, its
// branching and the shift fitted to the zero-coupon curve by forward
// induction of the Arrow-Debreu prices.
#include "common/math/credit/cirpp_tree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/error_msg.h"
#include "common/math/rates/rate_grid.h"
#include "common/memory_budget.h"

namespace {

int tree_refuse(const char *why) {
  std::printf("CIR++ tree: %s\n", why);
  std::fflush(stdout);
  return COMPUTATION_FAILED;
}

RateGridRef grid_of(TreeCIRpp1D *tree) { return RateGridRef{&tree->T, &tree->N, &tree->t}; }

int place(TreeCIRpp1D *tree, double h, double T1) {
  const int K = rate_grid_place(tree->t, tree->N, h, T1);
  if (K < 0) kova_vect_free(&tree->t);
  return K;
}

struct VectDeleter {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};

// Frees what a failed build made, keeping the user's time grid.
int drop_tree(TreeCIRpp1D *tree) {
  kova_vect_free(&tree->xmax);
  kova_vect_free(&tree->xmin);
  kova_vect_free(&tree->alpha);
  return MEMORY_ALLOCATION_FAILURE;
}

// A count of grid steps as an int: clamped to +-1e8 (far beyond any tree
// the memory budget admits), 0 for a NaN.
int step_count(double v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::fmax(-1e8, std::fmin(1e8, v)));
}

// Nodes of a step spanning [lo, hi] at spacing dx.
long node_count(double lo, double hi, double dx) {
  return static_cast<long>((hi - lo) / dx + 0.1) + 1;
}

}  // namespace

int SetTimegridCIRpp1D(TreeCIRpp1D *tree, int N, double T1, double T) {
  if (N < 1 || !(T > 0.0) || !(T1 >= 0.0) || !(T1 / (T / N) < N + 1.0)) {
    kova_vect_free(&tree->t);
    return -1;
  }
  if (rate_grid_uniform(grid_of(tree), N, T) != QUORVEL_OK) return -1;
  return rate_grid_place(tree->t, N, T / N, T1);
}

int SetTimegridCapCIRpp1D(TreeCIRpp1D *tree, int NtY, double T1, double T0, double T,
                          double period) {
  if (rate_grid_tenor(grid_of(tree), NtY, T0, T, period) != QUORVEL_OK) return -1;
  return place(tree, period / NtY, T1);
}

int SetTimegridZCbondCIRpp1D(TreeCIRpp1D *tree, int N, double T1, double T2, double T) {
  return rate_grid_two_dates(grid_of(tree), N, T1, T2, T);
}

double R(double x, double sigma) { return x > 0.0 ? sigma * sigma * x * x / 4.0 : 0.0; }

double MiddleNode(const TreeCIRpp1D *tree, KovaVect *P, double a, double theta, double sigma,
                  double x, double sqrtdt, int *J) {
  const double lam = tree->lam, dx = tree->dx, dt = sqrtdt * sqrtdt;
  int jump;
  if (x <= 1e-10) {
    // Up K steps from the node, K + 1 of them reaching a rate of at least
    // a theta dt, so that q stays in [0, 1] (also from a node below 0, where
    // the rate is 0).
    jump = step_count(std::ceil((2.0 * std::sqrt(a * theta) / (lam * sigma)) - x / dx - 1.0));
    if (jump < 1) jump = 1;
    const double top = R(x + (jump + 1) * dx, sigma);
    const double q = top > 0.0 ? std::fmin(1.0, dt * a * theta / top) : 0.0;
    P->array[0] = 1.0 - q;
    P->array[1] = 0.0;
    P->array[2] = q;
  } else {
    const double mu = ((2.0 * a * theta / (sigma * sigma) - 0.5) / x - a * x / 2.0) * sqrtdt;
    jump = step_count(std::floor(1.0 / (lam * lam) + mu / lam));
    const double pu = mu / (2.0 * lam) + 1.0 / (2.0 * lam * lam) - jump / 2.0;
    const double pl = 1.0 / (2.0 * lam * lam) + jump / 2.0 - mu / (2.0 * lam);
    // pl belongs to the lower node: the mean move is then (pu - pl + J) dx
    // = mu sqrtdt, the drift of x over the step.
    P->array[0] = pl;
    P->array[1] = 1.0 - pl - pu;
    P->array[2] = pu;
  }
  if (J != nullptr) *J = jump;
  return x + jump * dx;
}

int SetTreeCIRpp1D(TreeCIRpp1D *tree, const double *params, const ZCMarketData *zc) {
  if (const int status = rate_grid_check(tree->t, tree->N)) return status;
  const double a = params[0], sigma = params[1], theta = params[2], x0 = params[3];
  if (!std::isfinite(a) || !std::isfinite(sigma) || !std::isfinite(theta) || !std::isfinite(x0))
    return tree_refuse("the parameters must be finite");
  if (!(sigma > 0.0) || !(x0 > 0.0))
    return tree_refuse("the volatility and the initial value must be positive");
  if (a < 0.0 || theta < 0.0)
    return tree_refuse("the mean reversion and the long-run level must not be negative");
  const int N = tree->N;
  const double *t = tree->t->array;
  const double dt = t[1] - t[0], sqrtdt = std::sqrt(dt);

  // The spread that puts x0 on a node (x0 = c dx), nearest to sqrt(1.5).
  // The branching probabilities lie in [0, 1] exactly when 1 <= lam <=
  // sqrt(2): the middle one is 1 - 1/lam^2 and the lower one at least
  // 1/lam^2 - 1/2. Of the two counts c1 and c2, the one whose spread lies
  // there and is nearer to sqrt(1.5) (the second on a tie); when neither
  // does, the count of that range nearest to x0 / sqrt(1.5 dt).
  const double c1 = std::floor(x0 / std::sqrt(1.0 + 1.5 * dt));
  const double c2 = std::floor(x0 / std::sqrt(1.5 * dt));
  if (c2 < 1.0)
    return tree_refuse("the initial value must be at least sqrt(1.5 dt): refine the time grid");
  const double target = std::sqrt(1.5);
  auto admissible = [&](double c) {
    if (!(c >= 1.0)) return false;
    const double lam = x0 / (sqrtdt * c);
    return lam >= 1.0 && lam <= std::sqrt(2.0);
  };
  const double lam1 = c1 >= 1.0 ? x0 / (sqrtdt * c1) : HUGE_VAL, lam2 = x0 / (sqrtdt * c2);
  if (admissible(c1) && admissible(c2))
    tree->lam = std::fabs(lam1 - target) < std::fabs(lam2 - target) ? lam1 : lam2;
  else if (admissible(c2))
    tree->lam = lam2;
  else if (admissible(c1))
    tree->lam = lam1;
  else {
    const double lo = std::ceil(x0 / (std::sqrt(2.0) * sqrtdt)), hi = std::floor(x0 / sqrtdt);
    if (lo > hi)
      return tree_refuse(
          "no space step puts the initial value on a node with branching probabilities in "
          "[0, 1]: refine the time grid");
    const double c = std::fmin(hi, std::fmax(lo, std::round(x0 / (target * sqrtdt))));
    tree->lam = x0 / (sqrtdt * c);
  }
  tree->dx = tree->lam * sqrtdt;
  const double dx = tree->dx;

  std::vector<double> P(N + 2, 1.0);
  for (int k = 1; k <= N + 1; k++) {
    P[k] = BondPrice(zc, t[k]);
    if (!(P[k] > 0.0) || !std::isfinite(P[k]))
      return tree_refuse("the zero-coupon curve is not positive on the grid");
  }

  kova_vect_free(&tree->xmin);
  kova_vect_free(&tree->xmax);
  kova_vect_free(&tree->alpha);
  tree->xmin = kova_vect_create_from_zero(N + 1);
  tree->xmax = kova_vect_create_from_zero(N + 1);
  tree->alpha = kova_vect_create_from_zero(N + 1);
  std::unique_ptr<KovaVect, VectDeleter> branch(kova_vect_create_from_zero(3));
  if (!tree->xmin || !tree->xmax || !tree->alpha || !branch) return drop_tree(tree);
  double *xmin = tree->xmin->array, *xmax = tree->xmax->array, *alpha = tree->alpha->array;
  KovaVect *pb = branch.get();
  const double *pv = pb->array;

  xmin[0] = xmax[0] = x0;
  const double r0 = -std::log(P[1]) / dt;
  alpha[0] = r0 - R(x0, sigma);
  const double c0 = MiddleNode(tree, pb, a, theta, sigma, x0, sqrtdt);
  xmin[1] = c0 - dx;
  xmax[1] = c0 + dx;
  std::vector<double> Q(3), Qnext, centre;
  double S = 0.0;
  for (int m = 0; m < 3; ++m) {
    Q[m] = std::exp(-r0 * dt) * pv[m];
    S += Q[m] * std::exp(-R(xmin[1] + m * dx, sigma) * dt);
  }
  alpha[1] = std::log(S / P[2]) / dt;

  for (int i = 1; i <= N - 1; ++i) {
    const long count = node_count(xmin[i], xmax[i], dx);
    // The children of a step lie between the lowest and the highest centre
    // (the centres need not be monotone in x where the drift is steep).
    centre.assign(count, 0.0);
    std::vector<double> probs(3 * count);
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (long j = 0; j < count; ++j) {
      centre[j] =
          MiddleNode(tree, pb, a, theta, sigma, x_value(i, static_cast<int>(j), tree), sqrtdt);
      for (int m = 0; m < 3; ++m) probs[3 * j + m] = pv[m];
      lo = std::min(lo, centre[j] - dx);
      hi = std::max(hi, centre[j] + dx);
    }
    xmin[i + 1] = lo;
    xmax[i + 1] = hi;
    const long next = node_count(lo, hi, dx);
    if (quorvel_check_budget(quorvel_bytes(next + 5 * count, sizeof(double))) != 0)
      return drop_tree(tree);
    Qnext.assign(next, 0.0);
    for (long j = 0; j < count; ++j) {
      const double x = x_value(i, static_cast<int>(j), tree);
      const double value = Q[j] * std::exp(-(R(x, sigma) + alpha[i]) * dt);
      const long first = std::lround((centre[j] - dx - lo) / dx);
      for (int m = 0; m < 3; ++m) Qnext[first + m] += value * probs[3 * j + m];
    }
    double Snext = 0.0;
    for (long j = 0; j < next; ++j) Snext += Qnext[j] * std::exp(-R(lo + j * dx, sigma) * dt);
    alpha[i + 1] = std::log(Snext / P[i + 2]) / dt;
    Q.swap(Qnext);
  }
  return 0;
}

double x_value(int i, int j, const TreeCIRpp1D *tree) {
  return tree->xmin->array[i] + j * tree->dx;
}

int indiceTimeCIRpp1D(const TreeCIRpp1D *tree, double s) {
  return rate_index_time_down(tree->t, tree->N, s);
}

int DeleteTimegridCIRpp1D(TreeCIRpp1D *tree) {
  kova_vect_free(&tree->t);
  return 1;
}

int DeleteTreeCIRpp1D(TreeCIRpp1D *tree) {
  kova_vect_free(&tree->xmax);
  kova_vect_free(&tree->xmin);
  kova_vect_free(&tree->alpha);
  kova_vect_free(&tree->t);
  return 1;
}
