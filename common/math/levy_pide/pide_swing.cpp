// Swing-option PIDE pricer.
#include "common/math/levy_pide/pide_swing.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "common/error_msg.h"
#include "common/memory_budget.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Working storage of one pricing: the scheme, the table of values per time
// level and state, and the rollback's position.
struct SwingContext {
  PideScheme s;
  int ncall = 0, nput = 0;
  double r = 0.0, g = 0.0, S0 = 0.0, K = 0.0, rebate = 0.0, refr = 0.0;
  PideProduct product = PideProduct::Call;
  PideBarrier barrier = PideBarrier::None;
  std::vector<double> table;  // [k][ic][ip][q]
  std::vector<double> times;  // t_0..t_M
  int mat_index = 0;
  // Work arrays of one step.
  std::vector<double> v, J, Vp, beta_p, Obst;

  double *level(int k, int ic, int ip) {
    const std::size_t states = static_cast<std::size_t>(ncall + 1) * (nput + 1);
    const std::size_t idx =
        (static_cast<std::size_t>(k) * states + static_cast<std::size_t>(ic) * (nput + 1) + ip);
    return table.data() + idx * s.N;
  }
  double outside(double x, double t) const {
    return bound_cond_swing(x, S0, K, rebate, t, g, product, barrier);
  }
};

// One explicit-implicit step of length h with the present-value matrices
// (diagonal 1 + h (cD + r)) from w into out; the values beyond the grid at
// time t_now (explicit part) and t_next (implicit boundary terms).
void swing_step(SwingContext &c, const double *w, double *out, double h, double t_now,
                double t_next) {
  PideScheme &s = c.s;
  const int N = s.N;
  const double dx = s.dx;
  auto outside = [&c, t_now](double x) { return c.outside(x, t_now); };
  pide_jump_integral(s, w, outside, c.J.data());
  const double wl = outside(s.Al - dx), wr = outside(s.Al + N * dx);
  for (int q = 0; q < N; q++) {
    const double wm = q > 0 ? w[q - 1] : wl;
    const double wp = q < N - 1 ? w[q + 1] : wr;
    const double D = s.alpha >= 0.0 ? (w[q] - wm) / dx : (wp - w[q]) / dx;
    c.v[q] = w[q] + h * (c.J[q] - s.lambda * w[q] - s.alpha * D);
  }
  c.v[0] += s.cL * h * c.outside(s.Al - dx, t_next);
  c.v[N - 1] += s.cR * h * c.outside(s.Al + N * dx, t_next);
  const double low = -h * s.cL, diag = 1.0 + h * (s.cD + c.r), up = -h * s.cR;
  // Elimination from the last row upward, substitution downward.
  c.beta_p[N - 1] = diag;
  c.Vp[N - 1] = c.v[N - 1];
  for (int q = N - 1; q >= 1; q--) {
    c.beta_p[q - 1] = diag - up * low / c.beta_p[q];
    c.Vp[q - 1] = c.v[q - 1] - up * c.Vp[q] / c.beta_p[q];
  }
  out[0] = c.Vp[0] / c.beta_p[0];
  for (int q = 1; q < N; q++) out[q] = (c.Vp[q] - low * out[q - 1]) / c.beta_p[q];
}

// Obst := value at time t of the state (ic, ip) received at t + refr. The
// values beyond the grid during the rollback are the pricer's own far field
// (the payoff of its product at the forward), so that put rights see put
// values there and not those of a call.
void compute_obst(SwingContext &c, int ic, int ip, double t) {
  const int N = c.s.N;
  if (ic == 0 && ip == 0) {
    for (int q = 0; q < N; q++) c.Obst[q] = 0.0;
    return;
  }
  // Sub-steps: M, raised by ten while refr/M' is above the stable step
  // (with refr <= T it stays M).
  long long Mp = c.s.M;
  while (c.refr / static_cast<double>(Mp) > c.s.dtmax) Mp += 10;
  const double ds = c.refr / static_cast<double>(Mp);
  int j = c.mat_index;
  while (j > 0 && c.times[j] > t + c.refr + 1e-8) j--;
  c.mat_index = j;
  const double *src = c.level(j, ic, ip);
  for (int q = 0; q < N; q++) c.Obst[q] = src[q];
  if (ds == 0.0) return;  // no refraction: the steps of length 0 change nothing
  std::vector<double> next(N);
  for (long long sub = 0; sub < Mp; sub++) {
    swing_step(c, c.Obst.data(), next.data(), ds, sub * ds, (sub + 1) * ds);
    c.Obst.swap(next);
  }
}

}  // namespace

GridSwing::GridSwing(double lower_, double upper_, int n_)
    : lower(lower_), upper(upper_), step(n_ > 1 ? (upper_ - lower_) / (n_ - 1) : 0.0), n(n_) {}

double init_cond_swing(double x, double S0, double K, PideProduct product) {
  return init_cond(x, S0, K, product);
}

