// The alternating-direction solver of the Bhar-Chiarella bond equation on the
// plane of the short rate r and the accumulated forward-rate variance phi,
//   P_t + sigma^2/2 P_rr + mu P_r - r P + (sigma^2 - 2 lambda phi) P_phi = 0.
// Each time step is a Douglas step: a sweep of tridiagonal solves along r
// (Crank-Nicolson in r, with the compact weights (1/12, 10/12, 1/12) on the
// time difference, the phi part explicit), then a sweep along phi that
// makes the phi part implicit by half. The phi part takes second-order
// one-sided differences (first-order ones left the five-year bond 4e-4 low
// where the level reaches 0.45), so its sweep solves five-band systems.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/utilities/checked_size.h"
#include "common/memory_budget.h"
#include "mod/BHARCHIARELLA1D/BHARCHIARELLA1D_STDi/bharchiarella1d_stdi.h"

namespace {

// Compact weights of the time difference along r.
constexpr double kW0 = 10.0 / 12, kW1 = 1.0 / 12;
// Fully implicit steps that start the option's stage: they damp the
// payoff's kink, which the half-implicit steps would carry as a ringing.
constexpr int kDampingSteps = 2;

// Solves the banded system of n rows (entries at columns l - 2 .. l + 2 in
// row l, five to a row in A; those outside the matrix are zero) in place
// of rhs, by elimination without pivoting. A is overwritten.
void solve_band5(long n, double *A, double *rhs) {
  auto at = [&](long row, long col) -> double & { return A[5 * row + (col - row + 2)]; };
  for (long k = 0; k < n; k++) {
    const double pivot = at(k, k);
    for (long row = k + 1; row <= std::min(k + 2, n - 1); row++) {
      const double f = at(row, k) / pivot;
      if (f == 0.0) continue;
      for (long col = k; col <= std::min(k + 2, n - 1); col++) at(row, col) -= f * at(k, col);
      rhs[row] -= f * rhs[k];
    }
  }
  for (long k = n - 1; k >= 0; k--) {
    double s = rhs[k];
    for (long col = k + 1; col <= std::min(k + 2, n - 1); col++) s -= at(k, col) * rhs[col];
    rhs[k] = s / at(k, k);
  }
}

struct AdiGrid {
  const Bc1dInputs &m;
  const Bc1dPlane &g;
  std::vector<double> P = {}, Q = {}, G = {}, S2 = {};
  // Systems along r and along phi.
  std::vector<double> ra = {}, rb = {}, rc = {}, rhs_r = {}, xr = {};
  std::vector<double> band = {}, rhs_f = {};  // rows of five entries, l - 2 .. l + 2
  bool table_fixed = false;                   // S2 holds a level that no longer moves

  void levels(double t) {
    if (table_fixed && !bc1d_level_moves(m, t)) return;
    bc1d_variance_table(m, g, t, S2);
    table_fixed = !bc1d_level_moves(m, t);
  }
  Bc1dPhiStencil phi_stencil(long k, long l) const {
    return g.phi_stencil(l, S2[k] - 2 * m.lambda * g.phi(l));
  }

