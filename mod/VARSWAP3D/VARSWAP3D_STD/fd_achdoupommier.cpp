// European call and put in the variance-swap model by finite differences on
// a sparse grid. The unknown is the correction u = price - Black-Scholes
// price at sigma0, a function of the time to maturity, the log-price over
// the forward x and the factors y_1..y_n (n = 1 or 3):
//   u_tau = 1/2 sigma0^2 f^2 (u_xx - u_x) + sum_k kappa_k (u_ykyk - y_k u_yk)
//         + rho sigma0 sum_k sqrt(2 kappa_k) d_yk(f u_x) - 1/2 rho sigma0 sum_k nu_k f u_x
//         + sum_(j<k) sqrt(2 kappa_j) sqrt(2 kappa_k) u_yjyk
//         + 1/2 sigma0^2 (f^2 - 1) S^2 Gamma_BS,
// zero at maturity and on the boundary of [-2, 2] x prod [-A_k, A_k],
// A_k = 4 sqrt(1 - exp(-2 kappa_k T)). The correction is held in the
// hierarchical basis of the grid; the operator is applied one direction at a
// time (make nodal along the direction, difference, back to surpluses), and
// each implicit Euler step is solved by BiCGStab with a diagonal
// preconditioner.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/sparse_grid/sparse_grid.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_bs_impli.h"
#include "kova/kova_iterative.h"
#include "mod/VARSWAP3D/VARSWAP3D_STD/varswap3d_std.h"

namespace {

enum FdApParam { FDAP_TIME_STEPS = 0, FDAP_LEVEL = 1 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_int_var("Level Grid (<10) ", QUORVEL_ATLEASTTWOTYPE, 8)});
constexpr auto kFdapTimeSteps = quorvel_param<int>(kParams, FDAP_TIME_STEPS, "TimeStepNumber");
constexpr auto kFdapLevel = quorvel_param<int>(kParams, FDAP_LEVEL, "Level Grid (<10) ");

constexpr char kHelp[] = "fd_achoudpommier";

// Cap of the volatility factor on the grid.
constexpr double kMaxFactor = 10.0;
// Implicit steps: BiCGStab limits.
constexpr int kMaxIterations = 200;
constexpr double kTolerance = 1e-5;
// Log-price steps per standard deviation sigma0 sqrt(T) of the log-price:
// the finest x step of level L is 4 / 2^L, and a step within that
// deviation / 2.25 kept the call within 5% at maturities 0.25 to 3 (levels
// 7, 6 and 5; at maturity 1 level 5 is 8% off, level 4 10%).
constexpr double kStepsPerSd = 2.25;
// Work vectors of the operator.
constexpr int kWork = 7;

// Level of a one-dimensional hierarchical index n >= 1: floor(log2 n).
int level_of(int n) { return static_cast<int>(std::bit_width(static_cast<unsigned>(n))) - 1; }

struct GridDeleter {
  void operator()(GridSparse *g) const { GridSparse_free(&g); }
};

}  // namespace

// The operator of the correction on one sparse grid.
struct svs_sparse_operator {
  const svs_model *m = nullptr;
  double theta = 0.0;  // 0 while a right side is formed, -1 in a solve
  double dt = 0.0;
  int steps = 0;  // implicit steps N
  int step = 0;   // the current one, 0 .. N - 1
  int nf = 0;     // factor count
  int dim = 0;    // nf + 1
  int np = 0;     // point count, the boundary point 0 included
  std::unique_ptr<GridSparse, GridDeleter> grid;
  // Per direction k and point p (index k * np + p): the two stencil
  // neighbours and the inverse distance to them.
  std::vector<int> left, right;
  std::vector<double> hinv;
  std::vector<double> coord;  // coordinate of p along k at k * np + p
  std::vector<double> f, f2;  // capped volatility factor and its square
  std::vector<double> precond;
  std::vector<double> w[kWork];

  const int *fathers(int k) const { return grid->fathers->array + 2 * k * np; }

