#include "common/math/rates/tree_hw2d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/error_msg.h"
#include "common/math/rates/rate_grid.h"
#include "common/math/rates/tree_short_rate.h"
#include "common/memory_budget.h"
#include "kova/kova_specfun.h"

namespace {

int tree_refuse(const char *why) {
  std::printf("Two-factor Hull-White tree: %s\n", why);
  std::fflush(stdout);
  return COMPUTATION_FAILED;
}

RateGridRef grid_of(TreeHW2D *tree) { return RateGridRef{&tree->T, &tree->N, &tree->t}; }

// Derived quantities of the five model parameters.
struct Hw2dParams {
  double a, b, sigma_u, sigma_x, rho_xy, c;  // c = 1 / (b - a)
};

int read_params(const double *params, Hw2dParams *p) {
  const double a = params[0], sigma_r = params[1], sigma_u = params[2], b = params[3],
               rho = params[4];
  if (!std::isfinite(a) || !std::isfinite(b) || a == b)
    return tree_refuse("the two mean-reversion speeds must be finite and different");
  if (!(sigma_r >= 0.0) || !(sigma_u > 0.0) || !std::isfinite(sigma_r) || !std::isfinite(sigma_u))
    return tree_refuse("the volatilities must be finite, sigma_u positive");
  if (!(std::fabs(rho) <= 1.0)) return tree_refuse("the correlation must lie in [-1, 1]");
  p->a = a;
  p->b = b;
  p->sigma_u = sigma_u;
  p->c = 1.0 / (b - a);
  const double v =
      sigma_r * sigma_r + sigma_u * sigma_u * p->c * p->c + 2.0 * rho * sigma_r * sigma_u * p->c;
  p->sigma_x = std::sqrt(v);
  if (!(p->sigma_x > 0.0) || !std::isfinite(p->sigma_x))
    return tree_refuse("the volatility of x vanishes");
  p->rho_xy = std::clamp((sigma_u * p->c + rho * sigma_r) / p->sigma_x, -1.0, 1.0);
  return QUORVEL_OK;
}

// Joint probabilities out[3 row + column] (row: x branch, column: y branch;
// 0 down, 1 middle, 2 up) of the one-factor laws px and py (down, middle,
// up), corrected for the correlation.
inline void joint_probas(double out[9], const double px[3], const double py[3], double rho_xy) {
  const double pd_x = px[0], pm_x = px[1], pu_x = px[2];
  const double pd_y = py[0], pm_y = py[1], pu_y = py[2];
  double eps;
  if (rho_xy > 0.0) {
    eps = std::min({rho_xy / 36.0, pm_y * pd_x / 4.0, pm_x * pd_y / 4.0, pm_x * pu_y / 4.0,
                    pm_y * pu_x / 4.0, pu_y * pd_x, pu_x * pd_y});
    static const double C[9] = {5, -4, -1, -4, 8, -4, -1, -4, 5};
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 3; c++) out[3 * r + c] = px[r] * py[c] + eps * C[3 * r + c];
  } else {
    eps = std::min({rho_xy / -36.0, pm_y * pd_x / 4.0, pm_x * pu_y / 4.0, pm_x * pd_y / 4.0,
                    pm_y * pu_x / 4.0, pu_y * pu_x, pd_y * pd_x});
    static const double C[9] = {-1, -4, 5, -4, 8, -4, 5, -4, -1};
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 3; c++) out[3 * r + c] = px[r] * py[c] + eps * C[3 * r + c];
  }
}

inline void one_factor(double p[3], double eta) {
  p[2] = ProbaUp(eta);
  p[1] = ProbaMiddle(eta);
  p[0] = ProbaDown(eta);
}

// Space steps and branching ratios of every step of a built grid.
struct Hw2dSteps {
  std::vector<double> dx, dy, mu_x, mu_y;  // mu of step i maps step i to i + 1
};

void compute_steps(const TreeHW2D *tree, const Hw2dParams &p, int last, Hw2dSteps *s) {
  const double *t = tree->t->array;
  s->dx.assign(last + 1, 0.0);
  s->dy.assign(last + 1, 0.0);
  s->mu_x.assign(last + 1, 0.0);
  s->mu_y.assign(last + 1, 0.0);
  for (int i = 1; i <= last; i++) {
    s->dx[i] = delta_xHW2D(t[i] - t[i - 1], p.a, p.sigma_x);
    s->dy[i] = delta_xHW2D(t[i] - t[i - 1], p.b, p.sigma_u);
  }
  for (int i = 1; i < last; i++) {
    const double dt = t[i + 1] - t[i];
    s->mu_x[i] = std::exp(-p.a * dt) * s->dx[i] / s->dx[i + 1];
    s->mu_y[i] = std::exp(-p.b * dt) * s->dy[i] / s->dy[i + 1];
  }
}

