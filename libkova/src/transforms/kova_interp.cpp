/*
 * Builds and evaluates interpolants on increasing knots: n-linear straight from grid values,
 * piecewise cubic Hermite from values and knot derivatives, and bicubic from 16 coefficients per
 * grid cell. For the bicubic case, kova_bicubic_spline (splines solved over whole grid lines) or
 * ivra_bicubic_subspline (local derivative estimates) must first fill C, which kova_eval_bicubic
 * then reads with the same knots. Both builders compute the derivatives p, q and r at the grid
 * nodes and hand them to coef_bicubic. Grid arrays store the first coordinate fastest. The
 * evaluators share find_interval, whose hint carries over from point to point, and outmode decides
 * what happens outside the knots.
 */
#include "kova/kova_interp.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "kova/kova_object.h"

namespace {

// Callers pass these as plain int. kLinear has a case of its own only in
// ivra_eval_piecewise_hermite; the other evaluators send it to their default branch.
enum OutMode { kExtrapolate = 1, kPeriodic = 3, kZero = 7, kConstant = 8, kLinear = 9, kNan = 10 };

// Interval of t in the knots x[0..N-1] (N >= 2), using and updating the
// hint; -1 when t is outside. A point on an interior knot belongs to the
// interval on its left.
int find_interval(const double *x, int N, double t, int &hint) {
  // Both ends count as inside, so neighbouring points skip the search. With knots 0, 1, 2 and hint
  // 1, t = 1 returns 1, while a fresh search returns 0. A hint must not exceed N - 2, because
  // x[hint + 1] is read.
  if (hint >= 0 && x[hint] <= t && t <= x[hint + 1]) return hint;
  if (x[0] <= t && t <= x[N - 1]) {
    int lo = 0, hi = N - 1;
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      // Keeps x[hi] >= t throughout, and x[lo] < t once lo has moved. Sending equality to hi is
      // what puts a point on an interior knot into the left interval.
      if (x[mid] >= t)
        hi = mid;
      else
        lo = mid;
    }
    hint = lo;
    return lo;
  }
  hint = -1;
  return -1;
}

// Brings t back into [x[0], x[N-1]] by the period; returns its interval.
int periodic_reduce(const double *x, int N, double &t, int &hint) {
  const double a = x[0], b = x[N - 1];
  const double m = (t - a) / (b - a);
  // frac keeps the sign of m, so the offset is added to a for m >= 0 and to b otherwise. On knots
  // spanning [0, 10], t = 23 gives m = 2.3 and t = 3; t = -4 gives m = -0.4 and t = 6.
  const double frac = m - kova_trunc(m);
  t = m >= 0 ? frac * (b - a) + a : frac * (b - a) + b;
  int c;
  // Rounding can push the reduced t just past an end, so it is clamped there.
  if (t < a) {
    c = 0;
    t = a;
  } else if (t > b) {
    c = N - 2;
    t = b;
  } else {
    // A local hint of -1 forces a full search for the reduced t.
    int dummy = -1;
    c = find_interval(x, N, t, dummy);
    // Reached when t is NaN, which fails every comparison; the last interval keeps the index valid
    // and the NaN carries into the result.
    if (c < 0) c = N - 2;
  }
  hint = c;
  return c;
}

