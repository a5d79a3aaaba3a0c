/*
 * Builds and reads a recombining trinomial tree whose nodes carry a path variable phi beside the
 * rate. A grid setter must run first; SetTreeLRS1D then walks the dates forward, branching from
 * each node on its average phi and storing the phi that leaves it. Interpolation later pairs those
 * stored values with a pricer's slot prices, so the slot count, slot index and phi lookup must
 * keep one common order. The drift and both transforms read the same parameter array.
 */
#include "common/math/rates/tree_lrs1d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "common/error_msg.h"
#include "common/math/rates/rate_grid.h"
#include "common/memory_budget.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

int tree_refuse(const char *why) {
  std::printf("LRS tree: %s\n", why);
  std::fflush(stdout);
  return COMPUTATION_FAILED;
}

RateGridRef grid_of(TreeLRS1D *tree) { return RateGridRef{&tree->T, &tree->N, &tree->t}; }

// Forward rate f and its time derivative f' at t from the curve. The slope
// is a second difference of log P, whose rounding (about 1e-16 / h^2) would
// swamp the drift of the early levels of a fine tree with h = 1e-5 t (1e-1
// in f' at t = 0.005): it takes h = max(1e-4, 1e-3 t), at h when t < h.
void forward_and_slope(const ZCMarketData *zc, double t, double *f, double *fp) {
  double s = t, h = 1e-5 * t;
  if (!(t > 0.0)) {
    s = 1e-5;
    h = 1e-5;
  }
  *f = (std::log(BondPrice(zc, s + h)) - std::log(BondPrice(zc, s - h))) / (-2.0 * h);
  // At t = 0.005, 1e-3 t is only 5e-6, so hs is 1e-4 and the rounding falls to about 1e-8. As ss
  // is at least hs, the lowest date read is not negative.
  const double hs = std::fmax(1e-4, 1e-3 * t), ss = std::fmax(t, hs);
  const double lp = std::log(BondPrice(zc, ss + hs)), l0 = std::log(BondPrice(zc, ss)),
               lm = std::log(BondPrice(zc, ss - hs));
  *fp = -(lp - 2.0 * l0 + lm) / (hs * hs);
}

// The forward rate at t by a central difference of log P (h = 1e-5 t; at
// t = 0 taken at 1e-5 with h = 1e-5).
double forward_at(const ZCMarketData *zc, double t) {
  double s = t, h = 1e-5 * t;
  if (!(t > 0.0)) {
    s = 1e-5;
    h = 1e-5;
  }
  return (std::log(BondPrice(zc, s + h)) - std::log(BondPrice(zc, s - h))) / (-2.0 * h);
}

// The forward rate at t and its change over [t, t + dt] per unit time.
void forward_and_step_slope(const ZCMarketData *zc, double t, double dt, double *f, double *fp) {
  *f = forward_at(zc, t);
  *fp = (forward_at(zc, t + dt) - *f) / dt;
}

// Ito's formula for y: the drift of r over its volatility sigma r^rho, less half the derivative of
// that volatility. With 0 < rho < 1 and r = 0 the divisions give no finite value, and branch then
// replaces the weight.
double drift(const double *params, double f, double fp, double y, double phi, double shift = 0.0) {
  const double sigma = params[0], rho = params[1], kappa = params[2];
  const double r = y_to_r(params, y);
  return (kappa * (f - r - shift) + phi + fp) / (sigma * std::pow(r, rho)) -
         sigma * rho / (2.0 * std::pow(r, 1.0 - rho));
}

void branch(double m, double lambda, double sqrtdt, double p[3]) {
  double pu = 1.0 / (2.0 * lambda * lambda) + m * sqrtdt / (2.0 * lambda);
  const double pm = 1.0 - 1.0 / (lambda * lambda);
  // Written as a negation so that a NaN pu is caught too. With lambda^2 = 1.5 and m = 0 all three
  // weights are 1/3.
  if (!(pu >= 1e-10 && pu <= 1.0)) pu = pm;
  p[0] = pu;
  p[1] = pm;
  p[2] = 1.0 - pu - pm;
}

