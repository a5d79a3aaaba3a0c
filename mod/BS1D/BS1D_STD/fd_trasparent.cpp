// Theta scheme in the log-price on [S_Min, S_Max] closed by transparent
// boundary conditions: at each end the slope is tied to the value and to
// memory variables of its past through a rational approximation of the
// square root in the exact exterior solution. The rational approximation
// (poles and collocation system) is read from "InterpolationParameters.txt".
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/paths.h"
#include "common/record_init.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"
#include "mod/BS1D/BS1D_STD/bs1d_fd.h"

// A space-time grid: bounds, space step, points, time step, horizon, steps.
struct TrasparentGrid {
  double lower, upper, space_step;
  int points;
  double time_step, horizon;
  int steps;
  TrasparentGrid(double lower_, double upper_, int points_, double horizon_, int steps_)
      : lower(lower_),
        upper(upper_),
        space_step((upper_ - lower_) / (points_ - 1)),
        points(points_),
        time_step(horizon_ / steps_),
        horizon(horizon_),
        steps(steps_) {}
};

// Elimination from the last row upwards: d[n-1] = b[n-1],
// d[i-1] = b[i-1] - a[i] c[i-1] / d[i].
std::vector<double> BrennanSchwartzPut_bckwd(std::vector<double> a, std::vector<double> b,
                                             std::vector<double> c) {
  const size_t n = b.size();
  std::vector<double> d(n);
  d[n - 1] = b[n - 1];
  for (size_t i = n - 1; i >= 1; i--) d[i - 1] = b[i - 1] - a[i] * c[i - 1] / d[i];
  return d;
}

// Right-hand side of the upward elimination: y[n-1] = b[n-1],
// y[i-1] = b[i-1] - y[i] a[i-1] / c[i] (a = super-diagonal, c = pivots).
std::vector<double> BrennanSchwartzPut_fwd(std::vector<double> a, std::vector<double> b,
                                           std::vector<double> c) {
  const size_t n = b.size();
  std::vector<double> y(n);
  y[n - 1] = b[n - 1];
  for (size_t i = n - 1; i >= 1; i--) y[i - 1] = b[i - 1] - y[i] * a[i - 1] / c[i];
  return y;
}

// Elimination from the first row downwards: d[0] = b[0],
// d[i] = b[i] - a[i] c[i-1] / d[i-1].
std::vector<double> BrennanSchwartzCall_fwd(std::vector<double> a, std::vector<double> b,
                                            std::vector<double> c) {
  const size_t n = b.size();
  std::vector<double> d(n);
  d[0] = b[0];
  for (size_t i = 1; i < n; i++) d[i] = b[i] - a[i] * c[i - 1] / d[i - 1];
  return d;
}

// Right-hand side of the downward elimination: y[0] = b[0],
// y[i] = b[i] - y[i-1] a[i] / c[i-1] (a = sub-diagonal, c = pivots).
std::vector<double> BrennanSchwartzCall_bckwd(std::vector<double> a, std::vector<double> b,
                                              std::vector<double> c) {
  const size_t n = b.size();
  std::vector<double> y(n);
  y[0] = b[0];
  for (size_t i = 1; i < n; i++) y[i] = b[i] - y[i - 1] * a[i] / c[i - 1];
  return y;
}

// Solves the dense system (rows of n reals) in place: b becomes the solution.
// Returns the solver's status (0 when the matrix was factorised).
int lusolver(std::vector<std::vector<double>> &A, std::vector<double> &b) {
  const int n = static_cast<int>(b.size());
  KovaMat *M = kova_mat_create(n, n);
  if (M == nullptr) {
    Fprintf(0, "FD_Trasparent: no memory for the %d by %d interpolation system\n", n, n);
    return 1;
  }
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) M->array[i * n + j] = A[i][j];
  KovaVect view = kova_vect_wrap_array(b.data(), n);
  const int status = kova_mat_syslin_inplace(M, &view);
  kova_mat_free(&M);
  return status;
}

namespace {

// Parameter positions.
enum Param {
  SPACE_STEP_NUMBER = 0,
  TIME_STEP_NUMBER,
  THETA,
  S_MIN,
  S_MAX,
  PADE_TERMS_MIN,
  PADE_TERMS_MAX,
  NPAR
};
constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
     quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
     quorvel_real_var("Theta", QUORVEL_HALFTOONETYPE, 0.5),
     quorvel_real_var("S_Min", QUORVEL_REALTYPE, 80.0),
     quorvel_real_var("S_Max", QUORVEL_REALTYPE, 120.0),
     quorvel_int_var("Number of terms in Pade expansion at S_Min", QUORVEL_ONETOTHIRTYTYPE, 5),
     quorvel_int_var("Number of terms in Pade expansion at S_Max", QUORVEL_ONETOTHIRTYTYPE, 5)});
