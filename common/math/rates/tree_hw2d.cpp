#include "common/math/rates/tree_hw2d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/error_msg.h"
#include "common/math/rates/rate_grid.h"
#include "common/math/rates/tree_short_rate.h"
#include "common/memory_budget.h"

namespace {

// Standard deviations of a factor's law that its range covers.
constexpr double kSpread = 7.0;
// Largest offset of a branch's mean from its central node: below
// sqrt(2/3) the three weights stay non-negative. Only the outermost nodes,
// which branch inwards, can need more; they keep this offset.
constexpr double kMaxOffset = 0.8;
// Conditional variance of z kept at least this fraction of that of u: x and
// u correlated within 5e-5 of +-1 over a step are branched as so correlated
// (the range of z in nodes grows as the inverse square root of this).
constexpr double kResidualFloor = 1e-4;
// Dates of a grid closer than this (per year) count as one.
constexpr double kDateRounding = 1e-9;

int tree_refuse(const char *why) {
  std::printf("Two-factor Hull-White tree: %s\n", why);
  std::fflush(stdout);
  return COMPUTATION_FAILED;
}

RateGridRef grid_of(TreeHW2D *tree) { return RateGridRef{&tree->T, &tree->N, &tree->t}; }

// The model in the tree's factors.
struct Hw2dParams {
  double a, b, sx, su, rho_xu, c;  // c = 1 / (b - a)
};

int read_params(const double *params, Hw2dParams *p) {
  const double a = params[0], sigma_r = params[1], sigma_u = params[2], b = params[3],
               rho = params[4];
  if (!std::isfinite(a) || !std::isfinite(b) || a == b)
    return tree_refuse("the two mean-reversion speeds must be finite and different");
  if (!(sigma_r >= 0.0) || !(sigma_u >= 0.0) || !std::isfinite(sigma_r) ||
      !std::isfinite(sigma_u))
    return tree_refuse("the volatilities must be finite and not negative");
  if (!(std::fabs(rho) <= 1.0)) return tree_refuse("the correlation must lie in [-1, 1]");
  p->a = a;
  p->b = b;
  p->su = sigma_u;
  p->c = 1.0 / (b - a);
  const double v =
      sigma_r * sigma_r + sigma_u * sigma_u * p->c * p->c + 2.0 * rho * sigma_r * sigma_u * p->c;
  p->sx = std::sqrt(std::fmax(v, 0.0));
  if (!std::isfinite(p->sx)) return tree_refuse("the volatility of x is not finite");
  p->rho_xu = p->sx > 0.0 && sigma_u > 0.0
                  ? std::clamp((sigma_u * p->c + rho * sigma_r) / p->sx, -1.0, 1.0)
                  : 0.0;
  return QUORVEL_OK;
}

// (1 - exp(-k s)) / k, s at k = 0: the variance factor of an
// Ornstein-Uhlenbeck factor of speed k / 2 over s.
double decay(double k, double s) {
  const double ks = k * s;
  return std::fabs(ks) < 1e-12 ? s : -std::expm1(-ks) / k;
}

// Conditional (or, over [0, s], marginal) covariances of x and u over s.
struct Cov {
  double xx, uu, xu;
};
Cov covariance(const Hw2dParams &p, double s) {
  return {p.sx * p.sx * decay(2.0 * p.a, s), p.su * p.su * decay(2.0 * p.b, s),
          p.rho_xu * p.sx * p.su * decay(p.a + p.b, s)};
}

// The node spacing of step k: dx, dz and beta from the step t[k-1]..t[k];
// all 0 at step 0.
struct Spacing {
  double dx, dz, beta;
};
Spacing spacing(const Hw2dParams &p, const double *t, int k) {
  if (k == 0) return {0.0, 0.0, 0.0};
  const Cov v = covariance(p, t[k] - t[k - 1]);
  const double beta = v.xx > 0.0 ? v.xu / v.xx : 0.0;
  const double vz = std::fmax(v.xx > 0.0 ? v.uu - v.xu * beta : v.uu, kResidualFloor * v.uu);
  return {std::sqrt(3.0 * v.xx), std::sqrt(3.0 * vz), beta};
}

// The branching from step k to step k + 1, in units of the node spacing of
// step k + 1: x' = i mu_x, z' = j mu_z + i g_z around their central nodes;
// and the discount of node (i, j) of step k: exp(-(alpha + i rx + j rz) dt).
struct Step {
  Spacing s0, s1;
  double dt, mu_x, mu_z, g_z, rx, rz;
};
Step step(const Hw2dParams &p, const double *t, int k) {
  Step s;
  s.s0 = spacing(p, t, k);
  s.s1 = spacing(p, t, k + 1);
  s.dt = t[k + 1] - t[k];
  const double ea = std::exp(-p.a * s.dt), eb = std::exp(-p.b * s.dt);
  s.mu_x = s.s1.dx > 0.0 ? ea * s.s0.dx / s.s1.dx : 0.0;
  s.mu_z = s.s1.dz > 0.0 ? eb * s.s0.dz / s.s1.dz : 0.0;
  // u' = eb u, x' = ea x: z' = eb (z + beta0 x) - beta1 ea x.
  s.g_z = s.s1.dz > 0.0 ? s.s0.dx * (s.s0.beta * eb - s.s1.beta * ea) / s.s1.dz : 0.0;
  // The discount over the step is the model's, given the factors at its
  // start: the integral of x - c u over dt has the mean x B_a - c u B_b,
  // B_k = (1 - exp(-k dt)) / k; its variance, like the shift, is fitted.
  const double la = decay(p.a, s.dt) / s.dt, lb = decay(p.b, s.dt) / s.dt;
  s.rx = s.s0.dx * (la - p.c * s.s0.beta * lb);
  s.rz = -p.c * s.s0.dz * lb;
  return s;
}

// The central successor of a branch of mean m within the range [lo, hi] of
// the next step, and its weights (down, middle, up).
inline int branch(double m, int lo, int hi, double w[3]) {
  const int k = std::clamp(static_cast<int>(std::floor(m + 0.5)), lo + 1, hi - 1);
  const double e = std::clamp(m - k, -kMaxOffset, kMaxOffset), e2 = 0.5 * e * e;
  w[0] = 1.0 / 6.0 + e2 - 0.5 * e;
  w[1] = 2.0 / 3.0 - 2.0 * e2;
  w[2] = 1.0 / 6.0 + e2 + 0.5 * e;
  return k;
}

int round_half_up(double m) { return static_cast<int>(std::floor(m + 0.5)); }

// Half-width of a factor's range at a step: kSpread standard deviations, at
// least one node.
long long half_width(double sd, double d) {
  if (!(d > 0.0)) return 1;
  return std::max(1LL, static_cast<long long>(std::ceil(std::fmin(kSpread * sd / d, 1e9))));
}

bool built(const TreeHW2D *tree) {
  return tree->t != nullptr && tree->jmin_x != nullptr && tree->jmax_x != nullptr &&
         tree->jmin_y != nullptr && tree->jmax_y != nullptr && tree->alpha != nullptr;
}

}  // namespace