double line(double x0, double v0, double x1, double v1, double x) {
  return v0 + (v1 - v0) * (x - x0) / (x1 - x0);
}

bool node_ok(int i, int j) { return i >= 1 && j >= 0 && j <= 2 * i; }

// Grid T1 is moved onto, as the uniform grid does it; -1 when out of range.
int place(TreeLRS1D *tree, double h, double T1) {
  const int K = rate_grid_place(tree->t, tree->N, h, T1);
  if (K < 0) kova_vect_free(&tree->t);
  return K;
}

}  // namespace

int SetTimegridLRS1D(TreeLRS1D *tree, int N, double T0, double T) {
  // The last test keeps T0 before the final date (N + 1) T / N: with T = 1 and N = 4, T0 = 1.25 is
  // refused. The negated forms also refuse NaN.
  if (N < 1 || !(T > 0.0) || !(T0 >= 0.0) || !(T0 / (T / N) < N + 1.0)) {
    kova_vect_free(&tree->t);
    return -1;
  }
  if (rate_grid_uniform(grid_of(tree), N, T) != QUORVEL_OK) return -1;
  return rate_grid_place(tree->t, N, T / N, T0);
}

int SetTimegridCapLRS1D(TreeLRS1D *tree, int NtY, double T1, double T0, double T, double period) {
  if (rate_grid_tenor(grid_of(tree), NtY, T0, T, period) != QUORVEL_OK) return -1;
  return place(tree, period / NtY, T1);
}

int SetTimegridZCbondLRS1D(TreeLRS1D *tree, int N, double T1, double T2, double T) {
  return rate_grid_two_dates(grid_of(tree), N, T1, T2, T);
}

double r_to_y(const double *params, double r) {
  const double sigma = params[0], rho = params[1];
  if (rho == 1.0) return std::log(r) / sigma;
  return std::pow(r, 1.0 - rho) / ((1.0 - rho) * sigma);
}

double y_to_r(const double *params, double y) {
  const double sigma = params[0], rho = params[1];
  if (rho == 1.0) return std::exp(sigma * y);
  const double base = y * (1.0 - rho) * sigma;
  // Without this cut, rho = 0.5 would square a negative base and turn -0.2 into a rate of 0.04.
  // The self-comparison lets a NaN through as NaN instead of 0.
  if (rho < 1.0 && !(base > 0.0)) return base == base ? 0.0 : kNaN;
  return std::pow(base, 1.0 / (1.0 - rho));
}

double mean(const ZCMarketData *zc, const double *params, double t, double y, double phi) {
  double f, fp;
  // Takes the slope at the single date t, whereas the tree's own weights use the change of the
  // forward over the step.
  forward_and_slope(zc, t, &f, &fp);
  return drift(params, f, fp, y, phi);
}

double probabilities(const double *params, const ZCMarketData *zc, KovaVect *out, double t,
                     double y, double phi, double lambda, double sqrtdt) {
  return probabilities_shifted(params, zc, out, t, y, phi, lambda, sqrtdt, 0.0);
}

double probabilities_shifted(const double *params, const ZCMarketData *zc, KovaVect *out, double t,
                             double y, double phi, double lambda, double sqrtdt, double shift) {
  double f, fp, p[3];
  forward_and_step_slope(zc, t, sqrtdt * sqrtdt, &f, &fp);
  const double m = drift(params, f, fp, y, phi, shift);
  if (shift == 0.0) {
    branch(m, lambda, sqrtdt, p);
  } else {
    // A drift beyond what the branches can carry takes the nearest
    // admissible weights (all the mass off the far branch), on either side.
    const double pm = 1.0 - 1.0 / (lambda * lambda);
    const double pu = 1.0 / (2.0 * lambda * lambda) + m * sqrtdt / (2.0 * lambda);
    // NaN is tested first because clamp would return it unchanged. The upper bound 1 - pm keeps pd
    // from going negative: with lambda^2 = 1.5, a pu of 0.9 becomes 2/3, leaving pm = 1/3 and pd =
    // 0.
    p[0] = std::isnan(pu) ? pm : std::clamp(pu, 0.0, 1.0 - pm);
    p[1] = pm;
    p[2] = 1.0 - p[0] - pm;
  }
  out->array[0] = p[0];
  out->array[1] = p[1];
  out->array[2] = p[2];
  return p[0];
}