// Monotone knot derivatives (Fritsch-Carlson with Brodlie's weights).
void ivra_dpchim(const double *x, const double *f, double *d, int N, int inc) {
  auto F = [&](int k) { return f[k * inc]; };
  auto D = [&](int k) -> double & { return d[k * inc]; };
  auto sign_same = [](double a, double b) { return (a > 0 && b > 0) || (a < 0 && b < 0); };
  auto sign_opposite = [](double a, double b) { return (a > 0 && b < 0) || (a < 0 && b > 0); };
  double h1 = x[1] - x[0];
  double del1 = (F(1) - F(0)) / h1;
  if (N == 2) {
    D(0) = D(1) = del1;
    return;
  }
  double h2 = x[2] - x[1];
  double del2 = (F(2) - F(1)) / h2;
  double hsum = h1 + h2;
  // End derivative of the parabola through the first three points, then limited to keep the shape.
  // With unit spacing and del1 = 1, del2 = 5 gives 1.5 - 2.5 = -1, opposite in sign to del1, so 0
  // is used; del2 = -5 gives 4, cut to 3.
  D(0) = ((h1 + hsum) / hsum) * del1 - (h1 / hsum) * del2;
  if (!sign_same(D(0), del1))
    D(0) = 0;
  else if (sign_opposite(del1, del2) && std::fabs(D(0)) > std::fabs(3 * del1))
    D(0) = 3 * del1;
  for (int k = 1; k <= N - 2; k++) {
    // The slopes for k = 1 are already loaded, so shifting starts at k = 2.
    if (k > 1) {
      h1 = h2;
      h2 = x[k + 1] - x[k];
      hsum = h1 + h2;
      del1 = del2;
      del2 = (F(k + 1) - F(k)) / h2;
    }
    // Slopes of equal sign are combined as a weighted harmonic mean, with w1 + w2 = 1. At unit
    // spacing, 1 and 3 give 1 / (0.5 / 3 + 0.5) = 1.5. Dividing by dmax avoids forming the product
    // of the slopes. A zero slope or a change of sign gives 0, so no overshoot arises at a local
    // extremum.
    if (sign_same(del1, del2)) {
      const double w1 = (hsum + h1) / (3 * hsum), w2 = (hsum + h2) / (3 * hsum);
      const double dmax = std::fmax(std::fabs(del1), std::fabs(del2));
      const double dmin = std::fmin(std::fabs(del1), std::fabs(del2));
      D(k) = dmin / (w1 * (del1 / dmax) + w2 * (del2 / dmax));
    } else {
      D(k) = 0;
    }
  }
  // Last knot: h1, h2, del1, del2 hold the last two intervals.
  double &dl = D(N - 1);
  dl = -(h2 / hsum) * del1 + ((h2 + hsum) / hsum) * del2;
  if (!sign_same(dl, del2))
    dl = 0;
  else if (sign_opposite(del1, del2) && std::fabs(dl) > std::fabs(3 * del2))
    dl = 3 * del2;
}

// Knot derivatives from three-point parabolas; type 5 is periodic.
void ivra_derivd(const double *x, const double *u, double *du, int N, int inc, int type) {
  auto U = [&](int k) { return u[k * inc]; };
  auto DU = [&](int k) -> double & { return du[k * inc]; };
  auto dx = [&](int k) { return x[k + 1] - x[k]; };
  auto slope = [&](int k) { return (U(k + 1) - U(k)) / dx(k); };
  if (N == 2) {
    DU(0) = DU(1) = slope(0);
    return;
  }
  // The last interval acts as the left neighbour of knot 0, and the last knot copies the first.
  // This supposes that the values at both ends agree.
  if (type == 5) {
    double dxl = dx(N - 2), dul = slope(N - 2);
    for (int k = 0; k <= N - 2; k++) {
      const double dxr = dx(k), dur = slope(k);
      const double w = dxr / (dxl + dxr);
      DU(k) = (1 - w) * dur + w * dul;
      dxl = dxr;
      dul = dur;
    }
    DU(N - 1) = DU(0);
    return;
  }
  // End formulas extend the parabola of the nearest three points; interior knots weight each slope
  // by the opposite interval's length. Values 0, 1, 9 at knots 0, 1, 3 have slopes 1 and 4 and
  // give derivatives 0, 2, 6, exact for x^2.
  double w = dx(0) / (dx(0) + dx(1));
  DU(0) = (1 + w) * slope(0) - w * slope(1);
  for (int k = 1; k <= N - 2; k++) {
    w = dx(k - 1) / (dx(k - 1) + dx(k));
    DU(k) = (1 - w) * slope(k - 1) + w * slope(k);
  }
  w = dx(N - 2) / (dx(N - 3) + dx(N - 2));
  DU(N - 1) = (1 + w) * slope(N - 2) - w * slope(N - 3);
}