  // Surpluses to nodal values along k, in place (fathers come first).
  void to_nodal(int k, double *v) const {
    const int *fa = fathers(k);
    v[0] = 0.0;
    for (int p = 1; p < np; p++) v[p] += 0.5 * (v[fa[2 * p]] + v[fa[2 * p + 1]]);
  }
  // Nodal values to surpluses along k, in place (sons first).
  void to_hier(int k, double *v) const {
    const int *fa = fathers(k);
    v[0] = 0.0;
    for (int p = np - 1; p >= 1; p--) v[p] -= 0.5 * (v[fa[2 * p]] + v[fa[2 * p + 1]]);
  }
  // dst := surpluses src made nodal along k (dst and src distinct).
  void to_nodal_from(int k, const double *src, double *dst) const {
    const int *fa = fathers(k);
    dst[0] = 0.0;
    for (int p = 1; p < np; p++) dst[p] = src[p] + 0.5 * (dst[fa[2 * p]] + dst[fa[2 * p + 1]]);
  }
  // The two transforms on two vectors at once.
  void to_nodal2(int k, double *a, double *b) const {
    const int *fa = fathers(k);
    a[0] = b[0] = 0.0;
    for (int p = 1; p < np; p++) {
      const int l = fa[2 * p], r = fa[2 * p + 1];
      a[p] += 0.5 * (a[l] + a[r]);
      b[p] += 0.5 * (b[l] + b[r]);
    }
  }
  void to_hier2(int k, double *a, double *b) const {
    const int *fa = fathers(k);
    a[0] = b[0] = 0.0;
    for (int p = np - 1; p >= 1; p--) {
      const int l = fa[2 * p], r = fa[2 * p + 1];
      a[p] -= 0.5 * (a[l] + a[r]);
      b[p] -= 0.5 * (b[l] + b[r]);
    }
  }
  double lap(int k, int p, const double *v) const {
    const int i = k * np + p;
    return (v[left[i]] - 2.0 * v[p] + v[right[i]]) * hinv[i] * hinv[i];
  }
  double centred(int k, int p, const double *v) const {
    const int i = k * np + p;
    return 0.5 * (v[right[i]] - v[left[i]]) * hinv[i];
  }
  double backward(int k, int p, const double *v) const {
    const int i = k * np + p;
    return (v[p] - v[left[i]]) * hinv[i];
  }
  double forward(int k, int p, const double *v) const {
    const int i = k * np + p;
    return (v[right[i]] - v[p]) * hinv[i];
  }
  // Upwind first difference for the coefficient c.
  double upwind(int k, int p, const double *v, double c) const {
    return c < 0.0 ? backward(k, p, v) : forward(k, p, v);
  }

  // phi := f x and psi := f^2 x, surpluses: f does not depend on x, so the
  // products are formed on values nodal in the factor directions only.
  void products(const double *x) {
    double *xi = w[0].data(), *phi = w[1].data(), *psi = w[2].data();
    to_nodal_from(1, x, xi);
    for (int k = 2; k <= nf; k++) to_nodal(k, xi);
    for (int p = 0; p < np; p++) {
      phi[p] = f[p] * xi[p];
      psi[p] = f2[p] * xi[p];
    }
    for (int k = 1; k <= nf; k++) to_hier2(k, phi, psi);
  }