int SetTimegridHW2D(TreeHW2D *tree, int N, double T) {
  return rate_grid_uniform(grid_of(tree), N, T);
}

int SetTimegridHW2D_Cap(TreeHW2D *tree, int NtY, double T0, double T, double period) {
  return rate_grid_tenor(grid_of(tree), NtY, T0, T, period);
}

int SetTimegridHW2D_Dates(TreeHW2D *tree, int N, double T, const double *dates, int n) {
  if (N < 1) {
    kova_vect_free(&tree->t);
    return STEP_NUMBER_TOO_SMALL;
  }
  if (!(T > 0.0) || !std::isfinite(T) || n < 0 || (n > 0 && dates == nullptr)) {
    kova_vect_free(&tree->t);
    return tree_refuse("a grid needs a positive final time");
  }
  const double tol = kDateRounding * std::fmax(1.0, T);
  std::vector<double> knots{0.0};
  std::vector<double> inside;
  for (int i = 0; i < n; i++)
    if (dates[i] > tol && dates[i] < T - tol) inside.push_back(dates[i]);
  std::sort(inside.begin(), inside.end());
  for (double d : inside)
    if (d - knots.back() > tol) knots.push_back(d);
  knots.push_back(T);
  std::vector<long long> steps(knots.size() - 1);
  long long total = 0;
  for (std::size_t s = 0; s + 1 < knots.size(); s++) {
    const double share = std::round(N * (knots[s + 1] - knots[s]) / T);
    steps[s] = std::max(1LL, static_cast<long long>(std::fmin(share, 1e9)));
    total += steps[s];
  }
  if (total > 100000000LL) {
    kova_vect_free(&tree->t);
    return tree_refuse("too many time steps");
  }
  kova_vect_free(&tree->t);
  if (int status = quorvel_check_budget(quorvel_bytes(total + 2, sizeof(double)))) return status;
  tree->t = kova_vect_create(static_cast<int>(total) + 2);
  if (tree->t == nullptr) return MEMORY_ALLOCATION_FAILURE;
  tree->N = static_cast<int>(total);
  tree->T = T;
  double *t = tree->t->array;
  int k = 0;
  t[0] = 0.0;
  for (std::size_t s = 0; s < steps.size(); s++) {
    const double h = (knots[s + 1] - knots[s]) / static_cast<double>(steps[s]);
    for (long long m = 1; m < steps[s]; m++) t[++k] = knots[s] + m * h;
    t[++k] = knots[s + 1];
  }
  // One more step of the last length, for the rate of the last step.
  t[k + 1] = T + (T - t[k - 1]);
  return QUORVEL_OK;
}