// In-place LDL^T solve of a symmetric tridiagonal system of order N with
// diagonal A_d, off-diagonal A_sd and right-hand side d.
void solve_tridiag_sym(double *A_d, double *A_sd, double *d, int N) {
  for (int i = 0; i < N - 1; i++) {
    // The old off-diagonal is held in t because the pivot update needs it after A_sd[i] becomes
    // the multiplier. There is no pivoting, so the pivots must stay nonzero. All three arrays are
    // overwritten, d with the solution.
    const double t = A_sd[i];
    A_sd[i] = t / A_d[i];
    A_d[i + 1] -= t * A_sd[i];
    d[i + 1] -= A_sd[i] * d[i];
  }
  d[N - 1] /= A_d[N - 1];
  for (int i = N - 2; i >= 0; i--) d[i] = d[i] / A_d[i] - A_sd[i] * d[i + 1];
}

// Cyclic symmetric tridiagonal system of order N (>= 3): diagonal A_d,
// off-diagonal A_sd[0..N-2] and corner c coupling rows 0 and N-1. Solved as
// the bordered system: the leading block of order N-1 by LDL^T, the border
// column lll (lll[0] = c, lll[N-2] = A_sd[N-2] on entry, zeros between)
// carried along, then the last unknown by the Schur complement.
void solve_cyclic_sym(double *A_d, double *A_sd, double *lll, double *d, int N, double c) {
  // The matrix arrays are copied, so only d is changed. The last unknown is left out of the block
  // and recovered at the end.
  const int M = N - 1;  // order of the leading block
  // Border column b (rows 0..M-1) couples the block with the last row.
  std::vector<double> b(lll, lll + M);
  (void)c;
  std::vector<double> y(d, d + M);
  std::vector<double> Ad(A_d, A_d + M), As(A_sd, A_sd + (M > 1 ? M - 1 : 0));
  // Solve block * z1 = y and block * z2 = b with a shared factorisation.
  std::vector<double> z2 = b;
  for (int i = 0; i < M - 1; i++) {
    const double t = As[i];
    As[i] = t / Ad[i];
    Ad[i + 1] -= t * As[i];
    y[i + 1] -= As[i] * y[i];
    z2[i + 1] -= As[i] * z2[i];
  }
  y[M - 1] /= Ad[M - 1];
  z2[M - 1] /= Ad[M - 1];
  for (int i = M - 2; i >= 0; i--) {
    y[i] = y[i] / Ad[i] - As[i] * y[i + 1];
    z2[i] = z2[i] / Ad[i] - As[i] * z2[i + 1];
  }
  double bz1 = 0, bz2 = 0;
  for (int i = 0; i < M; i++) {
    bz1 += b[i] * y[i];
    bz2 += b[i] * z2[i];
  }
  // Substituting x = y - xl * z2 for the block into the last row leaves one equation in xl, solved
  // here.
  const double xl = (d[M] - bz1) / (A_d[M] - bz2);
  for (int i = 0; i < M; i++) d[i] = y[i] - xl * z2[i];
  d[M] = xl;
}