static_assert(kParams.n == NPAR);
constexpr auto kSpaceSteps = quorvel_param<int>(kParams, SPACE_STEP_NUMBER, "SpaceStepNumber");
constexpr auto kTimeSteps = quorvel_param<int>(kParams, TIME_STEP_NUMBER, "TimeStepNumber");
constexpr auto kTheta = quorvel_param<double>(kParams, THETA, "Theta");
constexpr auto kSMin = quorvel_param<double>(kParams, S_MIN, "S_Min");
constexpr auto kSMax = quorvel_param<double>(kParams, S_MAX, "S_Max");
constexpr auto kPadeTermsMin =
    quorvel_param<int>(kParams, PADE_TERMS_MIN, "Number of terms in Pade expansion at S_Min");
constexpr auto kPadeTermsMax =
    quorvel_param<int>(kParams, PADE_TERMS_MAX, "Number of terms in Pade expansion at S_Max");

// Poles c_k and weights y_k of an n-term approximation of sqrt.
struct Pade {
  std::vector<double> c, y;
};

// Reads lines 0..n-1 of the file from its start: pole, right-hand side and
// n matrix entries each (the rest of a line skipped), then solves for the
// weights. 0, or UNABLE_TO_OPEN_FILE when the file cannot be read or is short,
// malformed or singular.
int read_pass(const std::string &path, int n, Pade &out) {
  std::ifstream in(path);
  if (!in) return UNABLE_TO_OPEN_FILE;
  std::vector<std::vector<double>> A(n, std::vector<double>(n));
  std::vector<double> b(n);
  out.c.assign(n, 0.0);
  for (int k = 0; k < n; k++) {
    if (!(in >> out.c[k] >> b[k])) return UNABLE_TO_OPEN_FILE;
    for (int j = 0; j < n; j++)
      if (!(in >> A[k][j])) return UNABLE_TO_OPEN_FILE;
    in.ignore(1000000, '\n');
  }
  for (int k = 0; k < n; k++) {
    if (!std::isfinite(out.c[k]) || !std::isfinite(b[k])) return UNABLE_TO_OPEN_FILE;
    for (int j = 0; j < n; j++)
      if (!std::isfinite(A[k][j])) return UNABLE_TO_OPEN_FILE;
  }
  if (lusolver(A, b) != 0) return UNABLE_TO_OPEN_FILE;
  for (int k = 0; k < n; k++)
    if (!std::isfinite(b[k])) return UNABLE_TO_OPEN_FILE;
  out.y = b;
  return 0;
}

// One end of the interval: poles, memory weights, local coefficient, the
// far-field tables and the memory variables of the solution.
struct End {
  int n = 0;
  std::vector<double> p, a, at;
  double alpha = 0.0, At = 0.0;
  std::vector<double> G;    // (M+1) x 3
  std::vector<double> phi;  // (M+1) x n
  std::vector<double> E;    // M+1
  std::vector<double> psi, psih;

  void coefficients(const Pade &pd, double shift, double sign, double mu, double sigma, double dt) {
    n = static_cast<int>(pd.c.size());
    p.resize(n);
    a.resize(n);
    at.resize(n);
    double Y = 0.0;
    const double s2 = std::sqrt(2.0) / sigma;
    At = 0.0;
    for (int k = 0; k < n; k++) {
      p[k] = pd.c[k] + shift;
      a[k] = sign * s2 * pd.y[k] * pd.c[k];
      at[k] = a[k] / (1.0 + 0.5 * dt * p[k]);
      At += at[k];
      Y += pd.y[k];
    }
    // sign -1 at the min end: alpha = -mu/sigma^2 + (sqrt 2/sigma) Y.
    alpha = -mu / (sigma * sigma) - sign * s2 * Y;
  }
  double memory(const std::vector<double> &w, const std::vector<double> &v) const {
    double s = 0.0;
    for (int k = 0; k < n; k++) s += w[k] * v[k];
    return s;
  }
};

double payoff_at(const Bs1dInputs &in, double s) { return in.f(s); }