// One forward pass over the grid. The parameter, curve and size checks come before the old phi is
// freed, so a refusal there leaves it in place; the finiteness check can only come after the new
// one is filled.
int SetTreeLRS1D(TreeLRS1D *tree, const double *params, const ZCMarketData *zc) {
  int status = rate_grid_check(tree->t, tree->N);
  if (status != QUORVEL_OK) return status;
  const double sigma = params[0], rho = params[1], kappa = params[2], lambda = params[3];
  if (!(sigma > 0.0) || !std::isfinite(sigma) || !std::isfinite(rho) || !std::isfinite(kappa))
    return tree_refuse("sigma must be positive, rho and kappa finite");
  if (!(lambda > 1.0) || !std::isfinite(lambda))
    return tree_refuse("lambda must be greater than 1");
  const int N = tree->N;
  const double *t = tree->t->array;
  for (int k = 1; k <= N + 1; k++) {
    const double P = BondPrice(zc, t[k]);
    if (!(P > 0.0) || !std::isfinite(P))
      return tree_refuse("the zero-coupon curve is not positive on the grid");
  }
  const std::size_t nphi = quorvel_bytes(static_cast<long long>(N) * N, sizeof(double));
  status = quorvel_check_budget(
      quorvel_size_sum(nphi, quorvel_bytes(4 * (2LL * N + 3), sizeof(double))));
  if (status != QUORVEL_OK) return status;
  // The vector's size is computed below as the int product N * N, which fits up to N = 46340.
  if (static_cast<long long>(N) * N > std::numeric_limits<int>::max())
    return tree_refuse("too many time steps");
  const double r0 = -std::log(BondPrice(zc, t[1])) / (t[1] - t[0]);
  const double y0 = r_to_y(params, r0);
  if (!std::isfinite(y0))
    return tree_refuse("the initial short rate has no image in the transformed variable");

  kova_vect_free(&tree->phi);
  tree->phi = kova_vect_create(N * N);
  if (tree->phi == nullptr) return MEMORY_ALLOCATION_FAILURE;
  double *phi = tree->phi->array;
  const std::size_t width = 2 * static_cast<std::size_t>(N) + 3;
  std::vector<double> W(width, 0.0), F(width, 0.0), Wn(width), Sn(width);
  // W holds the probability of reaching each node and F the mean phi arriving there; the root
  // starts with certainty and no accumulated variance.
  W[0] = 1.0;
  F[0] = 0.0;
  for (int M = 0; M < N; M++) {
    const double dt = t[M + 1] - t[M], sqrtdt = std::sqrt(dt);
    double f, fp;
    forward_and_step_slope(zc, t[M], dt, &f, &fp);
    std::fill(Wn.begin(), Wn.begin() + 2 * M + 3, 0.0);
    std::fill(Sn.begin(), Sn.begin() + 2 * M + 3, 0.0);
    for (int O = 0; O <= 2 * M; O++) {
      const double y = y0 + (M - O) * lambda * sqrtdt;
      double p[3];
      // Paths meeting at a node share the drift taken at their mean phi, so a single phi leaves
      // each node however many arrive.
      branch(drift(params, f, fp, y, F[O]), lambda, sqrtdt, p);
      const double r = y_to_r(params, y);
      const double g =
          F[O] * (1.0 - 2.0 * kappa * dt) + sigma * sigma * std::pow(r, 2.0 * rho) * dt;
      // Earlier steps hold 1 + 3 + ... + (2M - 1) = M^2 values, hence the offset: node 3 of step 2
      // is entry 7. The product is 64-bit.
      phi[static_cast<long long>(M) * M + O] = g;
      for (int b = 0; b < 3; b++) {
        Wn[O + b] += W[O] * p[b];
        Sn[O + b] += W[O] * g * p[b];
      }
    }
    // The top node has a single parent, whose phi it takes when its weight
    // is too small to divide by.
    F[0] = Wn[0] > 1e-20 ? Sn[0] / Wn[0] : phi[static_cast<long long>(M) * M];
    // Runs upward in O because a node with negligible weight copies its neighbour's value, already
    // updated for step M + 1. The old F is no longer needed once the loop over nodes has ended.
    for (int O = 1; O <= 2 * M + 2; O++) F[O] = Wn[O] > 1e-20 ? Sn[O] / Wn[O] : F[O - 1];
    W.swap(Wn);
  }
  for (long long k = 0; k < static_cast<long long>(N) * N; k++)
    if (!std::isfinite(phi[k])) return tree_refuse("a path variable is not finite");
  return QUORVEL_OK;
}