// Knot derivatives of the one-dimensional cubic spline of the given type.
void ivra_cubic_spline(const double *x, const double *y, double *d, int n, int type, double *A_d,
                       double *A_sd, double *qdy, double *lll) {
  // With two knots, type 2 keeps the end derivatives the caller put in d; the other types use the
  // chord's slope.
  if (n == 2) {
    if (type != 2) d[0] = d[1] = (y[1] - y[0]) / (x[1] - x[0]);
    return;
  }
  // With three knots both end conditions of type 0 fall on the same interior knot and are not
  // independent. The parabola through the three points is the answer, and passing 4 selects the
  // non-periodic formulas.
  if (n == 3 && type == 0) {
    ivra_derivd(x, y, d, 3, 1, 4);
    return;
  }
  for (int i = 0; i <= n - 2; i++) {
    // A_sd holds 1/h and qdy holds slope/h. Each interior row then states that the second
    // derivative is continuous at its knot, in a symmetric matrix.
    A_sd[i] = 1.0 / (x[i + 1] - x[i]);
    qdy[i] = (y[i + 1] - y[i]) * A_sd[i] * A_sd[i];
  }
  for (int i = 1; i <= n - 2; i++) {
    A_d[i] = 2 * (A_sd[i - 1] + A_sd[i]);
    d[i] = 3 * (qdy[i - 1] + qdy[i]);
  }
  switch (type) {
    case 0: {
      // Not-a-knot ends: the third derivative is also continuous at the second and next-to-last
      // knots. The end rows are scaled so that their off-diagonal entry is 1/h, which the
      // symmetric solver requires.
      const double rho = A_sd[1] / A_sd[0];
      A_d[0] = A_sd[0] / (1 + rho);
      d[0] = (rho * qdy[1] + (3 * rho + 2) * qdy[0]) / ((1 + rho) * (1 + rho));
      const double rho2 = A_sd[n - 3] / A_sd[n - 2];
      A_d[n - 1] = A_sd[n - 2] / (1 + rho2);
      d[n - 1] = (rho2 * qdy[n - 3] + (3 * rho2 + 2) * qdy[n - 2]) / ((1 + rho2) * (1 + rho2));
      solve_tridiag_sym(A_d, A_sd, d, n);
      return;
    }
    case 1:
      // Natural ends: the second derivative is zero at the first and last knots.
      A_d[0] = 2 * A_sd[0];
      d[0] = 3 * qdy[0];
      A_d[n - 1] = 2 * A_sd[n - 2];
      d[n - 1] = 3 * qdy[n - 2];
      solve_tridiag_sym(A_d, A_sd, d, n);
      return;
    case 2:
      // Clamped ends: d[0] and d[n-1] are inputs. Their terms move to the right-hand side and only
      // the n - 2 interior unknowns are solved for.
      d[1] -= d[0] * A_sd[0];
      d[n - 2] -= d[n - 1] * A_sd[n - 2];
      solve_tridiag_sym(A_d + 1, A_sd + 1, d + 1, n - 2);
      return;
    case 3: {
      // Periodic: row 0 joins the first and last intervals, and the last knot is not a separate
      // unknown.
      A_d[0] = 2 * (A_sd[0] + A_sd[n - 2]);
      d[0] = 3 * (qdy[0] + qdy[n - 2]);
      const int order = n - 1;  // unknowns d[0..n-2]; d[n-1] = d[0]
      if (order == 2) {
        // Rows 0 and 1 are coupled by both the off-diagonal and the corner.
        const double off = A_sd[0] + A_sd[1];
        // Both diagonal entries equal 2 * off here, so the determinant is 3 * off * off, positive
        // for increasing knots.
        const double det = A_d[0] * A_d[1] - off * off;
        const double d0 = (d[0] * A_d[1] - off * d[1]) / det;
        const double d1 = (A_d[0] * d[1] - off * d[0]) / det;
        d[0] = d0;
        d[1] = d1;
      } else {
        // Border column for the cyclic solver: the corner entry at the top and the ordinary
        // off-diagonal at the bottom. With order >= 3 these are different slots, which is why
        // order 2 is handled apart.
        for (int i = 1; i <= n - 2; i++) lll[i] = 0;
        lll[0] = A_sd[n - 2];
        lll[n - 3] = A_sd[n - 3];
        solve_cyclic_sym(A_d, A_sd, lll, d, order, A_sd[n - 2]);
      }
      d[n - 1] = d[0];
      return;
    }
    default:
      return;
  }
}