// The interval [S_Min, S_Max]: for an American put or call the exercise
// side ends at the level where the perpetual option's exercise boundary
// lies. 0, or OPTION_IRRELEVANT_TO_THIS_METHOD after a message when the
// interval does not hold the spot strictly inside.
int trasparent_interval(const Bs1dInputs &in, bool is_put, double *S_Min, double *S_Max) {
  const double s0 = in.S, r = in.r, q = in.q, sigma = in.sigma, K = in.K();
  const double sig2 = sigma * sigma;
  if (in.american) {
    const double aa = (r - q) / sig2, w = std::sqrt(2.0 * r / sig2 + aa * aa);
    if (is_put) {
      const double lambda = 0.5 - aa - w;
      *S_Min = lambda * K / (lambda - 1.0);
      std::fprintf(stderr, "S_Min changed in the American Case\n");
    } else {
      const double lambda = 0.5 - aa + w;
      *S_Max = lambda * K / (lambda - 1.0);
      std::fprintf(stderr, "S_Max changed in the American Case\n");
    }
  }
  // The read-out needs grid points on both sides of the spot.
  if (!(*S_Min > 0.0) || !(*S_Max > *S_Min) || !std::isfinite(*S_Max) || !(s0 > *S_Min) ||
      !(s0 < *S_Max)) {
    Fprintf(0,
            "FD_Trasparent: the grid [S_Min, S_Max] = [%g, %g] must hold the spot %g strictly "
            "inside, with S_Min positive\n",
            *S_Min, *S_Max, s0);
    return OPTION_IRRELEVANT_TO_THIS_METHOD;
  }
  return 0;
}

// Boundary weights of both ends from the data file (read afresh for each
// end when the term counts differ). 0 or an error index.
int boundary_weights(int n_min, int n_max, double shift, double mu, double sigma, double dt,
                     End *lo, End *hi) {
  const std::string path = std::string(quorvel_data_dir) + path_sep + "InterpolationParameters.txt";
  {
    std::ifstream probe(path);
    if (!probe) return UNABLE_TO_OPEN_FILE;
  }
  Pade pmin, pmax;
  if (const int e = read_pass(path, n_min, pmin)) return e;
  if (n_max == n_min)
    pmax = pmin;
  else if (const int e = read_pass(path, n_max, pmax))
    return e;
  lo->coefficients(pmin, shift, -1.0, mu, sigma, dt);
  hi->coefficients(pmax, shift, +1.0, mu, sigma, dt);
  return 0;
}

// The grid: nodes x_i = x_min + i h in log-spot, the ghosts beyond either
// end, and the ends' own log-spots.
struct TrasparentNodes {
  std::vector<double> x;
  double h, x_min, x_max, x_lo_ghost, x_hi_ghost;
};

// The far-field function's tables at the M + 1 dates of step dt: its values
// on the three nodes of each end (the ghost, the end and its neighbour),
// the memory variables phi of its boundary values and the remainders E.
void far_field_tables(const Bs1dInputs &in, bool is_call, const TrasparentNodes &g, int M,
                      double dt, End &lo, End &hi) {
  const std::vector<double> &x = g.x;
  const int N = static_cast<int>(x.size());
  const double s0 = in.S, r = in.r, q = in.q, K = in.K(), h = g.h;
  auto far_min = [&](double tau, double xx) {
    return is_call ? 0.0 : K - s0 * std::exp(xx + (r - q) * tau);
  };
  auto far_max = [&](double tau, double xx) {
    return is_call ? s0 * std::exp(xx + (r - q) * tau) - K : 0.0;
  };
  for (End *e : {&lo, &hi}) {
    e->G.assign(3 * (M + 1), 0.0);
    e->phi.assign(static_cast<size_t>(e->n) * (M + 1), 0.0);
    e->E.assign(M + 1, 0.0);
  }
  for (int j = 0; j <= M; j++) {
    const double tau = j * dt;
    lo.G[3 * j] = far_min(tau, g.x_lo_ghost);
    lo.G[3 * j + 1] = far_min(tau, x[0]);
    lo.G[3 * j + 2] = far_min(tau, x[1]);
    hi.G[3 * j] = far_max(tau, x[N - 2]);
    hi.G[3 * j + 1] = far_max(tau, x[N - 1]);
    hi.G[3 * j + 2] = far_max(tau, g.x_hi_ghost);
  }
  const double S_lo = s0 * std::exp(g.x_min), S_hi = s0 * std::exp(g.x_max);
  for (int k = 0; k < lo.n; k++)
    if (!is_call) lo.phi[k] = K / lo.p[k] - S_lo / (lo.p[k] + r - q);
  for (int k = 0; k < hi.n; k++)
    if (is_call) hi.phi[k] = S_hi / (hi.p[k] + r - q) - K / hi.p[k];
  for (End *e : {&lo, &hi}) {
    const int n = e->n;
    for (int j = 1; j <= M; j++) {
      const double g0 = e->G[3 * (j - 1) + 1], g1 = e->G[3 * j + 1];
      for (int k = 0; k < n; k++) {
        const double prev = e->phi[(j - 1) * n + k];
        e->phi[j * n + k] =
            (prev + 0.5 * dt * (g0 - e->p[k] * prev + g1)) / (1.0 + 0.5 * dt * e->p[k]);
      }
    }
    for (int j = 0; j <= M; j++) {
      double s = 0.0;
      for (int k = 0; k < n; k++) s += e->a[k] * e->phi[j * n + k];
      e->E[j] = (e->G[3 * j + 2] - e->G[3 * j]) / (2.0 * h) - e->alpha * e->G[3 * j + 1] - s;
    }
    e->psi.assign(e->phi.begin(), e->phi.begin() + n);
    e->psih.assign(n, 0.0);
  }
}