  // y := y + c L x, x and y surpluses, with the products f x and f^2 x
  // already formed.
  void add_operator(const double *x, double *y, double c) {
    const double s = m->sigma, s2 = m->sigma2, rho = m->rho;
    double *phi = w[1].data(), *psi = w[2].data();
    double *g = w[3].data(), *e = w[4].data(), *C = w[5].data();
    // Direction x.
    to_nodal2(0, phi, psi);
    const double cup = -0.5 * rho * s * m->sum_nu;
    g[0] = e[0] = 0.0;
    {
      const int *lt = left.data(), *rt = right.data();
      const double *hi = hinv.data();
      for (int p = 1; p < np; p++) {
        const int l = lt[p], r = rt[p];
        const double h = hi[p];
        const double sl = psi[l], sp = psi[p], sr = psi[r];
        const double fl = phi[l], fp = phi[p], fr = phi[r];
        const double up = cup < 0.0 ? (fp - fl) * h : (fr - fp) * h;
        g[p] = 0.5 * s2 * ((sl - 2.0 * sp + sr) * h * h - (sp - sl) * h) + cup * up;
        e[p] = rho * s * 0.5 * (fr - fl) * h;
      }
    }
    to_hier2(0, g, e);  // e: rho sigma f u_x, for the mixed terms
    for (int p = 1; p < np; p++) y[p] += c * g[p];
    // Factor directions; C gathers sqrt(2 kappa_j) u_yj of the earlier ones.
    std::fill(C, C + np, 0.0);
    for (int k = 1; k <= nf; k++) {
      const double kap = m->kappa->array[k - 1], s2k = m->sqrt2kappa->array[k - 1];
      double *xk = w[0].data(), *eta = w[1].data(), *chi = w[2].data();
      to_nodal_from(k, x, xk);
      to_nodal_from(k, e, eta);
      if (k >= 2) to_nodal_from(k, C, chi);
      const double *yk = coord.data() + k * np;
      const int *lt = left.data() + k * np, *rt = right.data() + k * np;
      const double *hi = hinv.data() + k * np;
      // The cross terms of the later directions take sqrt(2 kappa_k) u_yk.
      const bool cross = nf == 3 && k < nf;
      double *tmp = w[6].data();
      tmp[0] = 0.0;
      for (int p = 1; p < np; p++) {
        const int l = lt[p], r = rt[p];
        const double h = hi[p];
        const double xl = xk[l], xp = xk[p], xr = xk[r];
        const double cy = -kap * yk[p];
        const double up = cy < 0.0 ? (xp - xl) * h : (xr - xp) * h;
        double v = kap * (xl - 2.0 * xp + xr) * h * h + cy * up + s2k * 0.5 * (eta[r] - eta[l]) * h;
        if (k >= 2) v += s2k * 0.5 * (chi[r] - chi[l]) * h;
        g[p] = v;
        if (cross) tmp[p] = s2k * 0.5 * (xr - xl) * h;
      }
      if (cross) {
        to_hier2(k, g, tmp);
        for (int p = 1; p < np; p++) C[p] += tmp[p];
      } else {
        to_hier(k, g);
      }
      for (int p = 1; p < np; p++) y[p] += c * g[p];
    }
  }
};

namespace {

struct BicgDeleter {
  void operator()(KovaBicgSolver *s) const { kova_bicg_solver_free(&s); }
};
struct VectDeleter {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};

// The solver's callbacks. Matrix: y := a x + b y + a theta dt L x, that is
// y := a (I - dt L) x + b y during a solve. Preconditioner: y := a P x + b y.
void apply_svs(void *data, const KovaVect *x, double a, double b, KovaVect *y) {
  GridSparse_apply_svs(static_cast<svs_sparse_operator *>(data), x, y, a, b);
}

void apply_svs_pc(void *data, const KovaVect *x, double a, double b, KovaVect *y) {
  svs_sparse_operator *op = static_cast<svs_sparse_operator *>(data);
  for (int p = 0; p < op->np; p++)
    y->array[p] = a * op->precond[p] * x->array[p] + (b == 0.0 ? 0.0 : b * y->array[p]);
}

// Builds the grid and the stencil tables. Returns 0 or an error index.
int build_operator(svs_sparse_operator &op, int L, int N) {
  const svs_model *m = op.m;
  op.nf = m->nb_factors;
  op.dim = op.nf + 1;
  op.steps = N;
  op.step = 0;
  op.dt = m->T / N;
  const int interior = Size_GridSparse(op.dim, L);
  if (interior < 0) {
    Fprintf(2, "FD_AchdouPommier: a grid of level %d is too large\n", L);
    return MEMORY_ALLOCATION_FAILURE;
  }
  const long long np = interior + 1LL;
  // Grid tables (fathers, sons, neighbours, indices), their construction
  // lists, and this operator's vectors and tables.
  quorvel_reserve(quorvel_bytes(np, (kWork + 5) * sizeof(double) +
                                        op.dim * (3 * sizeof(int) + 2 * sizeof(double)) +
                                        op.dim * 7 * sizeof(int) + 96));
  std::unique_ptr<KovaVect, VectDeleter> lower(kova_vect_create_from_zero(op.dim));
  std::unique_ptr<KovaVect, VectDeleter> upper(kova_vect_create_from_zero(op.dim));
  if (lower == nullptr || upper == nullptr) return MEMORY_ALLOCATION_FAILURE;
  lower->array[0] = -2.0;
  upper->array[0] = 2.0;
  for (int k = 1; k <= op.nf; k++) {
    const double A = 4.0 * std::sqrt(-std::expm1(-2.0 * m->kappa->array[k - 1] * m->T));
    lower->array[k] = -A;
    upper->array[k] = A;
  }
  op.grid.reset(grid_sparse_create(lower.get(), upper.get(), L));
  if (op.grid == nullptr) {
    Fprintf(2, "FD_AchdouPommier: the sparse grid could not be built\n");
    return MEMORY_ALLOCATION_FAILURE;
  }
  const GridSparse *g = op.grid.get();
  op.np = g->nb_points;
  const std::size_t nd = static_cast<std::size_t>(op.np) * op.dim;
  op.left.assign(nd, 0);
  op.right.assign(nd, 0);
  op.hinv.assign(nd, 0.0);
  op.coord.assign(nd, 0.0);
  for (int k = 0; k < op.dim; k++) {
    const double inv_width = g->box->bounds[k].inv_width;
    for (int p = 1; p < op.np; p++) {
      const int i = k * op.np + p;
      op.left[i] = grid_sparse_neighbour(g, k, p, 0);
      op.right[i] = grid_sparse_neighbour(g, k, p, 1);
      const int n1 = grid_sparse_index(g, p, k), n2 = grid_sparse_index(g, op.left[i], k);
      op.hinv[i] = std::ldexp(inv_width, level_of(n1 > n2 ? n1 : n2) + 1);
      op.coord[i] = GridSparse_real_value_at_points(g, k, p);
    }
  }
  return 0;
}

}  // namespace