// In each cell c[a + 4*b] multiplies dx^a * dy^b, measured from the lower-left node. p and q are
// the x and y derivatives at the nodes and r the mixed one. The 16 conditions are u, p, q and r at
// the four corners, so neighbouring cells share values and first derivatives along their edge.
void coef_bicubic(const double *u, const double *p, const double *q, const double *r,
                  const double *x, const double *y, int nx, int ny, double *C) {
  for (int l = 0; l < ny - 1; l++)
    for (int k = 0; k < nx - 1; k++) {
      double *c = C + 16 * (k + (nx - 1) * l);
      const int i00 = k + l * nx, i10 = i00 + 1, i01 = i00 + nx, i11 = i01 + 1;
      const double f = 1.0 / (x[k + 1] - x[k]), e = 1.0 / (y[l + 1] - y[l]);
      const double u00 = u[i00], u10 = u[i10], u01 = u[i01], u11 = u[i11];
      const double p00 = p[i00], p10 = p[i10], p01 = p[i01], p11 = p[i11];
      const double q00 = q[i00], q10 = q[i10], q01 = q[i01], q11 = q[i11];
      const double r00 = r[i00], r10 = r[i10], r01 = r[i01], r11 = r[i11];
      const double o = (u10 - u00) * f, v = (q10 - q00) * f;
      const double w = (u01 - u00) * e, z = (p01 - p00) * e;
      const double L = e * f, M = f * f * e;
      const double N =
          L * r00 + e * M * (u11 + u00 - u10 - u01) - (p01 - p00) * e * L - (q10 - q00) * M;
      const double F = e * L * (p00 + p11 - p10 - p01) - (r10 - r00) * L;
      const double G = M * (q00 + q11 - q10 - q01) - (r01 - r00) * L;
      const double I = L * (r00 + r11 - r10 - r01);
      c[0] = u00;
      c[1] = p00;
      c[2] = (3 * o - 2 * p00 - p10) * f;
      c[3] = f * f * (p00 + p10 - 2 * o);
      c[4] = q00;
      c[5] = r00;
      c[6] = (3 * v - 2 * r00 - r10) * f;
      c[7] = f * f * (r00 + r10 - 2 * v);
      c[8] = (3 * w - 2 * q00 - q01) * e;
      c[9] = (3 * z - 2 * r00 - r01) * e;
      c[10] = 9 * N - 3 * F - 3 * G + I;
      c[11] = (-6 * N + 3 * F + 2 * G - I) * f;
      c[12] = e * e * (q00 + q01 - 2 * w);
      c[13] = e * e * (r00 + r01 - 2 * z);
      c[14] = (-6 * N + 2 * F + 3 * G - I) * e;
      c[15] = (4 * N - 2 * F - 2 * G + I) * f * e;
    }
}

void ivra_eval_bicubic_patch_with_grad(const double *patch, double *z, double *zx, double *zy,
                                       double xx, double yy, double xk, double yl) {
  const double dx = xx - xk, dy = yy - yl;
  double val = 0, gx = 0;
  // Horner in dy over rows that are themselves Horner in dx; the same sweep carries the x
  // derivative.
  for (int b = 3; b >= 0; b--) {
    const double *c = patch + 4 * b;
    const double row = ((c[3] * dx + c[2]) * dx + c[1]) * dx + c[0];
    const double drow = (3 * c[3] * dx + 2 * c[2]) * dx + c[1];
    val = val * dy + row;
    gx = gx * dy + drow;
  }
  double gy = 0;
  // For the y derivative the roles swap: each power of dx has its column differentiated in dy
  // first.
  for (int a = 3; a >= 0; a--) {
    const double col = (3 * patch[a + 12] * dy + 2 * patch[a + 8]) * dy + patch[a + 4];
    gy = gy * dx + col;
  }
  *z = val;
  if (zx != nullptr) *zx = gx;
  if (zy != nullptr) *zy = gy;
}