// Per-level tables of one factor: successor centre and one-factor law of
// each index, and the factor's part of the one-period discount.
struct FactorLevel {
  std::vector<int> k;
  std::vector<double> p;  // 3 per index
  std::vector<double> disc;
  void reserve(long long width) {
    k.resize(width);
    p.resize(3 * width);
    disc.resize(width);
  }
  void fill(int lo, int hi, double mu, double step, double rate_per_index, double dt) {
    for (int j = lo; j <= hi; j++) {
      const double m = j * mu;
      const int kc = kova_iround(m);
      k[j - lo] = kc;
      one_factor(&p[3 * (j - lo)], m - kc);
      disc[j - lo] = std::exp(-j * step * rate_per_index * dt);
    }
  }
};

}  // namespace

int SetTimegridHW2D(TreeHW2D *tree, int N, double T) {
  return rate_grid_uniform(grid_of(tree), N, T);
}

int SetTimegridHW2D_Cap(TreeHW2D *tree, int NtY, double T0, double T, double period) {
  return rate_grid_tenor(grid_of(tree), NtY, T0, T, period);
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
  double px[3], py[3];
  one_factor(px, eta_x);
  one_factor(py, eta_y);
  joint_probas(tree->probas->array, px, py, rho_xy);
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
  Hw2dSteps s;
  compute_steps(tree, p, N + 1, &s);
  for (int i = 1; i <= N + 1; i++)
    if (!std::isfinite(s.mu_x[i - 1]) || !std::isfinite(s.mu_y[i - 1]) || !(s.dx[i] > 0.0) ||
        !(s.dy[i] > 0.0))
      return tree_refuse("the space steps are not positive");

  // Bounds first: they depend on the grid only, so the level arrays are
  // sized once.
  std::vector<int> lx(N + 1), hx(N + 1), ly(N + 1), hy(N + 1);
  lx[0] = hx[0] = ly[0] = hy[0] = 0;
  long long wx = 1, wy = 1, nodes = 1;
  for (int i = 0; i < N; i++) {
    lx[i + 1] = kova_iround(lx[i] * s.mu_x[i]) - 1;
    hx[i + 1] = kova_iround(hx[i] * s.mu_x[i]) + 1;
    ly[i + 1] = kova_iround(ly[i] * s.mu_y[i]) - 1;
    hy[i + 1] = kova_iround(hy[i] * s.mu_y[i]) + 1;
    const long long nx = hx[i + 1] - lx[i + 1] + 1, ny = hy[i + 1] - ly[i + 1] + 1;
    wx = std::max(wx, nx);
    wy = std::max(wy, ny);
    nodes = std::max(nodes, nx * ny);
  }
  status = quorvel_check_budget(quorvel_size_sum(quorvel_bytes(2 * nodes, sizeof(double)),
                                                 quorvel_bytes(5 * (wx + wy), sizeof(double))));
  if (status != QUORVEL_OK) return status;

  kova_vect_int_free(&tree->jmin_y);
  kova_vect_int_free(&tree->jmax_y);
  kova_vect_int_free(&tree->jmin_x);
  kova_vect_int_free(&tree->jmax_x);
  kova_mat_free(&tree->probas);
  kova_vect_free(&tree->alpha);
  tree->jmin_y = kova_vect_int_create_from_ptr(N + 1, ly.data());
  tree->jmax_y = kova_vect_int_create_from_ptr(N + 1, hy.data());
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

  // Arrow-Debreu prices of the current and the next level, row-major.
  std::vector<double> Q(nodes), Qn(nodes);
  Q[0] = 1.0;
  FactorLevel fx, fy;
  fx.reserve(wx);
  fy.reserve(wy);
  std::vector<double> ex(wx), ey(wy);
  for (int i = 0; i < N; i++) {
    const double dt = t[i + 1] - t[i];
    const int nyi = hy[i] - ly[i] + 1;
    const int nx1 = hx[i + 1] - lx[i + 1] + 1, ny1 = hy[i + 1] - ly[i + 1] + 1;
    // The discount of node (jx, jy) is exp(-alpha dt) exp(-jx dx dt) exp(jy dy dt / (b - a)).
    fx.fill(lx[i], hx[i], s.mu_x[i], s.dx[i], 1.0, dt);
    fy.fill(ly[i], hy[i], s.mu_y[i], s.dy[i], -p.c, dt);
    const double da = std::exp(-alpha[i] * dt);
    std::fill(Qn.begin(), Qn.begin() + static_cast<long long>(nx1) * ny1, 0.0);
    double pr[9];
    for (int jx = lx[i]; jx <= hx[i]; jx++) {
      const int ix = jx - lx[i];
      const int kx = fx.k[ix];
      const double dxr = da * fx.disc[ix];
      const double *qrow = &Q[static_cast<long long>(ix) * nyi];
      for (int iy = 0; iy < nyi; iy++) {
        const double q = qrow[iy] * dxr * fy.disc[iy];
        joint_probas(pr, &fx.p[3 * ix], &fy.p[3 * iy], p.rho_xy);
        double *dst =
            &Qn[static_cast<long long>(kx - 1 - lx[i + 1]) * ny1 + (fy.k[iy] - 1 - ly[i + 1])];
        for (int r = 0; r < 3; r++, dst += ny1) {
          dst[0] += q * pr[3 * r];
          dst[1] += q * pr[3 * r + 1];
          dst[2] += q * pr[3 * r + 2];
        }
      }
    }
    const double dtn = t[i + 2] - t[i + 1];
    for (int kx = lx[i + 1]; kx <= hx[i + 1]; kx++)
      ex[kx - lx[i + 1]] = std::exp(-kx * s.dx[i + 1] * dtn);
    for (int ky = ly[i + 1]; ky <= hy[i + 1]; ky++)
      ey[ky - ly[i + 1]] = std::exp(ky * s.dy[i + 1] * p.c * dtn);
    double S = 0.0;
    for (int ix = 0; ix < nx1; ix++) {
      double row = 0.0;
      const double *qrow = &Qn[static_cast<long long>(ix) * ny1];
      for (int iy = 0; iy < ny1; iy++) row += qrow[iy] * ey[iy];
      S += row * ex[ix];
    }
    alpha[i + 1] = std::log(S / P[i + 2]) / dtn;
    Q.swap(Qn);
  }
  for (int i = 0; i <= N; i++)
    if (!std::isfinite(alpha[i])) return tree_refuse("the fitted shift is not finite");
  return QUORVEL_OK;
}