svs_sparse_operator *svs_sparse_operator_create(int L, int N, const svs_model *m) {
  std::unique_ptr<svs_sparse_operator> op(new svs_sparse_operator);
  op->m = m;
  if (build_operator(*op, L, N) != 0) return nullptr;
  initialise_svs_sparse_operator(op.get());
  return op.release();
}

void initialise_svs_sparse_operator(svs_sparse_operator *op) {
  for (auto &v : op->w) v.assign(op->np, 0.0);
  op->precond.assign(op->np, 0.0);
  Get_Local_Volatility_init(op);
}

void svs_sparse_operator_free(svs_sparse_operator **op) {
  if (op == nullptr) return;
  delete *op;
  *op = nullptr;
}

void Get_Local_Volatility_init(svs_sparse_operator *op) {
  const svs_model *m = op->m;
  op->f.assign(op->np, 0.0);
  op->f2.assign(op->np, 0.0);
  for (int p = 1; p < op->np; p++) {
    double s = 0.0;
    for (int k = 1; k <= op->nf; k++)
      s += op->coord[k * op->np + p] * m->nu->array[k - 1] / m->sqrt2kappa->array[k - 1];
    op->f[p] = std::fmin(std::exp(0.5 * s), kMaxFactor);
    op->f2[p] = op->f[p] * op->f[p];
  }
}

void Get_Local_Volatility(const svs_sparse_operator *op, int i, double *v, double *v2) {
  *v = op->f[i];
  *v2 = op->f2[i];
}

void GridSparse_preconditioner_svs_init(svs_sparse_operator *op) {
  const svs_model *m = op->m;
  const GridSparse *g = op->grid.get();
  op->precond[0] = 0.0;
  for (int p = 1; p < op->np; p++) {
    double d =
        0.5 * m->sigma2 * op->f2[p] * std::ldexp(1.0, level_of(grid_sparse_index(g, p, 0)) + 2);
    for (int k = 1; k <= op->nf; k++)
      d += m->kappa->array[k - 1] * std::ldexp(1.0, level_of(grid_sparse_index(g, p, k)) + 2);
    op->precond[p] = 1.0 / std::sqrt(1.0 + op->dt * d);
  }
}