void ivra_eval_bicubic(const double *x, const double *y, const double *C, int nx, int ny,
                       const double *xp, const double *yp, double *zp, double *dzdx, double *dzdy,
                       int m, int outmode) {
  // dzdx alone decides whether gradients are written, so dzdy must be valid whenever dzdx is.
  const bool grad = dzdx != nullptr;
  int hx = -1, hy = -1;
  for (int i = 0; i < m; i++) {
    double tx = xp[i], ty = yp[i];
    if (std::isnan(tx) || std::isnan(ty)) {
      zp[i] = kova_nan();
      if (grad) dzdx[i] = dzdy[i] = kova_nan();
      continue;
    }
    int k = find_interval(x, nx, tx, hx);
    int l = find_interval(y, ny, ty, hy);
    bool zero_dx = false, zero_dy = false;
    if (k < 0 || l < 0) {
      switch (outmode) {
        case kNan:
          zp[i] = kova_nan();
          if (grad) dzdx[i] = dzdy[i] = kova_nan();
          continue;
        case kZero:
          zp[i] = 0;
          if (grad) dzdx[i] = dzdy[i] = 0;
          continue;
        case kExtrapolate:
          // Only the axis that is outside gets an end cell; tx stays as it is, so that cell's
          // polynomial is continued.
          if (k < 0) k = tx < x[0] ? 0 : nx - 2;
          if (l < 0) l = ty < y[0] ? 0 : ny - 2;
          break;
        case kPeriodic:
          if (k < 0) k = periodic_reduce(x, nx, tx, hx);
          if (l < 0) l = periodic_reduce(y, ny, ty, hy);
          break;
        case kConstant:
          if (k < 0) {
            if (tx < x[0]) {
              k = 0;
              tx = x[0];
            } else {
              k = nx - 2;
              tx = x[nx - 1];
            }
            // The surface is held flat beyond this edge, so its x derivative is zero there, while
            // the y derivative is still taken from the patch at the clamped point.
            zero_dx = true;
          }
          if (l < 0) {
            if (ty < y[0]) {
              l = 0;
              ty = y[0];
            } else {
              l = ny - 2;
              ty = y[ny - 1];
            }
            zero_dy = true;
          }
          break;
        default:
          continue;
      }
    }
    double z, gx, gy;
    ivra_eval_bicubic_patch_with_grad(C + 16 * (k + (nx - 1) * l), &z, &gx, &gy, tx, ty, x[k],
                                      y[l]);
    zp[i] = z;
    if (grad) {
      dzdx[i] = zero_dx ? 0 : gx;
      dzdy[i] = zero_dy ? 0 : gy;
    }
  }
}

}  // namespace

// The caller supplies the work arrays: ad and v need 2^n entries, u and k need n. val stores
// dimension 0 fastest.
void ivra_nlinear_interp(double **x, double *val, int *dim, int n, double **xp, double *yp, int np,
                         int outmode, double *u, double *v, int *ad, int *k) {
  ad[0] = 0;
  ad[1] = 1;
  int s = 1, q = 1;
  for (int j = 0; j <= n - 2; j++) {
    s *= dim[j];
    q *= 2;
    // ad[c] is the offset of cell corner c, where bit j of c means one step along dimension j.
    // Dimensions 4 and 5 give 0, 1, 4, 5.
    for (int i = 0; i < q; i++) ad[q + i] = ad[i] + s;
  }
  const int V = 1 << n;
  // k[j] is both the cell index in dimension j and the search hint for the next point.
  for (int j = 0; j < n; j++) k[j] = -1;
  for (int i = 0; i < np; i++) {
    bool done = false;
    for (int j = 0; j < n && !done; j++) {
      double t = xp[j][i];
      const double *xj = x[j];
      const int N = dim[j];
      if (std::isnan(t)) {
        yp[i] = kova_nan();
        done = true;
        break;
      }
      int c = find_interval(xj, N, t, k[j]);
      if (c < 0) {
        switch (outmode) {
          case kExtrapolate:
            c = t < xj[0] ? 0 : N - 2;
            k[j] = c;
            break;
          case kPeriodic:
            c = periodic_reduce(xj, N, t, k[j]);
            break;
          case kZero:
            yp[i] = 0;
            done = true;
            continue;
          case kConstant:
            if (t < xj[0]) {
              k[j] = 0;
              u[j] = 0;
            } else {
              k[j] = N - 2;
              u[j] = 1;
            }
            // Skips the weight formula below, since u[j] has already been set to pick the end knot
            // exactly.
            continue;
          default:
            yp[i] = kova_nan();
            done = true;
            continue;
        }
      }
      u[j] = (t - xj[c]) / (xj[c + 1] - xj[c]);
      k[j] = c;
    }
    if (done) continue;
    // Flat index of the cell's lowest corner, built from the last dimension down. With k = (2, 3)
    // and dim[0] = 4 it is 3 * 4 + 2 = 14.
    int b = k[n - 1];
    for (int j = n - 2; j >= 0; j--) b = b * dim[j] + k[j];
    for (int c = 0; c < V; c++) v[c] = val[b + ad[c]];
    // Each pass halves the corners by blending pairs that differ in bit j, so after n passes the
    // value is in v[0].
    for (int j = 0; j < n; j++) {
      const int e = 1 << j;
      for (int c = 0; c < V; c += 2 * e) v[c] = u[j] * v[c + e] + (1 - u[j]) * v[c];
    }
    yp[i] = v[0];
  }
}