// The theta scheme's three-point weights, implicit (A_imp, B_imp, C_imp on
// the nodes below, at and above) and explicit.
struct ThetaWeights {
  double A_imp, B_imp, C_imp, A_exp, B_exp, C_exp;
};

ThetaWeights theta_weights(double theta, double dt, double h, double mu, double sig2) {
  return {theta * dt * (mu / (2.0 * h) - sig2 / (2.0 * h * h)),
          1.0 + theta * dt * sig2 / (h * h),
          -theta * dt * (sig2 / (2.0 * h * h) + mu / (2.0 * h)),
          (1.0 - theta) * dt * (sig2 / (2.0 * h * h) - mu / (2.0 * h)),
          1.0 - (1.0 - theta) * dt * sig2 / (h * h),
          (1.0 - theta) * dt * (sig2 / (2.0 * h * h) + mu / (2.0 * h))};
}

// M time steps of dt from the payoff on the nodes (into V, undiscounted):
// the closed rows 0 and N - 1 take the transparent conditions' memory terms;
// an American option is projected on its exercise value by Brennan-Schwartz.
void trasparent_march(const Bs1dInputs &in, const TrasparentNodes &g, const ThetaWeights &w, int M,
                      double dt, End &lo, End &hi, std::vector<double> &V) {
  const bool is_put = in.payoff->Compute == Put;
  const std::vector<double> &x = g.x;
  const int N = static_cast<int>(x.size());
  const double s0 = in.S, r = in.r, K = in.K(), h = g.h;
  const double A_imp = w.A_imp, B_imp = w.B_imp, C_imp = w.C_imp;
  const double A_exp = w.A_exp, B_exp = w.B_exp, C_exp = w.C_exp;
  // Matrix: interior rows, then the closed rows 0 and N-1.
  std::vector<double> A(N, A_imp), B(N, B_imp), C(N, C_imp);
  B[0] = B_imp - 2.0 * h * A_imp * (lo.alpha + 0.5 * dt * lo.At);
  C[0] = C_imp + A_imp;
  A[N - 1] = A_imp + C_imp;
  B[N - 1] = B_imp + 2.0 * h * C_imp * (hi.alpha + 0.5 * dt * hi.At);

  std::vector<double> rhs(N), exercise(N);
  V.assign(N, 0.0);
  for (int i = 0; i < N; i++) V[i] = payoff_at(in, s0 * std::exp(x[i]));
  double U_lo = payoff_at(in, s0 * std::exp(g.x_lo_ghost)),
         U_hi = payoff_at(in, s0 * std::exp(g.x_hi_ghost));
  const bool amer_put = in.american && is_put, amer_call = in.american && !is_put;
  const std::vector<double> d =
      amer_call ? BrennanSchwartzCall_fwd(A, B, C) : BrennanSchwartzPut_bckwd(A, B, C);

  for (int step = 0; step < M; step++) {
    const int j = step + 1;
    const double tau = j * dt;
    for (End *e : {&lo, &hi}) {
      const double Vb = e == &lo ? V[0] : V[N - 1];
      for (int k = 0; k < e->n; k++) e->psih[k] = e->psi[k] + 0.5 * dt * (Vb - e->p[k] * e->psi[k]);
    }
    rhs[0] = C_exp * V[1] + B_exp * V[0] + A_exp * U_lo +
             2.0 * h * A_imp * (lo.memory(lo.at, lo.psih) + lo.E[j]);
    rhs[N - 1] = C_exp * U_hi + B_exp * V[N - 1] + A_exp * V[N - 2] -
                 2.0 * h * C_imp * (hi.memory(hi.at, hi.psih) + hi.E[j]);
    for (int i = 1; i < N - 1; i++) rhs[i] = C_exp * V[i + 1] + B_exp * V[i] + A_exp * V[i - 1];
    const double old_lo = V[0], old_hi = V[N - 1];
    if (amer_call) {
      const double gr = std::exp(r * tau);
      for (int i = 0; i < N; i++) exercise[i] = (s0 * std::exp(x[i]) - K) * gr;
      const std::vector<double> y = BrennanSchwartzCall_bckwd(A, rhs, d);
      V[N - 1] = std::fmax(y[N - 1] / d[N - 1], exercise[N - 1]);
      for (int i = N - 2; i >= 0; i--)
        V[i] = std::fmax((y[i] - C[i] * V[i + 1]) / d[i], exercise[i]);
    } else {
      const std::vector<double> y = BrennanSchwartzPut_fwd(C, rhs, d);
      if (amer_put) {
        const double gr = std::exp(r * tau);
        for (int i = 0; i < N; i++) exercise[i] = (K - s0 * std::exp(x[i])) * gr;
        V[0] = std::fmax(y[0] / d[0], exercise[0]);
        for (int i = 1; i < N; i++) V[i] = std::fmax((y[i] - A[i] * V[i - 1]) / d[i], exercise[i]);
      } else {
        V[0] = y[0] / d[0];
        for (int i = 1; i < N; i++) V[i] = (y[i] - A[i] * V[i - 1]) / d[i];
      }
    }
    for (End *e : {&lo, &hi}) {
      const double vnew = e == &lo ? V[0] : V[N - 1], vold = e == &lo ? old_lo : old_hi;
      for (int k = 0; k < e->n; k++)
        e->psi[k] = (e->psi[k] + 0.5 * dt * (vnew + vold - e->p[k] * e->psi[k])) /
                    (1.0 + 0.5 * dt * e->p[k]);
    }
    U_lo = V[1] - 2.0 * h * (lo.E[j] + lo.alpha * V[0] + lo.memory(lo.a, lo.psi));
    U_hi = V[N - 2] + 2.0 * h * (hi.E[j] + hi.alpha * V[N - 1] + hi.memory(hi.a, hi.psi));
  }
}