double delta_xHW2D(double dt, double k, double s) { return rate_ou_space_step(dt, k, s); }
// The two-factor tree branches each factor with the one-factor weights.
double ProbaUpHW2D(double eta) { return ProbaUp(eta); }
double ProbaMiddleHW2D(double eta) { return ProbaMiddle(eta); }
double ProbaDownHW2D(double eta) { return ProbaDown(eta); }

int BuildProbasMatrixHW2D(TreeHW2D *tree, double eta_y, double eta_x, double rho_xy) {
  if (tree->probas == nullptr) tree->probas = kova_mat_create(3, 3);
  if (tree->probas == nullptr || kova_mat_resize(tree->probas, 3, 3) != 0)
    return MEMORY_ALLOCATION_FAILURE;
  const double px[3] = {ProbaDown(eta_x), ProbaMiddle(eta_x), ProbaUp(eta_x)};
  const double py[3] = {ProbaDown(eta_y), ProbaMiddle(eta_y), ProbaUp(eta_y)};
  const double pd_x = px[0], pm_x = px[1], pu_x = px[2];
  const double pd_y = py[0], pm_y = py[1], pu_y = py[2];
  double eps;
  const double *C;
  static const double kPositive[9] = {5, -4, -1, -4, 8, -4, -1, -4, 5};
  static const double kNegative[9] = {-1, -4, 5, -4, 8, -4, 5, -4, -1};
  if (rho_xy > 0.0) {
    eps = std::min({rho_xy / 36.0, pm_y * pd_x / 4.0, pm_x * pd_y / 4.0, pm_x * pu_y / 4.0,
                    pm_y * pu_x / 4.0, pu_y * pd_x, pu_x * pd_y});
    C = kPositive;
  } else {
    eps = std::min({rho_xy / -36.0, pm_y * pd_x / 4.0, pm_x * pu_y / 4.0, pm_x * pd_y / 4.0,
                    pm_y * pu_x / 4.0, pu_y * pu_x, pd_y * pd_x});
    C = kNegative;
  }
  double *out = tree->probas->array;
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) out[3 * r + c] = px[r] * py[c] + eps * C[3 * r + c];
  return QUORVEL_OK;
}

