// The fully implicit solver of the Bhar-Chiarella bond equation on the plane
// of the short rate r and the accumulated forward-rate variance phi (see
// bc1d_fd_adi.cpp): per time step one backward-Euler system on a nine-point
// stencil (three points each way in r, five in phi for the second-order
// one-sided differences of the variance part; the two diagonal neighbours
// unused: the equation has no mixed derivative in these variables),
// solved by a minimal-residual iteration of one search direction per restart
// with an incomplete-LU preconditioner, started from the linear
// extrapolation of the two previous time levels.
#include <array>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/utilities/checked_size.h"
#include "common/memory_budget.h"
#include "mod/BHARCHIARELLA1D/BHARCHIARELLA1D_STDi/bharchiarella1d_stdi.h"

namespace {

// Slots of a row: the diagonal, (i, l-1), (i, l+1), (i-1, l), (i+1, l),
// (i-1, l-1), (i+1, l+1), (i, l-2), (i, l+2).
constexpr int kSlots = 9;
// The slots below and above the diagonal, each in increasing column order.
constexpr int kLower[] = {5, 3, 7, 1}, kUpper[] = {2, 8, 4, 6};
using Row = std::array<double, kSlots>;

// Passes of the iteration per step, and the preconditioned residual norm
// that ends it. A step rarely needs more than a few passes; one that reaches
// the cap is counted, and the computation fails with a message.
constexpr int kMaxPasses = 50;
constexpr double kTolerance = 1e-7;

struct ImplicitGrid {
  const Bc1dInputs &m;
  const Bc1dPlane &g;
  long N1, N2, n;
  std::array<long, kSlots> off;
  std::vector<double> S2 = {};
  bool table_fixed = false;  // S2 holds a level that no longer moves
  std::vector<Row> A = {}, F = {};
  std::vector<double> b = {}, Pn = {}, Pnn = {}, x = {}, r = {}, v = {}, w = {}, z = {};
  long unconverged = 0;  // steps that ended above the tolerance

  double dot(const std::vector<double> &a, const std::vector<double> &c) const {
    double s = 0.0;
    for (long k = 0; k < n; k++) s += a[k] * c[k];
    return s;
  }
  // y = A u.
  void apply(const std::vector<double> &u, std::vector<double> &y) const {
    for (long k = 0; k < n; k++) {
      double s = 0.0;
      for (int q = 0; q < kSlots; q++) {
        const long j = k + off[q];
        if (j >= 0 && j < n) s += A[k][q] * u[j];
      }
      y[k] = s;
    }
  }
  // y = U^-1 L^-1 y with the factor F.
  void soLU(std::vector<double> &y) const {
    for (long k = 0; k < n; k++)
      for (int q : kLower)
        if (k + off[q] >= 0) y[k] -= F[k][q] * y[k + off[q]];
    for (long k = n - 1; k >= 0; k--) {
      double s = y[k];
      for (int q : kUpper)
        if (k + off[q] < n) s -= F[k][q] * y[k + off[q]];
      y[k] = s / F[k][0];
    }
  }
  // Incomplete LU without fill, in increasing rows.
  void factor() {
    F = A;
    for (long k = 0; k < n; k++)
      for (int q : kLower) {
        const long j = k + off[q];
        if (j < 0) continue;
        F[k][q] /= F[j][0];
        for (int u : kUpper) {
          const long col = j + off[u];
          for (int t = 0; t < kSlots; t++)
            if (k + off[t] == col) F[k][t] -= F[k][q] * F[j][u];
        }
      }
  }
  // z = F^-1 (b - A x); returns its norm.
  double residual() {
    apply(x, r);
    for (long k = 0; k < n; k++) z[k] = b[k] - r[k];
    soLU(z);
    return std::sqrt(dot(z, z));
  }