double bound_cond_swing(double x, double S0, double K, double rebate, double tau, double g,
                        PideProduct product, PideBarrier barrier) {
  return bound_cond(x, S0, K, rebate, tau, g, product, barrier);
}

int price2_swing(const Levy_measure &measure, const PideInputs &in, int ncall, int nput,
                 double refr, double &price, double &delta) {
  const double r = in.r, divid = in.divid, S0 = in.S0, K = in.K, rebate = in.rebate, Al = in.Al,
               T = in.T;
  const int N = in.N;
  price = delta = NaN;
  if (ncall < 0 || nput < 0) {
    std::fprintf(stderr, "Error: the numbers of exercise rights must not be negative\n");
    return COMPUTATION_FAILED;
  }
  if (!(refr >= 0.0 && refr <= T)) {
    std::fprintf(stderr, "Error: the refraction period must lie in [0, maturity]\n");
    return COMPUTATION_FAILED;
  }
  SwingContext c;
  c.ncall = ncall;
  c.nput = nput;
  // The value table: (M + 1)(ncall + 1)(nput + 1) N doubles; M is known only
  // after the stability adjustment, so the table is counted separately.
  int err = pide_setup(c.s, measure, in, 6.0 * N);
  if (err != 0) return err;
  const double table_doubles =
      (static_cast<double>(c.s.M) + 1.0) * (ncall + 1.0) * (nput + 1.0) * static_cast<double>(N);
  if (!(table_doubles < 1e18) || quorvel_check_budget(quorvel_bytes(
                                     static_cast<long long>(table_doubles), sizeof(double))) != 0)
    return MEMORY_ALLOCATION_FAILURE;
  PideScheme &s = c.s;
  const int Ms = s.M;
  const double dt = s.dt, dx = s.dx;
  c.r = r;
  c.g = r - divid;
  c.S0 = S0;
  c.K = K;
  c.rebate = rebate;
  c.refr = refr;
  c.product = in.product;
  c.barrier = in.barrier;
  c.table.assign(static_cast<std::size_t>(table_doubles), 0.0);
  c.v.assign(N, 0.0);
  c.J.assign(N, 0.0);
  c.Vp.assign(N, 0.0);
  c.beta_p.assign(N, 0.0);
  c.Obst.assign(N, 0.0);
  c.times.resize(Ms + 1);
  for (int k = 0; k <= Ms; k++) c.times[k] = k * dt;
  int kr = 0;
  for (int k = 0; k <= Ms; k++)
    if (c.times[k] <= T - refr + 1e-8) kr = k;
  c.mat_index = Ms;

  std::vector<double> S(N), call(N), put(N);
  for (int q = 0; q < N; q++) {
    S[q] = S0 * std::exp(Al + q * dx);
    call[q] = S[q] > K ? S[q] - K : 0.0;
    put[q] = K > S[q] ? K - S[q] : 0.0;
  }
  for (int ic = 0; ic <= ncall; ic++)
    for (int ip = 0; ip <= nput; ip++) {
      double *w = c.level(Ms, ic, ip);
      for (int q = 0; q < N; q++)
        w[q] = ic == 0 ? (ip == 0 ? 0.0 : put[q]) : (ip == 0 ? call[q] : std::fabs(S[q] - K));
    }

  for (int k = Ms; k >= 1; k--) {
    const double tk = c.times[k];
    for (int ic = 0; ic <= ncall; ic++)
      for (int ip = 0; ip <= nput; ip++) {
        if (ic == 0 && ip == 0) continue;
        swing_step(c, c.level(k, ic, ip), c.level(k - 1, ic, ip), dt, tk, (k + 1) * dt);
      }
    for (int ic = 0; ic <= ncall; ic++)
      for (int ip = 0; ip <= nput; ip++) {
        if (ic == 0 && ip == 0) continue;
        double *x = c.level(k - 1, ic, ip);
        if (k >= kr) {
          for (int q = 0; q < N; q++) {
            const double pay = ic == 0 ? put[q] : (ip == 0 ? call[q] : std::fabs(S[q] - K));
            if (!(x[q] >= pay)) x[q] = pay;
          }
          continue;
        }
        auto exercise = [&](const std::vector<double> &pay, int jc, int jp) {
          compute_obst(c, jc, jp, tk);
          for (int q = 0; q < N; q++) {
            const double e = pay[q] + c.Obst[q];
            if (!(x[q] >= e)) x[q] = e;
          }
        };
        if (ic > 0 && ip > 0) {
          exercise(call, ic - 1, ip);
          exercise(put, ic, ip - 1);
        } else if (ip > 0) {
          exercise(put, 0, ip - 1);
        } else {
          exercise(call, ic - 1, 0);
        }
      }
  }
  pide_interpolate(s, c.level(0, ncall, nput), 1.0, S0, price, delta);
  return 0;
}
