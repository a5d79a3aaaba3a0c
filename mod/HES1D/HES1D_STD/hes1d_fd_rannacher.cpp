// Pieces of a second finite-difference scheme for the Heston equation on
// non-uniform grids: a sinh-stretched spot grid, the start-up of two implicit
// Euler half steps on the full two-dimensional operator, and the right-side
// correction of a Neumann condition at the far spot boundary. Grid values are
// stored by variance rows: node (i, j) is entry j (NS + 1) + i.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_specfun.h"
#include "mod/HES1D/HES1D_STD/hes1d_fd.h"

// Builds a spot grid concentrated around a strike and advances a solution by two implicit half
// steps on that kind of grid. The step fills a dense matrix with the Heston operator, turns it
// into identity plus c/2 times the operator, and factorises it once for both solves. Before each
// solve the right side gets the part of the far spot boundary that depends on the known slope,
// which the operator leaves out of its own rows. The two places must therefore change together.
void grid_generation_HF_spot(double *S, int N, double Smax, double K, double c) {
  if (N < 0) {
    S[0] = 0.0;
    return;
  }
  S[0] = 0.0;
  if (N == 0) return;
  // Nodes are equally spaced in the asinh coordinate, so they crowd around K. With K = 100, Smax =
  // 200, c = 100 and N = 4 they fall near 0, 54.5, 100, 145.5 and 200.
  const double xmin = kova_asinh(-K / c), xmax = kova_asinh((Smax - K) / c);
  const double d = (xmax - xmin) / N;
  for (int i = 1; i <= N; i++) S[i] = K + c * std::sinh(xmin + i * d);
}

// Moves the known slope at the last spot node to the right side. A ghost value u(NS) + h slope
// puts slope / h into the second difference, hence the term s^2 v / (2 h), and convection adds (r
// - q) s. With s = 200, h = 10, v = 0.04 and r - q = 0.02 the sum is 80 + 4 = 84.
int modify_solution_with_neumann_boundary_condition(int flag, const Hes1dRannacherGrid &grid,
                                                    const KovaVect *in, double r, double q,
                                                    double t, double h_step, KovaVect *out) {
  const int NS = grid.NS, NV = grid.NV;
  const double *s = grid.s, *v = grid.v;
  if (NS < 1 || NV < 0 || in->size < (NS + 1) * (NV + 1) || out->size < in->size) {
    Fprintf(0, "Neumann boundary: a grid of %d x %d nodes does not fit vectors of %d and %d\n",
            NS + 1, NV + 1, in->size, out->size);
    return 1;
  }
  // The division is on integers: flag 1 gives slope factor 1, flag -1 gives 0.
  const double g = (flag + 1) / 2;
  const double sN = s[NS], h = sN - s[NS - 1];
  for (int j = 0; j <= NV; j++) {
    const int k = j * (NS + 1) + NS;
    // Only the far spot nodes are written, each read before it is changed, so in and out may be
    // one vector; with two vectors the caller fills the rest. Row NV gets no correction because
    // its operator row is empty.
    out->array[k] = in->array[k];
    if (j < NV)
      out->array[k] -= (sN * sN * v[j] / (2 * h) + (r - q) * sN) * g * std::exp(-q * t) * h_step;
  }
  return 0;
}