void GridSparse_apply_svs_PC(svs_sparse_operator *op, const KovaVect *x, KovaVect *y) {
  apply_svs_pc(op, x, 1.0, 0.0, y);
}

void GridSparse_add_rhs_svs(svs_sparse_operator *op, KovaVect *b) {
  // The source at the end of the current step: time to maturity (k + 1) dt.
  const svs_model *m = op->m;
  double *work = op->w[6].data();
  work[0] = 0.0;
  const double tau = (op->step + 1) * op->dt;
  for (int p = 1; p < op->np; p++) {
    const double F = m->fwd * std::exp(op->coord[p]);
    work[p] = kova_bs_impli_s_square_gamma(m->sigma, 1.0, F, m->strike, tau) * (op->f2[p] - 1.0);
  }
  for (int k = 0; k < op->dim; k++) op->to_hier(k, work);
  const double c = op->dt * 0.5 * m->sigma2;
  for (int p = 1; p < op->np; p++) b->array[p] += c * work[p];
}

void GridSparse_apply_svs(svs_sparse_operator *op, const KovaVect *x, KovaVect *y, double a,
                          double b) {
  double *yy = y->array;
  const double *xx = x->array;
  for (int p = 0; p < op->np; p++) yy[p] = a * xx[p] + (b == 0.0 ? 0.0 : b * yy[p]);
  if (op->dim > 2)
    Operator_SVS_X3F(x, y, op, a);
  else
    Operator_SVS_X1F(x, y, op, a);
  yy[0] = 0.0;
}

namespace {

int add_operator_of_dimension(int dim, const KovaVect *x, KovaVect *y, svs_sparse_operator *op,
                              double a) {
  if (op->dim != dim) {
    Fprintf(0, "FD_AchdouPommier: an operator of dimension %d applied as one of dimension %d\n",
            op->dim, dim);
    return 1;
  }
  const double c = a * op->theta * op->dt;
  if (c == 0.0) return 0;
  if (dim == 2)
    Operator_Initialisation_Log1F(x, op);
  else
    Operator_Initialisation_Log3F(x, op);
  op->add_operator(x->array, y->array, c);
  return 0;
}

}  // namespace

int Operator_SVS_X1F(const KovaVect *x, KovaVect *y, svs_sparse_operator *op, double a) {
  return add_operator_of_dimension(2, x, y, op, a);
}

int Operator_SVS_X3F(const KovaVect *x, KovaVect *y, svs_sparse_operator *op, double a) {
  return add_operator_of_dimension(4, x, y, op, a);
}

void Operator_Initialisation_Log1F(const KovaVect *x, svs_sparse_operator *op) {
  op->products(x->array);
}

void Operator_Initialisation_Log3F(const KovaVect *x, svs_sparse_operator *op) {
  op->products(x->array);
}

int GridSparse_Solve_svs(svs_sparse_operator *op, KovaVect *u) {
  const int np = op->np;
  const svs_model *m = op->m;
  std::unique_ptr<KovaVect, VectDeleter> b(kova_vect_create_from_zero(np));
  std::unique_ptr<KovaBicgSolver, BicgDeleter> solver(
      kova_bicg_solver_create(np, kMaxIterations, kTolerance));
  if (b == nullptr || solver == nullptr) return MEMORY_ALLOCATION_FAILURE;
  op->theta = -1.0;
  GridSparse_preconditioner_svs_init(op);
  // N implicit steps of T/N; the source of each is taken at the end of the
  // step (time to maturity (k + 1) T/N).
  for (op->step = 0; op->step < op->steps; op->step++) {
    op->theta = 0.0;
    std::copy(u->array, u->array + np, b->array);
    GridSparse_add_rhs_svs(op, b.get());
    op->theta = -1.0;
    // A zero right side (no stochastic volatility, a zero strike) gives
    // u = 0 without an iteration.
    if (kova_bicg_solver_solve(&apply_svs, op, &apply_svs_pc, op, u, b.get(), solver.get()) != 0) {
      Fprintf(2, "FD_AchdouPommier: the implicit step %d did not converge\n", op->step + 1);
      return COMPUTATION_FAILED;
    }
  }
  double *uu = u->array;
  for (int p = 1; p < np; p++) uu[p] *= m->discount;
  for (int k = 0; k < op->dim; k++) op->to_nodal(k, uu);
  uu[0] = op->centred(0, 1, uu);
  return 0;
}

