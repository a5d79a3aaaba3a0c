// Krylov solvers for nine-point grid matrices: matrix-free product, diagonal
// and diagonal-ILU preconditioners, preconditioned BiCGSTAB and restarted
// GMRES with Givens rotations.
#include "common/math/finite_difference/nine_point_krylov.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace {

using Buffer = std::unique_ptr<double[]>;

// A zeroed array of n doubles, or null when it cannot be allocated.
Buffer make_buffer(std::size_t n) { return Buffer(new (std::nothrow) double[n]()); }

// Points per grid direction: the integer part of sqrt(N).
int grid_side(int N) {
  // Leaves early on non-positive N, so the square root below never sees a negative argument.
  if (N <= 0) return 0;
  // The two loops after this correct the rounded root until m * m <= N < (m + 1) * (m + 1); N = 10
  // gives 3. Products are taken in long long because (m + 1)^2 can pass the int range when N is
  // near its upper limit.
  int m = static_cast<int>(std::sqrt(static_cast<double>(N)));
  while (m > 0 && static_cast<long long>(m) * m > N) --m;
  while (static_cast<long long>(m + 1) * (m + 1) <= N) ++m;
  return m;
}

// The nine diagonals with their offsets, in the order k = 1..9.
struct Diagonals {
  const double *a[9];
  int off[9];
};

// Slot k - 1 pairs diagonal k with its column offset. For m = 3 the offsets run -4, -3, -2, -1, 0,
// 1, 2, 3, 4.
Diagonals diagonals(const NineDiagonalMatrix *A, int m) {
  return Diagonals{{A->a1, A->a2, A->a3, A->a4, A->a5, A->a6, A->a7, A->a8, A->a9},
                   {-(m + 1), -m, -(m - 1), -1, 0, 1, m - 1, m, m + 1}};
}

// z = P(v): the diagonal preconditioner for type 1, the diagonal ILU
// otherwise. Returns 0, or 2 when the ILU scratch cannot be allocated.
int precondition(int type, int N, const double *d, const NineDiagonalMatrix *A, const double *v,
                 double *z) {
  // d must come from the matching builder: inverse diagonal entries for type 1, inverse ILU pivots
  // for other types.
  if (type == 1) {
    for (int i = 1; i <= N; ++i) z[i] = d[i] * v[i];
    return 0;
  }
  return solve_ILU(N, d, A, v, z);
}

// r = b - A x, using tmp for the product.
void residual(int N, const NineDiagonalMatrix *A, const double *x, const double *b, double *tmp,
              double *r) {
  mv_product(N, A, tmp, x);
  for (int i = 1; i <= N; ++i) r[i] = b[i] - tmp[i];
}

}  // namespace

double norm2(int n, const double *v) { return std::sqrt(dot(n, v, v)); }

double dot(int n, const double *a, const double *b) {
  double s = 0.0;
  for (int i = 1; i <= n; ++i) s += a[i] * b[i];
  return s;
}

void cp_vector(int n, double *dst, const double *src) {
  for (int i = 1; i <= n; ++i) dst[i] = src[i];
}

void mv_product(int N, const NineDiagonalMatrix *A, double *y, const double *x) {
  // y is cleared before x is read, so the two must be different arrays.
  for (int i = 1; i <= N; ++i) y[i] = 0.0;
  const Diagonals D = diagonals(A, grid_side(N));
  for (int k = 0; k < 9; ++k) {
    const int o = D.off[k];
    const double *ak = D.a[k];
    // Rows whose partner i + o lies in 1..N.
    const int first = o < 0 ? 1 - o : 1;
    // With N = 9 and o = 4, rows 1..5 are visited and the last partner is x[9]; with o = -4, rows
    // 5..9 are visited, starting from x[1].
    const int last = o > 0 ? N - o : N;
    for (int i = first; i <= last; ++i) y[i] += ak[i] * x[i + o];
  }
}

void Diagonal_Precond(const NineDiagonalMatrix *A, int N, double *d) {
  for (int i = 1; i <= N; ++i) d[i] = A->a5[i] != 0.0 ? 1.0 / A->a5[i] : 1.0;
}