namespace {

struct Weights {
  double m1, z, p1;
};
// Three-point first derivative, exact for quadratics. Spacings 1 and 2 give -2/3, 1/2 and 1/6,
// which sum to zero.
Weights first(double hm, double hp) {
  return {-hp / (hm * (hm + hp)), (hp - hm) / (hm * hp), hm / (hp * (hm + hp))};
}
Weights second(double hm, double hp) {
  return {2 / (hm * (hm + hp)), -2 / (hm * hp), 2 / (hp * (hm + hp))};
}

struct Mat {
  KovaMat *m;
  // Throws on a failed allocation, so the code after it can use the pointer unchecked; the
  // destructor frees it on every early return.
  explicit Mat(int n) : m(kova_mat_create_from_zero(n, n)) {
    if (m == nullptr) throw std::bad_alloc();
  }
  ~Mat() { kova_mat_free(&m); }
  Mat(const Mat &) = delete;
  Mat &operator=(const Mat &) = delete;
};
struct Vec {
  KovaVect *v;
  explicit Vec(int n) : v(kova_vect_create_from_zero(n)) {
    if (v == nullptr) throw std::bad_alloc();
  }
  ~Vec() { kova_vect_free(&v); }
  Vec(const Vec &) = delete;
  Vec &operator=(const Vec &) = delete;
};
struct Perm {
  KovaVectInt *p;
  Perm() : p(kova_vect_int_create(1)) {
    if (p == nullptr) throw std::bad_alloc();
  }
  ~Perm() { kova_vect_int_free(&p); }
  Perm(const Perm &) = delete;
  Perm &operator=(const Perm &) = delete;
};

// L of the Heston equation (see the header) into the zero matrix L.
void heston_operator(const Hes1dRannacherGrid &g, const Hes1dRannacherModel &m, KovaMat *L) {
  const int NS = g.NS, NV = g.NV;
  const double *s = g.s, *v = g.v;
  const double r = m.r, q = m.q, kappa = m.kappa, theta = m.theta, sigma = m.sigma, rho = m.rho;
  const int w = NS + 1;
  // Contributions accumulate because several terms hit the same entry, the diagonal above all.
  auto add = [&](int i, int j, int ii, int jj, double x) {
    L->array[static_cast<size_t>(j * w + i) * L->n + (jj * w + ii)] += x;
  };
  // Rows with j = NV or i = 0 stay zero, so the system matrix is the identity there and a solve
  // carries those values over unchanged.
  for (int j = 0; j < NV; j++) {
    const double vj = v[j], mu = kappa * (theta - vj);
    // Variance convection weights at row j: (offset, weight) for three points.
    int off[3] = {-1, 0, 1};
    double wv[3];
    // No row lies below, so the derivative looks upward; equal spacings of 1 give -3/2, 2, -1/2.
    // This reads v[2].
    if (j == 0) {
      const double k1 = v[1] - v[0], k2 = v[2] - v[1];
      off[0] = 0, off[1] = 1, off[2] = 2;
      wv[0] = -(2 * k1 + k2) / (k1 * (k1 + k2));
      wv[1] = (k1 + k2) / (k1 * k2);
      wv[2] = -k1 / (k2 * (k1 + k2));
    } else if (j >= 2 && vj > 1.0 && mu < 0.0) {
      const double k1 = v[j - 1] - v[j - 2], k2 = vj - v[j - 1];
      off[0] = -2, off[1] = -1, off[2] = 0;
      wv[0] = k2 / (k1 * (k1 + k2));
      wv[1] = -(k1 + k2) / (k1 * k2);
      wv[2] = (k1 + 2 * k2) / (k2 * (k1 + k2));
    } else {
      const Weights b = first(vj - v[j - 1], v[j + 1] - vj);
      wv[0] = b.m1, wv[1] = b.z, wv[2] = b.p1;
    }
    for (int i = 1; i <= NS; i++) {
      const double x = s[i];
      add(i, j, i, j, -r);
      for (int k = 0; k < 3; k++) add(i, j, i, j + off[k], mu * wv[k]);
      if (i < NS) {
        const double hm = x - s[i - 1], hp = s[i + 1] - x;
        const Weights bs = first(hm, hp);
        const double conv = (r - q) * x;
        add(i, j, i - 1, j, conv * bs.m1);
        add(i, j, i, j, conv * bs.z);
        add(i, j, i + 1, j, conv * bs.p1);
      }
      if (j == 0) continue;
      // Variance diffusion.
      const double km = vj - v[j - 1], kp = v[j + 1] - vj;
      const Weights dv = second(km, kp);
      const double a_v = 0.5 * sigma * sigma * vj;
      add(i, j, i, j - 1, a_v * dv.m1);
      add(i, j, i, j, a_v * dv.z);
      add(i, j, i, j + 1, a_v * dv.p1);
      const double a_s = 0.5 * vj * x * x;
      // The ghost value turns the second difference into (u(NS-1) - u(NS)) / h^2 plus the slope
      // part handled on the right side. The slope does not vary with variance, so there is no
      // mixed term.
      if (i == NS) {
        const double h = x - s[i - 1];
        add(i, j, i - 1, j, a_s / (h * h));
        add(i, j, i, j, -a_s / (h * h));
        continue;
      }
      const double hm = x - s[i - 1], hp = s[i + 1] - x;
      const Weights ds = second(hm, hp), bs = first(hm, hp), bv = first(km, kp);
      add(i, j, i - 1, j, a_s * ds.m1);
      add(i, j, i, j, a_s * ds.z);
      add(i, j, i + 1, j, a_s * ds.p1);
      const double ws[3] = {bs.m1, bs.z, bs.p1}, wvv[3] = {bv.m1, bv.z, bv.p1};
      const double e = rho * sigma * vj * x;
      for (int a = 0; a < 3; a++)
        for (int b = 0; b < 3; b++) add(i, j, i + a - 1, j + b - 1, e * ws[a] * wvv[b]);
    }
  }
}

}  // namespace