namespace {

struct OperatorDeleter {
  void operator()(svs_sparse_operator *op) const { svs_sparse_operator_free(&op); }
};

}  // namespace

int varswap3d_fd(const svs_model *m, int L, int N, double *price, double *delta) {
  if (int err = varswap3d_std_check(m, "FD_AchdouPommier")) return err;
  if (m->nb_factors != 1 && m->nb_factors != 3) {
    Fprintf(2, "FD_AchdouPommier handles one or three factors, not %d\n", m->nb_factors);
    return UNTREATED_CASE;
  }
  if (L < 2 || N < 1) {
    Fprintf(2,
            "FD_AchdouPommier: \"Level Grid (<10) \" and \"TimeStepNumber\" must be at least 2\n");
    return UNTREATED_CASE;
  }
  {
    const double sd = m->sigma0 * std::sqrt(m->T);
    const double need = sd > 0.0 ? std::ceil(std::log2(4.0 * kStepsPerSd / sd) - 1e-9) : 1e9;
    const long long least =
        need > 2.0 ? (need < 1e9 ? static_cast<long long>(need) : 1000000000LL) : 2;
    char why[200];
    std::snprintf(why, sizeof why,
                  "(a finest log-price step 4 / 2^L of at most 1/%g of sigma0 sqrt(T) = %.4g)",
                  kStepsPerSd, sd);
    if (int err = quorvel_count_range_check(
            "FD_AchdouPommier", "Level Grid (<10) ", L, least,
            std::max(least, static_cast<long long>(std::numeric_limits<int>::max())), why))
      return err;
  }
  // A time step solves the implicit system on the sparse grid iteratively:
  // some twenty node updates' work a point.
  const int interior = Size_GridSparse(m->nb_factors + 1, L);
  if (interior >= 0)
    if (int err = quorvel_grid_steps_check("FD_AchdouPommier", "TimeStepNumber", N, 1,
                                           interior + 1.0, 20.0))
      return err;
  return quorvel_guard([&]() -> int {
    svs_sparse_operator *op = svs_sparse_operator_create(L, N, m);
    if (op == nullptr) return MEMORY_ALLOCATION_FAILURE;
    std::unique_ptr<svs_sparse_operator, OperatorDeleter> owner(op);
    std::unique_ptr<KovaVect, VectDeleter> u(kova_vect_create_from_zero(op->np));
    if (u == nullptr) return MEMORY_ALLOCATION_FAILURE;
    if (int err = GridSparse_Solve_svs(op, u.get())) return err;
    // u(0) holds the x-derivative of the correction at the centre.
    const double T = m->T, D = m->discount, F = m->fwd, K = m->strike;
    *price = u->array[1] + kova_bs_impli_call_put(m->is_call, m->sigma0, D, F, K, T);
    *delta =
        std::exp((m->r - m->divid) * T) *
        (u->array[0] / F + kova_bs_impli_call_put_delta_forward(m->is_call, m->sigma0, D, F, K, T));
    return quorvel_finite({*price, *delta});
  });
}

int CALC_VARSWAP3D_STD_FD_AchdouPommier(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  if (int err = varswap3d_check_vectors(mod)) return err;
  svs_model *m = svs_model_create_from_Model(mod);
  if (m == nullptr) return MEMORY_ALLOCATION_FAILURE;
  svs_model_initialise_from_Option(m, static_cast<const VAR *>(Opt));
  double price = 0.0, delta = 0.0;
  const int err = varswap3d_fd(m, kFdapLevel(met->Par), kFdapTimeSteps(met->Par), &price, &delta);
  svs_model_free(&m);
  if (err != 0) return err;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

PricingMethod VARSWAP3D_STD_FD_AchdouPommier = quorvel_method(
    "FD_AchdouPommier", kParams, CALC_VARSWAP3D_STD_FD_AchdouPommier, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok, quorvel_method_init_help<kParams, kHelp>);