  // One step from t_old back to t_old - dt; theta 1/2 (second order) or 1.
  void step(double t_old, double dt, double theta) {
    const long N1 = g.N1, N2 = g.N2;
    const double mid = t_old - 0.5 * dt;
    levels(mid);
    const Bc1dDrift drift = bc1d_short_rate_drift(m, mid);
    // The phi part applied to the step's start.
    for (long i = 0; i < N1; i++)
      for (long l = 0; l < N2; l++) {
        const long k = i * N2 + l;
        const Bc1dPhiStencil f = phi_stencil(k, l);
        double sum = 0.0;
        for (int o = -2; o <= 2; o++)
          if (f.c[o + 2] != 0.0) sum += f.c[o + 2] * P[k + o];
        G[k] = sum;
      }
    // Along r, one system per phi column; the edge rows by their one-sided
    // lines.
    for (long l = 0; l < N2; l++) {
      for (int e = 0; e < 2; e++) {
        const long i = e == 0 ? 0 : N1 - 1, k = i * N2 + l, in = e == 0 ? k + N2 : k - N2;
        const double r = g.r(i);
        const Bc1dLine L = g.r_edge_line(i, drift(r, g.phi(l)));
        // The inner neighbour's weight: the upper one at the bottom edge, the
        // lower one at the top.
        const double w = e == 0 ? L.upper : L.lower;
        rb[i] = 1.0 - theta * dt * L.diag;
        (e == 0 ? rc[0] : ra[N1 - 1]) = -theta * dt * w;
        rhs_r[i] = P[k] + (1 - theta) * dt * (L.diag * P[k] + w * P[in]) + dt * G[k];
      }
      for (long i = 1; i < N1 - 1; i++) {
        const long k = i * N2 + l;
        const double r = g.r(i);
        const Bc1dLine L = g.r_line(i, S2[k], drift(r, g.phi(l)));
        ra[i] = kW1 - theta * dt * L.lower;
        rb[i] = kW0 - theta * dt * L.diag;
        rc[i] = kW1 - theta * dt * L.upper;
        rhs_r[i] = kW1 * (P[k - N2] + P[k + N2]) + kW0 * P[k] +
                   (1 - theta) * dt * (L.lower * P[k - N2] + L.diag * P[k] + L.upper * P[k + N2]) +
                   dt * (kW1 * (G[k - N2] + G[k + N2]) + kW0 * G[k]);
      }
      resolution05(N1, ra.data(), rb.data(), rc.data(), rhs_r.data(), xr.data());
      for (long i = 0; i < N1; i++) Q[i * N2 + l] = xr[i];
    }
    // Along phi, one system per r row.
    for (long i = 0; i < N1; i++) {
      for (long l = 0; l < N2; l++) {
        const long k = i * N2 + l;
        const Bc1dPhiStencil f = phi_stencil(k, l);
        for (int o = 0; o < 5; o++) band[5 * l + o] = -theta * dt * f.c[o];
        band[5 * l + 2] += 1.0;
        rhs_f[l] = Q[k] - theta * dt * G[k];
      }
      solve_band5(N2, band.data(), rhs_f.data());
      for (long l = 0; l < N2; l++) P[i * N2 + l] = rhs_f[l];
    }
  }

  void stage(double from, double to, long M, int damping) {
    if (M <= 0) return;
    const double dt = (from - to) / M;
    for (long k = 0; k < M; k++) step(from - k * dt, dt, k < damping ? 1.0 : 0.5);
  }
};

}  // namespace

int bc1d_fd_adi(const Bc1dInputs &m, const Bc1dFdInputs &in, double *price) {
  if (int err = bc1d_fd_check(m, in)) return err;
  const long N1 = in.N1, N2 = in.N2;
  // Four grids of N1 N2 values and ten line vectors.
  const std::size_t n = quorvel_size_product({N1, N2});
  if (int err = quorvel_check_budget(
          quorvel_size_bytes(quorvel_size_sum(quorvel_size_product({4, static_cast<long long>(n)}),
                                              quorvel_size_product({5, N1 + N2})),
                             sizeof(double))))
    return err;
  const Bc1dPlane plane = bc1d_plane(m, in);
  AdiGrid g{m, plane};
  g.P.assign(n, 1.0);
  for (auto *v : {&g.Q, &g.G, &g.S2}) v->assign(n, 0.0);
  for (auto *v : {&g.ra, &g.rb, &g.rc, &g.rhs_r, &g.xr}) v->assign(N1, 0.0);
  g.band.assign(5 * static_cast<std::size_t>(N2), 0.0);
  g.rhs_f.assign(N2, 0.0);
  if (in.payoff == nullptr) {
    g.stage(in.T, m.t0, in.M, 0);
  } else {
    g.stage(in.T, in.Tm, in.M, 0);
    for (double &v : g.P) v = (*in.payoff)(v);
    g.stage(in.Tm, m.t0, in.M, kDampingSteps);
  }
  *price = bc1d_read_state(m, plane, g.P);
  return quorvel_finite({*price});
}