int trasparent(const Bs1dInputs &in, const Bs1dTrasparentGrid &sizes, double *price,
               double *delta) {
  const int N = sizes.N, M = sizes.M, n_min = sizes.n_min, n_max = sizes.n_max;
  const double theta = sizes.theta;
  double S_Min = sizes.S_Min, S_Max = sizes.S_Max;
  const double s0 = in.S, T = in.T, r = in.r, q = in.q, sigma = in.sigma;
  const bool is_put = in.payoff->Compute == Put, is_call = in.payoff->Compute == Call;
  const double sig2 = sigma * sigma;
  const double mu = r - q - 0.5 * sig2, shift = mu * mu / (2.0 * sig2);
  if (const int e = trasparent_interval(in, is_put, &S_Min, &S_Max)) return e;
  const double x_min = std::log(S_Min / s0), x_max = std::log(S_Max / s0);
  // N nodes over [x_min, x_max]: a step of at most a quarter of sigma
  // sqrt(T), and the time steps across the payoff's kink as the other
  // log-price grids take them.
  const double scale = sigma * std::sqrt(T);
  if (const int e = quorvel_grid_count_check(
          "FD_Trasparent", "SpaceStepNumber", N,
          quorvel_grid_min_intervals(x_max - x_min, scale, BS1D_FD_PER_SCALE, 2) + 1,
          quorvel_count_within(QUORVEL_GRID_MAX_WORK, BS1D_FD_MIN_TIME_STEPS), BS1D_FD_PER_SCALE,
          "the law's sigma sqrt(T)", scale))
    return e;
  // The far conditions carry the factor exp(-(mu^2 / (2 sigma^2) + r) t):
  // 15 steps per unit of its exponent over T keep an out-of-the-money value
  // within 5% (10 steps priced the put at volatility 0.1 over three years
  // 25% low).
  const long long exponent_steps = static_cast<long long>(std::ceil(15 * (shift + r) * T - 1e-9));
  if (const int e =
          quorvel_grid_steps_check("FD_Trasparent", "TimeStepNumber", M,
                                   std::max<long long>(BS1D_FD_MIN_TIME_STEPS, exponent_steps), N))
    return e;
  const TrasparentGrid grid(x_min, x_max, N, T, M);
  const double h = grid.space_step, dt = grid.time_step;
  const double istar_real = std::floor(-x_min / h);
  if (!(istar_real >= 1.0 && istar_real <= N - 2)) {
    Fprintf(0,
            "FD_Trasparent: the spot %g lies within a space step of S_Min or S_Max; a wider "
            "grid or more space steps\n",
            s0);
    return OPTION_IRRELEVANT_TO_THIS_METHOD;
  }
  const int istar = static_cast<int>(istar_real);

  End lo, hi;
  if (const int e = boundary_weights(n_min, n_max, shift, mu, sigma, dt, &lo, &hi)) return e;

  TrasparentNodes g{std::vector<double>(N), h, x_min, x_max, x_min - h, x_min + N * h};
  for (int i = 0; i < N; i++) g.x[i] = x_min + i * h;
  far_field_tables(in, is_call, g, M, dt, lo, hi);
  std::vector<double> V;
  trasparent_march(in, g, theta_weights(theta, dt, h, mu, sig2), M, dt, lo, hi, V);

  const std::vector<double> &x = g.x;
  const double disc = std::exp(-r * T);
  for (double &v : V) v *= disc;
  const double Sa = s0 * std::exp(x[istar - 1]), Sb = s0 * std::exp(x[istar]),
               Sc = s0 * std::exp(x[istar + 1]);
  const double Pa = V[istar - 1], Pb = V[istar], Pc = V[istar + 1];
  const double d1 = (Pb - Pa) / (Sb - Sa);
  const double d2 = ((Pc - Pa) - (Sc - Sa) * d1) / (Sc - Sa) / (Sc - Sb);
  const double pr = (s0 - Sb) * (s0 - Sa) * d2 + (s0 - Sa) * d1 + Pa;
  const double de = (2.0 * s0 - Sa - Sb) * d2 + d1;
  if (!std::isfinite(pr) || !std::isfinite(de)) {
    Fprintf(0, "FD_Trasparent: the scheme gave values that are not numbers for these inputs\n");
    return COMPUTATION_FAILED;
  }
  *price = pr;
  *delta = de;
  return 0;
}

}  // namespace