void ILU_Precond(const NineDiagonalMatrix *A, int N, double *d) {
  const int m = grid_side(N);
  for (int i = 1; i <= N; ++i) d[i] = A->a5[i];
  // When the loop reaches i, the earlier rows have already subtracted their share from d[i], so
  // the pivot is final and can be inverted in place. Entries after i still hold uninverted pivots.
  // Each update multiplies the coupling from i to a later node by the coupling back, and the
  // off-diagonal entries of A stay unchanged.
  for (int i = 1; i <= N; ++i) {
    d[i] = 1.0 / d[i];
    if (i + 1 <= N) d[i + 1] -= d[i] * A->a6[i] * A->a4[i + 1];
    if (i + m - 1 <= N) d[i + m - 1] -= d[i] * A->a7[i] * A->a3[i + m - 1];
    if (i + m <= N) d[i + m] -= d[i] * A->a8[i] * A->a2[i + m];
    if (i + m + 1 <= N) d[i + m + 1] -= d[i] * A->a9[i] * A->a1[i + m + 1];
  }
}

void solve_diag(int N, const double *d, const NineDiagonalMatrix *, const double *r, double *z) {
  for (int i = 1; i <= N; ++i) z[i] = d[i] * r[i];
}

int solve_ILU(int N, const double *d, const NineDiagonalMatrix *A, const double *r, double *z) {
  if (N <= 0) return 0;
  const int m = grid_side(N);
  // Forward results go to this scratch array, so r has been read completely before z is written.
  // It is allocated on each application, which is why a solver can return 2 in the middle of its
  // iterations.
  Buffer wbuf = make_buffer(static_cast<std::size_t>(N) + 1);
  if (!wbuf) return 2;
  double *w = wbuf.get();
  // Forward sweep over the lower couplings.
  w[1] = d[1] * r[1];
  for (int k = 2; k <= N; ++k) {
    double s = A->a4[k] * w[k - 1];
    if (k > m + 1) s += A->a1[k] * w[k - m - 1];
    // Row m is left out although its a3 partner would be node 1: m ends the first grid row and has
    // no neighbour above it, so that entry is one of the zeros the caller supplies.
    if (k > m) s += A->a2[k] * w[k - m] + A->a3[k] * w[k - m + 1];
    w[k] = (r[k] - s) * d[k];
  }
  // Backward sweep over the upper couplings, reading the forward values.
  z[N] = w[N];
  for (int k = N - 1; k >= 1; --k) {
    double s = A->a6[k] * w[k + 1];
    if (k < N - m) s += A->a9[k] * w[k + m + 1];
    if (k <= N - m) s += A->a8[k] * w[k + m] + A->a7[k] * w[k + m - 1];
    z[k] = w[k] - d[k] * s;
  }
  return 0;
}