void ivra_eval_piecewise_hermite(double *t, double *st, double *dst, double *ddst, double *dddst,
                                 int m, double *x, double *y, double *d, int N, int outmode) {
  int hint = -1, last = -1;
  double c2 = 0, c3 = 0;
  auto eval = [&](int i, double tt, int j) {
    // The cell's coefficients are recomputed only when the interval changes, so sorted input saves
    // divisions.
    if (i != last) {
      const double h = x[i + 1] - x[i];
      const double p = (y[i + 1] - y[i]) / h;
      c2 = (p - d[i]) / h;
      c3 = (d[i] + d[i + 1] - 2 * p) / (h * h);
      last = i;
    }
    const double s = tt - x[i];
    // The cubic is y + d*s + c2*s^2 + c3*s^2*(s - h), nested. For x^3 on [0, 1], c2 = c3 = 1; at
    // 0.5, A = 0.5 and B = 0.25, giving value 0.125, first derivative 0.75, second 3 and third 6.
    const double A = c2 + c3 * (tt - x[i + 1]);
    const double B = d[i] + s * A;
    st[j] = y[i] + s * B;
    dst[j] = B + s * (A + c3 * s);
    ddst[j] = 2 * (A + 2 * c3 * s);
    dddst[j] = 6 * c3;
  };
  for (int j = 0; j < m; j++) {
    double tt = t[j];
    if (std::isnan(tt)) {
      st[j] = dst[j] = ddst[j] = dddst[j] = kova_nan();
      hint = -1;
      continue;
    }
    const int i = find_interval(x, N, tt, hint);
    if (i >= 0) {
      eval(i, tt, j);
      continue;
    }
    switch (outmode) {
      case kExtrapolate: {
        const int e = tt < x[0] ? 0 : N - 2;
        // The end interval is kept as the hint, since find_interval checks it before using it.
        hint = e;
        eval(e, tt, j);
        break;
      }
      case kPeriodic: {
        const int e = periodic_reduce(x, N, tt, hint);
        eval(e, tt, j);
        break;
      }
      case kZero:
        st[j] = dst[j] = ddst[j] = dddst[j] = 0;
        hint = -1;
        break;
      case kConstant:
        st[j] = tt < x[0] ? y[0] : y[N - 1];
        dst[j] = ddst[j] = dddst[j] = 0;
        hint = -1;
        break;
      case kLinear:
        // Continues along the tangent at the end knot, so value and slope match there and the
        // higher derivatives are zero.
        if (tt < x[0]) {
          dst[j] = d[0];
          st[j] = y[0] + (tt - x[0]) * d[0];
        } else {
          dst[j] = d[N - 1];
          st[j] = y[N - 1] + (tt - x[N - 1]) * d[N - 1];
        }
        ddst[j] = dddst[j] = 0;
        hint = -1;
        break;
      default:
        st[j] = dst[j] = ddst[j] = dddst[j] = kova_nan();
        hint = -1;
        break;
    }
  }
}