int Trasparent(const Bs1dInputs &in, const Bs1dTrasparentGrid &grid, double *price, double *delta) {
  const int N = grid.N, M = grid.M, n_min = grid.n_min, n_max = grid.n_max;
  const double theta = grid.theta;
  if (const int e = bs1d_fd_check_inputs("FD_Trasparent", in)) return e;
  if (N < 3 || M < 1) return STEP_NUMBER_TOO_SMALL;
  if (n_min < 1 || n_min > 30 || n_max < 1 || n_max > 30 || !(theta >= 0.0 && theta <= 1.0)) {
    Fprintf(0, "FD_Trasparent: the Pade terms must lie from 1 to 30 and Theta from 0 to 1\n");
    return COMPUTATION_FAILED;
  }
  if (in.payoff->Compute != Call && in.payoff->Compute != Put)
    return OPTION_IRRELEVANT_TO_THIS_METHOD;
  // Twelve arrays over the N nodes (rows, values and the copies the
  // eliminations take) and, at each end, 4 + n tables over the M + 1 times.
  if (const int e = quorvel_check_budget(
          quorvel_size_sum(quorvel_size_product({N, 12, static_cast<long long>(sizeof(double))}),
                           quorvel_size_product({M + 1LL, 8LL + n_min + n_max,
                                                 static_cast<long long>(sizeof(double))}))))
    return e;
  return quorvel_guard([&] { return trasparent(in, grid, price, delta); });
}

int CALC_BS1D_STD_FD_Trasparent(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  const VAR *P = met->Par;
  const Bs1dTrasparentGrid grid = {kSpaceSteps(P), kTimeSteps(P),    kTheta(P),       kSMin(P),
                                   kSMax(P),       kPadeTermsMin(P), kPadeTermsMax(P)};
  return Trasparent(in, grid, &kResPrice(met->Res), &kResDelta(met->Res));
}

PricingMethod BS1D_STD_FD_Trasparent =
    quorvel_method("FD_Trasparent", kParams, CALC_BS1D_STD_FD_Trasparent, quorvel_price_delta,
                   quorvel_chk_accepts<quorvel_call_put>, CHK_split, quorvel_method_init<kParams>);