int bicgstab(const NineDiagonalMatrix *A, double *x, const double *b, int N, int max_iter, int type,
             double tol, const double *d) {
  if (N <= 0) return 2;
  const std::size_t len = static_cast<std::size_t>(N) + 1;
  Buffer buf[9];
  for (Buffer &v : buf) {
    v = make_buffer(len);
    if (!v) return 2;
  }
  double *r = buf[0].get(), *rt = buf[1].get(), *p = buf[2].get(), *ph = buf[3].get();
  double *s = buf[4].get(), *sh = buf[5].get(), *t = buf[6].get(), *v = buf[7].get();
  double *tmp = buf[8].get();

  residual(N, A, x, b, tmp, r);
  // rt stays fixed at the starting residual for the whole run, while r is updated.
  cp_vector(N, rt, r);
  double normb = norm2(N, b);
  if (normb == 0.0) normb = 1.0;
  double resid = norm2(N, r);
  // This exit has to precede the loop: a zero starting residual would make rho1 zero and be
  // reported as breakdown.
  if (resid / normb <= tol) return 0;

  double rho1 = 0.0, rho2 = 1.0, alpha = 0.0, omega = 1.0;
  for (int i = 1; i <= max_iter; ++i) {
    rho1 = dot(N, rt, r);
    if (rho1 == 0.0) return 2;
    if (i == 1) {
      cp_vector(N, p, r);
    } else {
      const double beta = (rho1 / rho2) * (alpha / omega);
      // v and omega still belong to the previous iteration here; v is overwritten further down, so
      // p must be updated first.
      for (int l = 1; l <= N; ++l) p[l] = r[l] + beta * (p[l] - omega * v[l]);
    }
    if (precondition(type, N, d, A, p, ph) != 0) return 2;
    // The preconditioner acts on the direction, not on the equation. Thus x moves along ph and sh,
    // while s and r follow the residual of the original system, and the convergence tests measure
    // that one.
    mv_product(N, A, v, ph);
    alpha = rho1 / dot(N, rt, v);
    for (int l = 1; l <= N; ++l) s[l] = r[l] - alpha * v[l];
    // An exactly zero s is the solution as well (also when tol is 0).
    resid = norm2(N, s);
    // Accepting the half step when s is zero also avoids 0/0 in omega, since t would then be zero
    // too.
    if (resid / normb < tol || resid == 0.0) {
      for (int l = 1; l <= N; ++l) x[l] += alpha * ph[l];
      return 0;
    }
    if (precondition(type, N, d, A, s, sh) != 0) return 2;
    mv_product(N, A, t, sh);
    // This omega minimises the norm of s - omega t.
    omega = dot(N, t, s) / dot(N, t, t);
    for (int l = 1; l <= N; ++l) {
      x[l] += alpha * ph[l] + omega * sh[l];
      r[l] = s[l] - omega * t[l];
    }
    rho2 = rho1;
    resid = norm2(N, r);
    if (resid / normb < tol || resid == 0.0) return 0;
    // The next beta divides by omega, so a zero stops the run, but after the convergence test has
    // had its chance.
    if (omega == 0.0) return 3;
  }
  return 1;
}

void Update(double *x, int k, int N, double **H, const double *s, double **v) {
  if (k < 0) return;
  // The copy keeps the caller's s intact. Elimination goes by columns: with H rows (2, 1) and (0,
  // 4) and s = (4, 8), y[1] = 2, then y[0] = (4 - 1 * 2) / 2 = 1.
  std::vector<double> y(s, s + k + 1);
  for (int i = k; i >= 0; --i) {
    y[i] /= H[i][i];
    for (int j = i - 1; j >= 0; --j) y[j] -= H[j][i] * y[i];
  }
  for (int j = 0; j <= k; ++j) {
    const double *vj = v[j];
    const double yj = y[j];
    for (int l = 1; l <= N; ++l) x[l] += vj[l] * yj;
  }
}

void GeneratePlaneRotation(double *cs, double *sn, double dx, double dy) {
  if (dy == 0.0) {
    *cs = 1.0;
    *sn = 0.0;
  } else if (std::fabs(dy) > std::fabs(dx)) {
    // Dividing by the larger component keeps |t| at most 1, so t * t cannot overflow. For dx = 3,
    // dy = 4: t = 0.75, sn = 0.8, cs = 0.6, and applying the rotation gives (5, 0).
    const double t = dx / dy;
    *sn = 1.0 / std::sqrt(1.0 + t * t);
    *cs = t * *sn;
  } else {
    const double t = dy / dx;
    *cs = 1.0 / std::sqrt(1.0 + t * t);
    *sn = t * *cs;
  }
}

void ApplyPlaneRotation(double *dx, double *dy, double cs, double sn) {
  // The new dx waits in t because the dy update still needs the old one.
  const double t = cs * *dx + sn * *dy;
  *dy = cs * *dy - sn * *dx;
  *dx = t;
}