int SetTreeHW2D(TreeHW2D *tree, const double *params, const ZCMarketData *zc) {
  int status = rate_grid_check(tree->t, tree->N);
  if (status != QUORVEL_OK) return status;
  Hw2dParams p;
  status = read_params(params, &p);
  if (status != QUORVEL_OK) return status;
  const int N = tree->N;
  const double *t = tree->t->array;
  std::vector<double> P(N + 2);
  for (int k = 1; k <= N + 1; k++) {
    P[k] = BondPrice(zc, t[k]);
    if (!(P[k] > 0.0) || !std::isfinite(P[k]))
      return tree_refuse("the zero-coupon curve is not positive on the grid");
  }

  // Bounds first: they depend on the grid only, so the level arrays are
  // sized once. Each range follows the branches of the corners of the one
  // before (x' is increasing in i, z' linear in i and j), cut at kSpread
  // standard deviations of the factor's law at that date.
  std::vector<int> lx(N + 1), hx(N + 1), lz(N + 1), hz(N + 1);
  lx[0] = hx[0] = lz[0] = hz[0] = 0;
  long long nodes = 1;
  for (int i = 0; i < N; i++) {
    const Step s = step(p, t, i);
    if (!std::isfinite(s.mu_x) || !std::isfinite(s.mu_z) || !std::isfinite(s.g_z) ||
        !std::isfinite(s.s1.dx) || !std::isfinite(s.s1.dz))
      return tree_refuse("the space steps are not finite");
    const Cov law = covariance(p, t[i + 1]);
    const double sd_z = std::sqrt(std::fmax(
        law.uu - 2.0 * s.s1.beta * law.xu + s.s1.beta * s.s1.beta * law.xx, 0.0));
    const long long Jx = half_width(std::sqrt(law.xx), s.s1.dx), Jz = half_width(sd_z, s.s1.dz);
    const long long x_lo = round_half_up(lx[i] * s.mu_x) - 1LL;
    const long long x_hi = round_half_up(hx[i] * s.mu_x) + 1LL;
    double z_min = HUGE_VAL, z_max = -HUGE_VAL;
    for (int ix : {lx[i], hx[i]})
      for (int iz : {lz[i], hz[i]}) {
        z_min = std::fmin(z_min, iz * s.mu_z + ix * s.g_z);
        z_max = std::fmax(z_max, iz * s.mu_z + ix * s.g_z);
      }
    lx[i + 1] = static_cast<int>(std::max(x_lo, -Jx));
    hx[i + 1] = static_cast<int>(std::min(x_hi, Jx));
    lz[i + 1] = static_cast<int>(std::max(static_cast<long long>(std::floor(z_min + 0.5)) - 1, -Jz));
    hz[i + 1] = static_cast<int>(std::min(static_cast<long long>(std::floor(z_max + 0.5)) + 1, Jz));
    const long long n = static_cast<long long>(hx[i + 1] - lx[i + 1] + 1) * (hz[i + 1] - lz[i + 1] + 1);
    nodes = std::max(nodes, n);
  }
  status = quorvel_check_budget(quorvel_size_sum(quorvel_bytes(2 * nodes, sizeof(double)),
                                                 quorvel_bytes(4LL * (N + 1), sizeof(int))));
  if (status != QUORVEL_OK) return status;

  kova_vect_int_free(&tree->jmin_y);
  kova_vect_int_free(&tree->jmax_y);
  kova_vect_int_free(&tree->jmin_x);
  kova_vect_int_free(&tree->jmax_x);
  kova_mat_free(&tree->probas);
  kova_vect_free(&tree->alpha);
  tree->jmin_y = kova_vect_int_create_from_ptr(N + 1, lz.data());
  tree->jmax_y = kova_vect_int_create_from_ptr(N + 1, hz.data());
  tree->jmin_x = kova_vect_int_create_from_ptr(N + 1, lx.data());
  tree->jmax_x = kova_vect_int_create_from_ptr(N + 1, hx.data());
  tree->probas = kova_mat_create_from_zero(3, 3);
  tree->alpha = kova_vect_create(N + 1);
  if (tree->jmin_y == nullptr || tree->jmax_y == nullptr || tree->jmin_x == nullptr ||
      tree->jmax_x == nullptr || tree->probas == nullptr || tree->alpha == nullptr) {
    KovaVect *grid = tree->t;
    tree->t = nullptr;
    DeleteTreeHW2D(tree);
    tree->t = grid;
    return MEMORY_ALLOCATION_FAILURE;
  }
  double *alpha = tree->alpha->array;
  alpha[0] = -std::log(P[1]) / (t[1] - t[0]);

  // Arrow-Debreu prices of the current and the next step, row-major.
  std::vector<double> Q(nodes), Qn(nodes);
  Q[0] = 1.0;
  for (int i = 0; i < N; i++) {
    const Step s = step(p, t, i);
    const int nz0 = hz[i] - lz[i] + 1;
    const int nx1 = hx[i + 1] - lx[i + 1] + 1, nz1 = hz[i + 1] - lz[i + 1] + 1;
    std::fill(Qn.begin(), Qn.begin() + static_cast<long long>(nx1) * nz1, 0.0);
    // The discount of node (i, j) over the step: exp(-(alpha + i rx + j rz) dt).
    const double dz_step = std::exp(-s.rz * s.dt);
    const double dz_first = std::exp(-(alpha[i] + lz[i] * s.rz) * s.dt);
    double wx[3], wz[3];
    for (int jx = lx[i]; jx <= hx[i]; jx++) {
      const int kx = branch(jx * s.mu_x, lx[i + 1], hx[i + 1], wx);
      const double *qrow = &Q[static_cast<long long>(jx - lx[i]) * nz0];
      double *row0 = &Qn[static_cast<long long>(kx - 1 - lx[i + 1]) * nz1 - lz[i + 1]];
      const double z_offset = jx * s.g_z;
      double disc = dz_first * std::exp(-jx * s.rx * s.dt);
      for (int jz = lz[i]; jz <= hz[i]; jz++, disc *= dz_step) {
        const double q = qrow[jz - lz[i]];
        if (q == 0.0) continue;
        const int kz = branch(jz * s.mu_z + z_offset, lz[i + 1], hz[i + 1], wz);
        const double qd = q * disc;
        double *dst = row0 + kz - 1;
        for (int r = 0; r < 3; r++, dst += nz1) {
          const double qr = qd * wx[r];
          dst[0] += qr * wz[0];
          dst[1] += qr * wz[1];
          dst[2] += qr * wz[2];
        }
      }
    }
    // alpha[i + 1] fits the bond maturing at t[i + 2].
    const Step n = step(p, t, i + 1);
    const double ez = std::exp(-n.rz * n.dt);
    double S = 0.0;
    for (int kx = lx[i + 1]; kx <= hx[i + 1]; kx++) {
      const double *qrow = &Qn[static_cast<long long>(kx - lx[i + 1]) * nz1];
      double row = 0.0, f = std::exp(-lz[i + 1] * n.rz * n.dt);
      for (int iz = 0; iz < nz1; iz++, f *= ez) row += qrow[iz] * f;
      S += row * std::exp(-kx * n.rx * n.dt);
    }
    alpha[i + 1] = std::log(S / P[i + 2]) / n.dt;
    Q.swap(Qn);
  }
  for (int i = 0; i <= N; i++)
    if (!std::isfinite(alpha[i])) return tree_refuse("the fitted shift is not finite");
  return QUORVEL_OK;
}