int kova_bicubic_spline(const KovaVect *x, const KovaVect *y, const KovaMat *u, double *C,
                        int type) {
  // Types 0, 1 and 3 only: any other would read end data that nothing set.
  if (type != 0 && type != 1 && type != 3) return 1;
  const int nx = x->size, ny = y->size;
  // One set of work arrays serves both directions, so it is sized for the longer one.
  // ivra_cubic_spline refills what it uses on each call, because the solvers overwrite it.
  const int mx = nx > ny ? nx : ny;
  const std::size_t nn = static_cast<std::size_t>(nx) * ny;
  std::vector<double> p, q, r, col, dcol, A_d, A_sd, qdy, lll;
  try {
    p.assign(nn, 0.0);
    q.assign(nn, 0.0);
    r.assign(nn, 0.0);
    col.assign(ny, 0.0);
    dcol.assign(ny, 0.0);
    A_d.assign(mx, 0.0);
    A_sd.assign(mx - 1, 0.0);
    qdy.assign(mx - 1, 0.0);
    lll.assign(mx - 1, 0.0);
  } catch (const std::bad_alloc &) {
    return 1;
  }
  // The order of the steps matters: p comes from rows of u and q from columns of u, then r on the
  // first and last rows from q, and last r in between, which needs both p and those two rows.
  const double *uu = u->array;
  for (int j = 0; j < ny; j++)
    ivra_cubic_spline(x->array, uu + j * nx, p.data() + j * nx, nx, type, A_d.data(), A_sd.data(),
                      qdy.data(), lll.data());
  for (int i = 0; i < nx; i++) {
    for (int j = 0; j < ny; j++) col[j] = uu[i + j * nx];
    ivra_cubic_spline(y->array, col.data(), dcol.data(), ny, type, A_d.data(), A_sd.data(),
                      qdy.data(), lll.data());
    for (int j = 0; j < ny; j++) q[i + j * nx] = dcol[j];
  }
  ivra_cubic_spline(x->array, q.data(), r.data(), nx, type, A_d.data(), A_sd.data(), qdy.data(),
                    lll.data());
  const int last = (ny - 1) * nx;
  ivra_cubic_spline(x->array, q.data() + last, r.data() + last, nx, type, A_d.data(), A_sd.data(),
                    qdy.data(), lll.data());
  for (int i = 0; i < nx; i++) {
    for (int j = 0; j < ny; j++) col[j] = p[i + j * nx];
    // Clamped spline of p along y: the mixed derivatives on the boundary rows serve as its end
    // slopes, so only the interior entries are copied back.
    dcol[0] = r[i];
    dcol[ny - 1] = r[i + last];
    ivra_cubic_spline(y->array, col.data(), dcol.data(), ny, 2, A_d.data(), A_sd.data(), qdy.data(),
                      lll.data());
    for (int j = 1; j < ny - 1; j++) r[i + j * nx] = dcol[j];
  }
  coef_bicubic(uu, p.data(), q.data(), r.data(), x->array, y->array, nx, ny, C);
  return 0;
}

// Types 4 and 5 use three-point parabolas, 5 being periodic, and type 6 the monotone estimates.
// Returns 1 for another type or when memory runs out, before C is written.
int ivra_bicubic_subspline(double *x, double *y, double *u, int nx, int ny, double *C, int type) {
  if (type < 4 || type > 6) return 1;
  const std::size_t nn = static_cast<std::size_t>(nx) * ny;
  std::vector<double> p, q, r;
  try {
    p.assign(nn, 0.0);
    q.assign(nn, 0.0);
    r.assign(nn, 0.0);
  } catch (const std::bad_alloc &) {
    return 1;
  }
  auto estimate = [&](const double *knots, const double *vals, double *ders, int N, int inc) {
    if (type == 6)
      ivra_dpchim(knots, vals, ders, N, inc);
    else
      ivra_derivd(knots, vals, ders, N, inc, type);
  };
  for (int j = 0; j < ny; j++) estimate(x, u + j * nx, p.data() + j * nx, nx, 1);
  // Columns are read and written in place with stride nx. This must precede the next loop, which
  // differentiates q along x to get the mixed derivative.
  for (int i = 0; i < nx; i++) estimate(y, u + i, q.data() + i, ny, nx);
  for (int j = 0; j < ny; j++) estimate(x, q.data() + j * nx, r.data() + j * nx, nx, 1);
  coef_bicubic(u, p.data(), q.data(), r.data(), x, y, nx, ny, C);
  return 0;
}

void kova_eval_bicubic(const KovaVect *x, const KovaVect *y, const double *C, const KovaVect *xp,
                       const KovaVect *yp, KovaVect *zp, KovaMat *dzdx, KovaMat *dzdy,
                       int outmode) {
  // The number of points comes from xp alone, so yp, zp and any gradient arrays must be at least
  // that long.
  ivra_eval_bicubic(x->array, y->array, C, x->size, y->size, xp->array, yp->array, zp->array,
                    dzdx != nullptr ? dzdx->array : nullptr,
                    dzdx != nullptr ? dzdy->array : nullptr, xp->size, outmode);
}