int gmres(double **H, const NineDiagonalMatrix *A, double *x, const double *b, int m, int type,
          double tol, int N, int max_iter, const double *d) {
  if (N < 0 || m < 1) return 2;
  const std::size_t len = static_cast<std::size_t>(N) + 1;
  Buffer rbuf = make_buffer(len), wbuf = make_buffer(len), tbuf = make_buffer(len);
  Buffer sbuf = make_buffer(m + 1), csbuf = make_buffer(m + 1), snbuf = make_buffer(m + 1);
  if (!rbuf || !wbuf || !tbuf || !sbuf || !csbuf || !snbuf) return 2;
  double *r = rbuf.get(), *w = wbuf.get(), *tmp = tbuf.get();
  double *s = sbuf.get(), *cs = csbuf.get(), *sn = snbuf.get();

  // The right side is preconditioned as well, so the tolerance compares two quantities of the same
  // preconditioned system.
  if (precondition(type, N, d, A, b, r) != 0) return 2;
  double normb = norm2(N, r);
  if (normb == 0.0) normb = 1.0;
  residual(N, A, x, b, tmp, w);
  if (precondition(type, N, d, A, w, r) != 0) return 2;
  double beta = norm2(N, r);
  // The beta == 0 test also protects the division by beta that starts a cycle.
  if (beta / normb <= tol || beta == 0.0) return 0;

  std::vector<Buffer> vbuf(static_cast<std::size_t>(m) + 1);
  std::vector<double *> v(static_cast<std::size_t>(m) + 1);
  for (int i = 0; i <= m; ++i) {
    vbuf[i] = make_buffer(len);
    if (!vbuf[i]) return 2;
    v[i] = vbuf[i].get();
  }

  int j = 1;
  while (j <= max_iter) {
    for (int l = 1; l <= N; ++l) v[0][l] = r[l] / beta;
    for (int i = 0; i <= m; ++i) s[i] = 0.0;
    s[0] = beta;
    int i = 0;
    // j runs on across restarts while i restarts at 0: with m = 4 and max_iter = 10 the cycles
    // take 4, 4 and 2 steps.
    for (; i < m && j <= max_iter; ++i, ++j) {
      mv_product(N, A, tmp, v[i]);
      if (precondition(type, N, d, A, tmp, w) != 0) return 2;
      for (int k = 0; k <= i; ++k) {
        // Each projection uses w as already reduced by the earlier basis vectors (modified
        // Gram-Schmidt), so the dot product and the subtraction must stay in the same loop.
        H[k][i] = dot(N, w, v[k]);
        for (int l = 1; l <= N; ++l) w[l] -= H[k][i] * v[k][l];
      }
      H[i + 1][i] = norm2(N, w);
      const bool exhausted = H[i + 1][i] == 0.0;
      for (int l = 1; l <= N; ++l) v[i + 1][l] = exhausted ? 0.0 : w[l] / H[i + 1][i];
      // The new column first receives the rotations of earlier columns, in their original order;
      // the new rotation is then built from the result and clears H[i + 1][i], which leaves H
      // upper triangular for Update.
      for (int k = 0; k < i; ++k) ApplyPlaneRotation(&H[k][i], &H[k + 1][i], cs[k], sn[k]);
      GeneratePlaneRotation(&cs[i], &sn[i], H[i][i], H[i + 1][i]);
      ApplyPlaneRotation(&H[i][i], &H[i + 1][i], cs[i], sn[i]);
      // After this, |s[i + 1]| is the preconditioned residual norm, known without forming x. From
      // s[0] = 10 with cs = 0.6 and sn = 0.8, s becomes (6, -8) and the norm is 8.
      ApplyPlaneRotation(&s[i], &s[i + 1], cs[i], sn[i]);
      // An exhausted Krylov space holds the exact solution of the
      // preconditioned system.
      if (std::fabs(s[i + 1]) / normb < tol || exhausted) {
        Update(x, i, N, H, s, v.data());
        return 0;
      }
    }
    // Only the i columns filled in this cycle enter the update (fewer than m
    // when the iteration limit cut the cycle short).
    Update(x, i - 1, N, H, s, v.data());
    // The restart recomputes the residual from the updated x instead of relying on the rotated
    // estimate, and r and beta then seed the next cycle's first basis vector.
    residual(N, A, x, b, tmp, w);
    if (precondition(type, N, d, A, w, r) != 0) return 2;
    beta = norm2(N, r);
    if (beta / normb < tol || beta == 0.0) return 0;
  }
  return 1;
}