int BackwardIterationHW2D(const TreeHW2D *tree, const double *params, const ZCMarketData *,
                          KovaMat *work, KovaMat *values, int n, int m) {
  if (n <= m) return QUORVEL_OK;
  if (!built(tree)) return tree_refuse("the tree is not built");
  if (m < 0 || n > tree->N) return tree_refuse("steps out of the tree");
  Hw2dParams p;
  int status = read_params(params, &p);
  if (status != QUORVEL_OK) return status;
  const int *lx = tree->jmin_x->array, *hx = tree->jmax_x->array;
  const int *lz = tree->jmin_y->array, *hz = tree->jmax_y->array;
  if (values->m != hx[n] - lx[n] + 1 || values->n != hz[n] - lz[n] + 1)
    return tree_refuse("the value array does not match its step");
  const double *t = tree->t->array, *alpha = tree->alpha->array;
  KovaMat *src = values, *dst = work;
  double wx[3], wz[3];
  for (int i = n; i > m; i--) {
    const Step s = step(p, t, i - 1);
    const int nx0 = hx[i - 1] - lx[i - 1] + 1, nz0 = hz[i - 1] - lz[i - 1] + 1;
    const int nz1 = hz[i] - lz[i] + 1;
    if (kova_mat_resize(dst, nx0, nz0) != 0) return MEMORY_ALLOCATION_FAILURE;
    const double dz_step = std::exp(-s.rz * s.dt);
    const double dz_first = std::exp(-(alpha[i - 1] + lz[i - 1] * s.rz) * s.dt);
    const double *V = src->array;
    double *W = dst->array;
    for (int jx = lx[i - 1]; jx <= hx[i - 1]; jx++) {
      const int kx = branch(jx * s.mu_x, lx[i], hx[i], wx);
      const double *v0 = &V[static_cast<long long>(kx - 1 - lx[i]) * nz1 - lz[i]];
      const double *v1 = v0 + nz1, *v2 = v1 + nz1;
      const double z_offset = jx * s.g_z;
      double disc = dz_first * std::exp(-jx * s.rx * s.dt);
      double *w = &W[static_cast<long long>(jx - lx[i - 1]) * nz0 - lz[i - 1]];
      for (int jz = lz[i - 1]; jz <= hz[i - 1]; jz++, disc *= dz_step) {
        const int kz = branch(jz * s.mu_z + z_offset, lz[i], hz[i], wz);
        const double e0 = wz[0] * v0[kz - 1] + wz[1] * v0[kz] + wz[2] * v0[kz + 1];
        const double e1 = wz[0] * v1[kz - 1] + wz[1] * v1[kz] + wz[2] * v1[kz + 1];
        const double e2 = wz[0] * v2[kz - 1] + wz[1] * v2[kz] + wz[2] * v2[kz + 1];
        w[jz] = (wx[0] * e0 + wx[1] * e1 + wx[2] * e2) * disc;
      }
    }
    std::swap(src, dst);
  }
  if (src != values) kova_mat_clone(values, src);
  else kova_mat_clone(work, src);
  return QUORVEL_OK;
}

