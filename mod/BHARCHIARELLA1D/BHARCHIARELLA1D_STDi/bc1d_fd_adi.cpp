// The alternating-direction solver of the Bhar-Chiarella bond equation on the
// (r, f) plane: per time step a sweep of tridiagonal solves along r (the
// mixed and f-diffusion terms explicit), then a sweep along f, both with the
// compact weights (1/12, 10/12, 1/12) on the time difference.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/checked_size.h"
#include "common/memory_budget.h"
#include "mod/BHARCHIARELLA1D/BHARCHIARELLA1D_STDi/bharchiarella1d_stdi.h"

namespace {

struct AdiGrid {
  const Bc1dInputs &m;
  long N1, N2;
  double dr, df;
  double lo1 = bc1d_grid_low(N1), lo2 = bc1d_grid_low(N2);
  std::vector<double> P = {}, Q = {}, S = {};
  // Systems along r and along f.
  std::vector<double> ra = {}, rb = {}, rc = {}, rhs_r = {}, xr = {};
  std::vector<double> fa = {}, fb = {}, fc = {}, rhs_f = {}, xf = {};

  double &p(long i, long l) { return P[i * N2 + l]; }
  double &q(long i, long l) { return Q[i * N2 + l]; }
  double s(long i, long l) const { return S[i * N2 + l]; }

  // One step from t_old back to t_old - dt.
  void step(double t_old, double dt) {
    const double t_new = t_old - dt, mid = t_new + 0.5 * dt;
    const double e_old = std::exp(-m.lambda * (m.tau - t_old));
    // Half step A: implicit along r, one system per interior column.
    const Bc1dDrift drift = bc1d_short_rate_drift(m, mid);
    for (long l = 1; l < N2 - 1; l++) {
      const double f = lo2 + l * df;
      ra[0] = 0.0;
      rb[0] = 1.0;
      rc[0] = -1.0;
      rhs_r[0] = 0.0;
      for (long i = 1; i < N1 - 1; i++) {
        const double r = lo1 + i * dr, sig = s(i, l);
        const double mu = drift(r, f);
        const double a = sig * sig * dt / (4 * dr * dr), b = mu * dt / (2 * dr);
        const double sf = sig * e_old;
        const double c = sf * sf * dt / (df * df), x = sig * sf * dt / (4 * dr * df);
        ra[i] = 1.0 / 12 + b - a;
        rb[i] = 5.0 / 6 + 2 * a;
        rc[i] = 1.0 / 12 - b - a;
        rhs_r[i] = x * (p(i + 1, l + 1) + p(i - 1, l - 1) - p(i + 1, l - 1) - p(i - 1, l + 1)) +
                   0.5 * c * (p(i, l + 1) + p(i, l - 1)) +
                   (a + 1.0 / 12) * (p(i + 1, l) + p(i - 1, l)) +
                   (5.0 / 6 - 2 * a - r * dt - c) * p(i, l);
      }
      ra[N1 - 1] = -1.0;
      rb[N1 - 1] = 1.0;
      rc[N1 - 1] = 0.0;
      rhs_r[N1 - 1] = 0.0;
      resolution05(N1, ra.data(), rb.data(), rc.data(), rhs_r.data(), xr.data());
      for (long i = 0; i < N1; i++) q(i, l) = xr[i];
    }
    for (long i = 1; i < N1 - 1; i++) {
      q(i, 0) = q(i, 1);
      q(i, N2 - 1) = q(i, N2 - 2);
    }
    q(0, 0) = q(1, 1);
    q(N1 - 1, 0) = q(N1 - 2, 1);
    q(0, N2 - 1) = q(1, N2 - 2);
    q(N1 - 1, N2 - 1) = q(N1 - 2, N2 - 2);

    // Half step B: implicit along f, one system per interior row. The row
    // of P is written after its own system is built from the step's start.
    const double e_new = std::exp(-m.lambda * (m.tau - t_new));
    const double e_back = std::exp(-m.lambda * (m.tau - t_new + dt));
    const double drift_f = e_new * e_new * m.decay(-(m.tau - t_new)) * -1.0;
    for (long i = 1; i < N1 - 1; i++) {
      fa[0] = 0.0;
      fb[0] = 1.0;
      fc[0] = -1.0;
      rhs_f[0] = 0.0;
      for (long l = 1; l < N2 - 1; l++) {
        const double sig = s(i, l);
        const double bp = sig * sig * drift_f * dt / (2 * df);
        const double sb = sig * e_back;
        const double ap = sb * sb * dt / (4 * df * df);
        fa[l] = 1.0 / 12 + bp - ap;
        fb[l] = 5.0 / 6 + 2 * ap;
        fc[l] = 1.0 / 12 - bp - ap;
        rhs_f[l] = (1.0 / 12 - ap) * (p(i, l + 1) - 2 * p(i, l) + p(i, l - 1)) + q(i, l);
      }
      fa[N2 - 1] = -1.0;
      fb[N2 - 1] = 1.0;
      fc[N2 - 1] = 0.0;
      rhs_f[N2 - 1] = 0.0;
      resolution05(N2, fa.data(), fb.data(), fc.data(), rhs_f.data(), xf.data());
      for (long l = 0; l < N2; l++) p(i, l) = xf[l];
    }
    for (long l = 1; l < N2 - 1; l++) {
      p(0, l) = p(1, l);
      p(N1 - 1, l) = p(N1 - 2, l);
    }
    p(0, 0) = p(1, 1);
    p(0, N2 - 1) = p(1, N2 - 2);
    p(N1 - 1, 0) = p(N1 - 2, 1);
    p(N1 - 1, N2 - 1) = p(N1 - 2, N2 - 2);
  }

  void stage(double from, double to, long M) {
    if (M <= 0) return;
    const double dt = (from - to) / M;
    for (long k = 0; k < M; k++) step(from - k * dt, dt);
  }
};

}  // namespace

int bc1d_fd_adi(const Bc1dInputs &m, const Bc1dFdInputs &in, double *price) {
  if (int err = bc1d_fd_check(m, in)) return err;
  const long N1 = in.N1, N2 = in.N2;
  // Three grids of N1 N2 values and ten line vectors.
  const std::size_t n = quorvel_size_product({N1, N2});
  if (int err = quorvel_check_budget(
          quorvel_size_bytes(quorvel_size_sum(quorvel_size_product({3, static_cast<long long>(n)}),
                                              quorvel_size_product({5, N1 + N2})),
                             sizeof(double))))
    return err;
  AdiGrid g{m, N1, N2, 1.0 / N1, 1.0 / N2};
  g.P.assign(n, 1.0);
  g.Q.assign(n, 0.0);
  g.S = bc1d_level_table(m, N1, N2);
  for (auto *v : {&g.ra, &g.rb, &g.rc, &g.rhs_r, &g.xr}) v->assign(N1, 0.0);
  for (auto *v : {&g.fa, &g.fb, &g.fc, &g.rhs_f, &g.xf}) v->assign(N2, 0.0);
  if (in.payoff == nullptr) {
    g.stage(in.T, m.t0, in.M);
  } else {
    g.stage(in.T, in.Tm, in.M);
    for (double &v : g.P) v = (*in.payoff)(v);
    for (double &v : g.Q) v = 0.0;
    g.stage(in.Tm, m.t0, in.M);
  }
  *price = bc1d_read_state(m, g.P, N1, N2);
  return quorvel_finite({*price});
}