// Slot k is the k-th parent in step i - 1, highest first. Parents of j run from j - 2 to j, cut to
// the nodes that exist: for i = 3, j = 3 they are 1, 2, 3, at phi[5], phi[6], phi[7].
double phi_value(const TreeLRS1D *tree, int i, int j, int k) {
  return tree->phi->array[static_cast<long long>(i - 1) * (i - 1) + std::max(j - 2, 0) + k];
}

int number_phi_in_box(int i, int j) {
  if (i == 1 || j == 0 || j == 2 * i) return 1;
  if (j == 1 || j == 2 * i - 1) return 2;
  return 3;
}

// Nodes 0 and 1 take 1 + 2 slots and later inner ones 3 each, so node j starts at 3j - 3. For i =
// 3, node 5 has only slots 12 and 13, which puts the last node at 14 = 6i - 4 rather than 15.
int index_tree(int i, int j, int k) {
  if (j == 0) return 0;
  if (j == 2 * i) return 6 * i - 4;
  if (j == 1) return k + 1;
  return k + 3 * j - 3;
}

double Interpolation(const TreeLRS1D *tree, int i, int j, const KovaVect *V, double x) {
  if (!node_ok(i, j) || tree->phi == nullptr) return kNaN;
  const double *v = V->array;
  const int slots = number_phi_in_box(i, j);
  const double V1 = v[index_tree(i, j, 0)];
  if (slots == 1) return V1;
  const double G = phi_value(tree, i, j, 0), H = phi_value(tree, i, j, 1);
  const double V2 = v[index_tree(i, j, 1)];
  if (slots == 2) return std::fabs(G - H) < 1e-6 ? V1 : line(G, V1, H, V2, x);
  const double M = phi_value(tree, i, j, 2), V3 = v[index_tree(i, j, 2)];
  if (std::fabs(G - M) < 1e-6) return V3;
  if (std::fabs(H - M) < 1e-6) return line(G, V1, H, V2, x);
  if (std::fabs(G - H) < 1e-6) return line(H, V2, M, V3, x);
  // Lagrange's quadratic through the three slots: at x = G only V1 remains. The tests above keep
  // each denominator away from zero, and an x outside the slots is extrapolated.
  return V1 * (x - H) * (x - M) / ((G - H) * (G - M)) +
         V2 * (x - G) * (x - M) / ((H - G) * (H - M)) +
         V3 * (x - G) * (x - H) / ((M - G) * (M - H));
}

double MeanPrice(const TreeLRS1D *, int i, int j, const KovaVect *V) {
  if (!node_ok(i, j)) return kNaN;
  const int slots = number_phi_in_box(i, j);
  double s = 0.0;
  for (int k = 0; k < slots; k++) s += V->array[index_tree(i, j, k)];
  return s / slots;
}

int indiceTimeLRS1D(const TreeLRS1D *tree, double s) {
  return rate_index_time_up(tree->t, tree->N, s);
}

int DeleteTimegridLRS1D(TreeLRS1D *tree) {
  kova_vect_free(&tree->t);
  return 1;
}

int DeleteTreeLRS1D(TreeLRS1D *tree) {
  kova_vect_free(&tree->phi);
  kova_vect_free(&tree->t);
  return 1;
}