int NodesOfStepHW2D(const TreeHW2D *tree, const double *params, int k, NodesHW2D *nodes) {
  if (!built(tree)) return tree_refuse("the tree is not built");
  if (k < 0 || k > tree->N) return tree_refuse("step out of the tree");
  Hw2dParams p;
  if (int status = read_params(params, &p)) return status;
  const Spacing s = spacing(p, tree->t->array, k);
  nodes->imin = tree->jmin_x->array[k];
  nodes->imax = tree->jmax_x->array[k];
  nodes->jmin = tree->jmin_y->array[k];
  nodes->jmax = tree->jmax_y->array[k];
  nodes->alpha = tree->alpha->array[k];
  nodes->dx = s.dx;
  nodes->dz = s.dz;
  nodes->beta = s.beta;
  nodes->c = p.c;
  return QUORVEL_OK;
}

long long MaxNodesHW2D(const TreeHW2D *tree) {
  if (!built(tree)) return 0;
  long long most = 0;
  for (int k = 0; k <= tree->N; k++)
    most = std::max(most, static_cast<long long>(tree->jmax_x->array[k] - tree->jmin_x->array[k] + 1) *
                              (tree->jmax_y->array[k] - tree->jmin_y->array[k] + 1));
  return most;
}

int indiceTimeHW2D(const TreeHW2D *tree, double s) {
  return rate_index_time_down(tree->t, tree->N, s);
}

int DeleteTimegridHW2D(TreeHW2D *tree) {
  kova_vect_free(&tree->t);
  return 1;
}

int DeleteTreeHW2D(TreeHW2D *tree) {
  kova_vect_int_free(&tree->jmin_y);
  kova_vect_int_free(&tree->jmax_y);
  kova_vect_int_free(&tree->jmin_x);
  kova_vect_int_free(&tree->jmax_x);
  kova_vect_free(&tree->alpha);
  kova_mat_free(&tree->probas);
  kova_vect_free(&tree->t);
  return 1;
}