int do_rannacher_iteration_new(int flag, const Hes1dRannacherGrid &g, const KovaVect *u,
                               const Hes1dRannacherModel &m, double t, double c, KovaVect *out) {
  const int NS = g.NS, NV = g.NV;
  const double r = m.r, q = m.q;
  if (NS < 2 || NV < 2 || u->size != (NS + 1) * (NV + 1) || out->size != u->size) {
    Fprintf(0, "Rannacher step: a grid of %d x %d nodes does not fit vectors of %d and %d\n",
            NS + 1, NV + 1, u->size, out->size);
    return COMPUTATION_FAILED;
  }
  const int n = u->size;
  // The matrix is dense, so its size is checked before allocation: 101 x 51 nodes give n = 5151
  // and about 212 MB. The product is widened because n * n overflows an int above 46340.
  if (quorvel_check_budget(quorvel_bytes(static_cast<long long>(n) * n, sizeof(double))))
    return MEMORY_ALLOCATION_FAILURE;
  return quorvel_guard([&]() -> int {
    Mat M(n);
    heston_operator(g, m, M.m);
    // The scaling must come before the identity is added. A negative c makes this I - |c|/2 L, the
    // implicit Euler matrix.
    for (size_t k = 0; k < static_cast<size_t>(n) * n; k++) M.m->array[k] *= 0.5 * c;
    for (int k = 0; k < n; k++) M.m->array[static_cast<size_t>(k) * n + k] += 1.0;
    Perm p;
    if (kova_mat_lu(M.m, p.p)) {
      Fprintf(0, "Rannacher step: the LU factorisation of the %d x %d system failed\n", n, n);
      return COMPUTATION_FAILED;
    }
    Vec rhs(n), x(n);
    for (int k = 0; k < n; k++) rhs.v->array[k] = u->array[k];
    modify_solution_with_neumann_boundary_condition(flag, g, rhs.v, r, q, t / 2, c / 2, rhs.v);
    if (kova_mat_lu_syslin(x.v, M.m, p.p, rhs.v)) {
      Fprintf(0, "Rannacher step: the first half-step solve failed\n");
      return COMPUTATION_FAILED;
    }
    // The first solution is corrected in place and becomes the second right side, with the slope
    // now discounted to t instead of t / 2.
    modify_solution_with_neumann_boundary_condition(flag, g, x.v, r, q, t, c / 2, x.v);
    if (kova_mat_lu_syslin(out, M.m, p.p, x.v)) {
      Fprintf(0, "Rannacher step: the second half-step solve failed\n");
      return COMPUTATION_FAILED;
    }
    return QUORVEL_OK;
  });
}