int BackwardIterationHW2D(const TreeHW2D *tree, const double *params, const ZCMarketData *,
                          KovaMat *work, KovaMat *values, int n, int m) {
  if (n <= m) return QUORVEL_OK;
  if (tree->t == nullptr || tree->jmin_x == nullptr || tree->jmax_x == nullptr ||
      tree->jmin_y == nullptr || tree->jmax_y == nullptr || tree->alpha == nullptr)
    return tree_refuse("the tree is not built");
  if (m < 0 || n > tree->N) return tree_refuse("steps out of the tree");
  Hw2dParams p;
  int status = read_params(params, &p);
  if (status != QUORVEL_OK) return status;
  const int *lx = tree->jmin_x->array, *hx = tree->jmax_x->array;
  const int *ly = tree->jmin_y->array, *hy = tree->jmax_y->array;
  if (values->m != hx[n] - lx[n] + 1 || values->n != hy[n] - ly[n] + 1)
    return tree_refuse("the value array does not match its step");
  const double *t = tree->t->array, *alpha = tree->alpha->array;
  Hw2dSteps s;
  compute_steps(tree, p, n, &s);
  int wx = 1, wy = 1;
  for (int i = m; i < n; i++) {
    wx = std::max(wx, hx[i] - lx[i] + 1);
    wy = std::max(wy, hy[i] - ly[i] + 1);
  }
  FactorLevel fx, fy;
  fx.reserve(wx);
  fy.reserve(wy);
  KovaMat *src = values, *dst = work;
  double pr[9];
  for (int i = n; i > m; i--) {
    const double dt = t[i] - t[i - 1];
    const int nx0 = hx[i - 1] - lx[i - 1] + 1, ny0 = hy[i - 1] - ly[i - 1] + 1;
    const int ny1 = hy[i] - ly[i] + 1;
    if (kova_mat_resize(dst, nx0, ny0) != 0) return MEMORY_ALLOCATION_FAILURE;
    fx.fill(lx[i - 1], hx[i - 1], s.mu_x[i - 1], s.dx[i - 1], 1.0, dt);
    fy.fill(ly[i - 1], hy[i - 1], s.mu_y[i - 1], s.dy[i - 1], -p.c, dt);
    const double da = std::exp(-alpha[i - 1] * dt);
    const double *V = src->array;
    double *W = dst->array;
    for (int ix = 0; ix < nx0; ix++) {
      const double dxr = da * fx.disc[ix];
      const long long row0 = static_cast<long long>(fx.k[ix] - 1 - lx[i]) * ny1;
      for (int iy = 0; iy < ny0; iy++) {
        joint_probas(pr, &fx.p[3 * ix], &fy.p[3 * iy], p.rho_xy);
        const double *v = &V[row0 + (fy.k[iy] - 1 - ly[i])];
        double sum = 0.0;
        for (int r = 0; r < 3; r++, v += ny1)
          sum += pr[3 * r] * v[0] + pr[3 * r + 1] * v[1] + pr[3 * r + 2] * v[2];
        W[static_cast<long long>(ix) * ny0 + iy] = sum * dxr * fy.disc[iy];
      }
    }
    KovaMat *tmp = src;
    src = dst;
    dst = tmp;
  }
  kova_mat_clone(src == values ? work : values, src);
  return QUORVEL_OK;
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