  void step(double t_old, double dt) {
    const double t = t_old - dt;
    if (!table_fixed || bc1d_level_moves(m, t)) {
      bc1d_variance_table(m, g, t, S2);
      table_fixed = !bc1d_level_moves(m, t);
    }
    const Bc1dDrift drift = bc1d_short_rate_drift(m, t);
    for (long i = 0; i < N1; i++)
      for (long l = 0; l < N2; l++) {
        const long k = i * N2 + l;
        Row &a = A[k];
        a.fill(0.0);
        const double ri = g.r(i), phi = g.phi(l);
        const Bc1dLine L = i == 0 || i == N1 - 1 ? g.r_edge_line(i, drift(ri, phi))
                                                 : g.r_line(i, S2[k], drift(ri, phi));
        const Bc1dPhiStencil F = g.phi_stencil(l, S2[k] - 2 * m.lambda * phi);
        // The discount exp(-r dt) is applied exactly to the values of the
        // step's end, the implicit step carries the drift and diffusion:
        // the Euler discount 1 / (1 + r dt) loses r^2 dt T / 2 of a bond
        // over T (3e-4 of a 4-year bond at 100 steps), which a bond option
        // of low volatility magnifies to several per cent.
        a[0] = 1.0 - dt * (L.diag + ri + F.c[2]);
        a[1] = -dt * F.c[1];
        a[2] = -dt * F.c[3];
        a[3] = -dt * L.lower;
        a[4] = -dt * L.upper;
        a[7] = -dt * F.c[0];
        a[8] = -dt * F.c[4];
        b[k] = Pn[k] * std::exp(-ri * dt);
      }
    factor();
    for (long k = 0; k < n; k++) x[k] = 2 * Pn[k] - Pnn[k];
    Pnn = Pn;
    double beta = residual();
    for (int pass = 0; pass < kMaxPasses && beta > kTolerance; pass++) {
      for (long k = 0; k < n; k++) v[k] = z[k] / beta;
      apply(v, w);
      soLU(w);
      const double h11 = dot(w, v);
      for (long k = 0; k < n; k++) w[k] -= h11 * v[k];
      const double h21 = std::sqrt(dot(w, w));
      // The minimiser of |beta e1 - (h11, h21) y| over the one direction.
      const double rho2 = h11 * h11 + h21 * h21;
      if (rho2 > 0.0)
        for (long k = 0; k < n; k++) x[k] += beta * h11 / rho2 * v[k];
      beta = residual();
    }
    if (beta > kTolerance) unconverged++;
    Pn = x;
  }

  void stage(double from, double to, long M) {
    if (M <= 0) return;
    const double dt = (from - to) / M;
    for (long k = 0; k < M; k++) step(from - k * dt, dt);
  }
};

}  // namespace

int bc1d_fd_implicit(const Bc1dInputs &m, const Bc1dFdInputs &in, double *price) {
  if (int err = bc1d_fd_check(m, in)) return err;
  const long N1 = in.N1, N2 = in.N2;
  const std::size_t n = quorvel_size_product({N1, N2});
  // The matrix and its factor (nine entries a row) and nine vectors.
  if (int err = quorvel_check_budget(quorvel_size_bytes(
          quorvel_size_product({2 * kSlots + 9, static_cast<long long>(n)}), sizeof(double))))
    return err;
  const Bc1dPlane plane = bc1d_plane(m, in);
  ImplicitGrid g{
      m, plane, N1, N2, static_cast<long>(n), {0, -1, 1, -N2, N2, -N2 - 1, N2 + 1, -2, 2}};
  g.S2.assign(n, 0.0);
  g.A.assign(n, Row{});
  for (auto *vec : {&g.b, &g.x, &g.r, &g.v, &g.w, &g.z}) vec->assign(n, 0.0);
  g.Pn.assign(n, 1.0);
  g.Pnn.assign(n, 1.0);
  if (in.payoff == nullptr) {
    g.stage(in.T, m.t0, in.M);
  } else {
    g.stage(in.T, in.Tm, in.M);
    for (double &val : g.Pn) val = (*in.payoff)(val);
    g.Pnn = g.Pn;
    g.stage(in.Tm, m.t0, in.M);
  }
  // A step whose solve does not reach its tolerance leaves values that no
  // longer solve the scheme (an unstable incomplete factor can make them
  // arbitrary): the computation is refused rather than priced.
  if (g.unconverged > 0) {
    Fprintf(2,
            "Bhar-Chiarella implicit finite differences: in %ld steps the solve ended after %d "
            "passes above its tolerance %g\n",
            g.unconverged, kMaxPasses, kTolerance);
    return COMPUTATION_FAILED;
  }
  *price = bc1d_read_state(m, plane, g.Pn);
  return quorvel_finite({*price});
}
