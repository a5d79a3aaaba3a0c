// The grids, read-offs and grid solvers of the two-asset finite-difference
// methods.
#include "mod/BS2D/BS2D_STD2D/bs2d_fd.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/math/finite_difference/nine_point_krylov.h"
#include "common/memory_budget.h"

// Bytes of count grids of (N + 1)^2 doubles: N = 100 and count = 2 give 101 * 101 * 2 * 8 =
// 163216. N is widened before the 1 is added, so a very large N cannot overflow an int.
std::size_t bs2d_fd_grid_bytes(int N, int count) {
  return quorvel_size_product({static_cast<long long>(N) + 1, static_cast<long long>(N) + 1,
                               static_cast<long long>(count),
                               static_cast<long long>(sizeof(double))});
}

namespace {

// The grids are centred on the spots, the log grid takes their logarithms and the read-offs divide
// by them. A NaN spot fails the comparison too.
bool positive_spots(const Bs2dInputs &in) {
  if (in.m.S1 > 0 && in.m.S2 > 0) return true;
  Fprintf(0, "The two-asset finite-difference methods need positive spots\n");
  return false;
}

}  // namespace

// Bs2dBrownianGrid::read_off divides by both volatilities and by sqrt(1 - rho^2), so a zero
// volatility or a correlation of -1 or 1 has to be refused before that grid is used. The negated
// condition also refuses NaN.
int bs2d_fd_check_brownian(const Bs2dInputs &in) {
  if (!positive_spots(in)) return UNTREATED_CASE;
  if (!(in.m.sigma1 > 0 && in.m.sigma2 > 0 && std::fabs(in.m.rho) < 1)) {
    Fprintf(0,
            "This finite-difference method needs positive volatilities and a correlation "
            "strictly between -1 and 1\n");
    return UNTREATED_CASE;
  }
  return 0;
}

int bs2d_fd_check_log(const Bs2dInputs &in) {
  if (!positive_spots(in)) return UNTREATED_CASE;
  // Built only for its half-widths, which do not depend on the number of intervals. A half-width
  // is zero when volatility and drift both vanish; the steps would then be zero and stencil()
  // would divide by them.
  const Bs2dLogGrid g(in, 2);
  if (!(g.L1 > 0 && g.L2 > 0)) {
    Fprintf(0, "The log-price grid is empty: each asset needs a volatility or a drift\n");
    return UNTREATED_CASE;
  }
  return 0;
}

int bs2d_fd_not_converged(const char *method, const char *what) {
  Fprintf(0, "%s: %s did not converge within its iteration limit\n", method, what);
  return COMPUTATION_FAILED;
}

int bs2d_fd_finite(const VAR *res) {
  return quorvel_finite({kBs2dResPrice(res), kBs2dResDelta1(res),
                         kBs2dResDelta2(res)});
}

// ---------------------------------------------------------------- Brownian

Bs2dBrownianGrid::Bs2dBrownianGrid(const Bs2dInputs &inputs, int n)
    : in(&inputs), N(n), e1(static_cast<std::size_t>(n) + 1), e2(n) {
  const Bs2dModelInputs &m = inputs.m;
  // The coordinates are two independent Brownian motions at maturity, each cut at BS2D_FD_CL
  // standard deviations on either side of zero.
  L = BS2D_FD_CL * std::sqrt(inputs.T);
  h = 2 * L / N;
  mu1 = m.r - m.q1 - m.sigma1 * m.sigma1 / 2;
  mu2 = m.r - m.q2 - m.sigma2 * m.sigma2 / 2;
  // The clamp keeps a correlation that rounds just past 1 in size from giving the square root of a
  // negative number.
  rhobar = std::sqrt(std::fmax(1 - m.rho * m.rho, 0.0));
  // Column j is the first Brownian value -L + j h and row i the second, L - i h, so row 0 is the
  // top. Asset 1 depends on the column alone, asset 2 on both through the correlation. The drift
  // is left out here and put in by exercise().
  for (int j = 0; j <= N; j++) e1[j] = m.S1 * std::exp(m.sigma1 * (-L + j * h));
  for (int i = 0; i <= N; i++)
    for (int j = 0; j <= N; j++)
      e2(i, j) = m.S2 * std::exp(m.sigma2 * (m.rho * (-L + j * h) + rhobar * (L - i * h)));
}

// Payoff at time t: the drift factors exp(mu t) scale the stored drift-free prices, so one pair of
// tables serves all dates. Only interior nodes are written; the edges of g keep what they held.
void Bs2dBrownianGrid::exercise(double t, Bs2dGrid &g) const {
  const double f1 = std::exp(mu1 * t), f2 = std::exp(mu2 * t);
  for (int i = 1; i < N; i++)
    for (int j = 1; j < N; j++) g(i, j) = in->f(f1 * e1[j], f2 * e2(i, j));
}

Bs2dGrid Bs2dBrownianGrid::start() const {
  Bs2dGrid u(N);
  exercise(in->T, u);
  return u;
}

// Inverts the chain rule of the coordinates: the slope in the second is S2 sigma2 rhobar delta2,
// and the slope in the first is S1 sigma1 delta1 + S2 rho sigma2 delta2. Hence delta2 is computed
// first and its share taken out of delta1. Row c - 1 lies above row c, which gives the order of
// the difference.
void Bs2dBrownianGrid::read_off(const Bs2dGrid &u, double *price, double *delta1,
                                double *delta2) const {
  const Bs2dModelInputs &m = in->m;
  // The centre is the node of zero Brownian values, hence the spots, only for even N: with N = 4,
  // -L + 2h = 0.
  const int c = N / 2;
  *price = u(c, c);
  *delta2 = (u(c - 1, c) - u(c + 1, c)) / (2 * h * m.S2 * rhobar * m.sigma2);
  *delta1 =
      ((u(c, c + 1) - u(c, c - 1)) / (2 * h * m.S1) - (m.S2 / m.S1) * m.rho * m.sigma2 * *delta2) /
      m.sigma1;
}

// ---------------------------------------------------------------- log-price

Bs2dLogGrid::Bs2dLogGrid(const Bs2dInputs &inputs, int n) : in(&inputs), N(n) {
  const Bs2dModelInputs &m = inputs.m;
  const double tau = inputs.T;
  mu1 = m.r - m.q1 - m.sigma1 * m.sigma1 / 2;
  mu2 = m.r - m.q2 - m.sigma2 * m.sigma2 / 2;
  // Half-width in log-price: the drift over the whole maturity plus BS2D_FD_CL standard
  // deviations. The interval is symmetric about the log of the spot, so for even N the spot is the
  // middle node.
  L1 = std::fabs(mu1) * tau + BS2D_FD_CL * m.sigma1 * std::sqrt(tau);
  L2 = std::fabs(mu2) * tau + BS2D_FD_CL * m.sigma2 * std::sqrt(tau);
  h1 = 2 * L1 / N;
  h2 = 2 * L2 / N;
}

// Matrix row of one implicit step of length k, with central differences for diffusion, drift and
// the mixed derivative. The corners cancel and the nine weights sum to 1 + k r, so a constant is
// just discounted by 1/(1 + k r). North means a smaller row index and a higher second price.
Bs2dLogStencil Bs2dLogGrid::stencil(double k) const {
  const Bs2dModelInputs &m = in->m;
  const double a = m.sigma1 * m.sigma1 / (2 * h1 * h1), b = mu1 / (2 * h1);
  const double c = m.sigma2 * m.sigma2 / (2 * h2 * h2), d = mu2 / (2 * h2);
  const double x = m.rho * m.sigma1 * m.sigma2 / (4 * h1 * h2);
  Bs2dLogStencil s;
  s.C = 1 + k * (m.r + 2 * a + 2 * c);
  s.E = -k * (a + b);
  s.W = -k * (a - b);
  s.No = -k * (c + d);
  s.So = -k * (c - d);
  s.NE = s.SW = -k * x;
  s.NW = s.SE = k * x;
  return s;
}

// Fills the edges as well as the interior, because bs2d_fd_krylov takes its fixed boundary values
// from them. Row 0 holds the highest second price.
Bs2dGrid Bs2dLogGrid::payoff() const {
  Bs2dGrid g(N);
  const double x0 = std::log(in->m.S1) - L1, y0 = std::log(in->m.S2) + L2;
  for (int i = 0; i <= N; i++)
    for (int j = 0; j <= N; j++) g(i, j) = in->f(std::exp(x0 + j * h1), std::exp(y0 - i * h2));
  return g;
}

// A slope in log-price divided by the spot is the delta. The caller passes the index c of the node
// at the spots.
void Bs2dLogGrid::read_off(const Bs2dGrid &u, int c, double *price, double *delta1,
                           double *delta2) const {
  *price = u(c, c);
  *delta1 = (u(c, c + 1) - u(c, c - 1)) / (2 * h1 * in->m.S1);
  *delta2 = (u(c - 1, c) - u(c + 1, c)) / (2 * h2 * in->m.S2);
}

// ---------------------------------------------------------------- solvers

void tri(Bs2dGrid &u, int direction, int N, double a, double b, double c) {
  if (N < 2) return;
  std::vector<double> p(static_cast<std::size_t>(N) + 1), line(static_cast<std::size_t>(N) + 1);
  // Pivots of the elimination from the last interior node towards the
  // first, shared by every line.
  p[N - 1] = b;
  // Each line solves a x[m-1] + b x[m] + c x[m+1] = line[m], with the values at 0 and N taken as
  // zero. Removing the c term from the last node backwards leaves these pivots: a = c = -1, b = 4
  // give 4, 3.75, ... There is no row exchange, so no pivot may vanish, which |b| > |a| + |c|
  // ensures.
  for (int m = N - 2; m >= 1; m--) p[m] = b - a * c / p[m + 1];
  for (int l = 1; l < N; l++) {
    // Direction 1 solves along the row index at fixed column l, any other value along the column
    // index at fixed row l.
    for (int m = 1; m < N; m++) line[m] = direction == 1 ? u(m, l) : u(l, m);
    for (int m = N - 2; m >= 1; m--) line[m] -= line[m + 1] * c / p[m + 1];
    line[1] = line[1] / p[1];
    for (int m = 2; m < N; m++) line[m] = (line[m] - line[m - 1] * a) / p[m];
    for (int m = 1; m < N; m++) (direction == 1 ? u(m, l) : u(l, m)) = line[m];
  }
}

// Solves the nine-point system s u = v on the interior by successive over-relaxation, keeping the
// edges of u fixed. Returns the number of sweeps used, or -1 at the limit. The incoming u is the
// starting guess.
int bs2d_fd_psor(Bs2dGrid &u, const Bs2dGrid &v, const Bs2dGrid &ex, const Bs2dLogStencil &s,
                 double omega, double eps, bool american, int max_sweeps) {
  const int N = u.N;
  for (int sweep = 1; sweep <= max_sweeps; sweep++) {
    double err = 0, sum = 0;
    for (int i = 1; i < N; i++) {
      for (int j = 1; j < N; j++) {
        // The nodes above and to the left already hold this sweep's values, so the result depends
        // on the loop order.
        const double nb = s.E * u(i, j + 1) + s.W * u(i, j - 1) + s.No * u(i - 1, j) +
                          s.So * u(i + 1, j) + s.NE * u(i - 1, j + 1) + s.NW * u(i - 1, j - 1) +
                          s.SE * u(i + 1, j + 1) + s.SW * u(i + 1, j - 1);
        const double z = (v(i, j) - nb) / s.C;
        const double old = u(i, j);
        double x = old + omega * (z - old);
        // Projecting inside the sweep, not after it, lets later nodes see the exercise value and
        // yields the solution of the constrained problem.
        if (american) x = std::max(x, ex(i, j));
        u(i, j) = x;
        err += std::fabs(x - old);
        sum += std::fabs(x);
      }
    }
    // The change is relative to the size of the solution but absolute while that sum is below 1:
    // err = 0.002 and sum = 200 give 0.00001. A NaN never satisfies the test, so it ends in -1.
    if (err / std::max(1.0, sum) <= eps) return sweep;
  }
  return -1;
}

void bs2d_fd_policy_system(const Bs2dGrid &u, const Bs2dGrid &b, const Bs2dGrid &g, double D,
                           double w, Bs2dGrid &rhs, Bs2dGrid &diag, Bs2dGrid &weight) {
  const int N = u.N;
  for (int i = 1; i < N; i++) {
    for (int j = 1; j < N; j++) {
      const double nb = u(i - 1, j) + u(i + 1, j) + u(i, j - 1) + u(i, j + 1);
      // The American problem is min(A u - b, u - g) = 0 at each node, with A given by D and w. The
      // smaller term picks the equation: with u - g = 0 and A u - b = 0.3 the node exercises and
      // its row becomes u = g. A tie exercises.
      const bool exercise = u(i, j) - g(i, j) <= D * u(i, j) + w * nb - b(i, j);
      rhs(i, j) = exercise ? g(i, j) : b(i, j);
      diag(i, j) = exercise ? 1.0 : D;
      weight(i, j) = exercise ? 0.0 : w;
    }
  }
}

// Policy iteration: fix the exercise region from the current u, solve that linear system by
// Gauss-Seidel, and repeat until u settles. Returns 0 on success and 1 when either cap is reached;
// u then holds the last iterate.
int bs2d_fd_howard_step(Bs2dGrid &u, const Bs2dGrid &b, const Bs2dGrid &g, double D, double w,
                        double eps, const Bs2dHowardCaps &caps) {
  const int N = u.N;
  Bs2dGrid rhs(N), diag(N, 1.0), weight(N);
  std::vector<double> saved(u.v.size());
  for (int policy = 1; policy <= caps.policies; policy++) {
    saved = u.v;
    bs2d_fd_policy_system(u, b, g, D, w, rhs, diag, weight);
    bool solved = false;
    for (int sweep = 1; sweep <= caps.sweeps && !solved; sweep++) {
      double err = 0;
      for (int i = 1; i < N; i++) {
        for (int j = 1; j < N; j++) {
          const double nb = u(i - 1, j) + u(i + 1, j) + u(i, j - 1) + u(i, j + 1);
          const double x = (rhs(i, j) - weight(i, j) * nb) / diag(i, j);
          err += std::fabs(x - u(i, j));
          u(i, j) = x;
        }
      }
      // eps bounds the summed absolute change over the grid, not a per-node or relative error, so
      // it gets stricter as N grows.
      solved = err <= eps;
    }
    if (!solved) return 1;
    double change = 0;
    for (std::size_t k = 0; k < saved.size(); k++) change += std::fabs(u.v[k] - saved[k]);
    // The solve under the newest policy hardly moved u, so that policy stands. A cap of one policy
    // therefore succeeds only if the incoming u was already the solution.
    if (change <= eps) return 0;
  }
  return 1;
}

namespace {

// The coefficients one V-cycle level uses at node (i, j).
struct LevelOperator {
  // Constant operator (D, w), or node-wise grids read at the node's place on
  // the finest grid of N intervals.
  double D = 0, w = 0;
  // Borrowed grids, which must outlive the V-cycle; when null, the constants above are used.
  const Bs2dGrid *diag = nullptr, *weight = nullptr;
  int N = 0;
  // Integer N / n is the stride of a level on the finest grid, so n must divide N: N = 16, n = 4,
  // i = 3 reads row 12.
  double d(int i, int j, int n) const { return diag ? (*diag)(N / n * i, N / n * j) : D; }
  double wt(int i, int j, int n) const { return weight ? (*weight)(N / n * i, N / n * j) : w; }
};

void gauss_seidel(Bs2dGrid &u, const Bs2dGrid &f, const LevelOperator &op) {
  const int n = u.N;
  for (int i = 1; i < n; i++)
    for (int j = 1; j < n; j++)
      u(i, j) =
          (f(i, j) - op.wt(i, j, n) * (u(i - 1, j) + u(i + 1, j) + u(i, j - 1) + u(i, j + 1))) /
          op.d(i, j, n);
}

// One V-cycle on u (n intervals) with the level's operator; coarser levels
// get their operator from make(level).
template <class MakeOperator>
void v_cycle(int p, Bs2dGrid &u, const Bs2dGrid &f, const MakeOperator &make) {
  // Level p must have n = 2^(p + 1) intervals, so that each halving ends at level 0 with two
  // intervals and one interior node.
  const LevelOperator op = make(p);
  const int n = u.N;
  if (p == 0) {
    // The single unknown is solved directly, with the edge values taken as zero.
    u(1, 1) = f(1, 1) / op.d(1, 1, n);
    return;
  }
  gauss_seidel(u, f, op);
  gauss_seidel(u, f, op);
  Bs2dGrid res(n);
  // The residual is A u - f, with this sign, so the correction found from it is subtracted below.
  for (int i = 1; i < n; i++)
    for (int j = 1; j < n; j++)
      res(i, j) = op.d(i, j, n) * u(i, j) +
                  op.wt(i, j, n) * (u(i - 1, j) + u(i + 1, j) + u(i, j - 1) + u(i, j + 1)) -
                  f(i, j);
  const int nc = n / 2;
  Bs2dGrid fc(nc), e(nc);
  for (int I = 1; I < nc; I++) {
    for (int J = 1; J < nc; J++) {
      const int i = 2 * I, j = 2 * J;
      // Full weighting: 1/4 for the node itself, 1/8 for each side neighbour and 1/16 for each
      // corner, which sum to 1.
      fc(I, J) =
          res(i, j) / 4 + (res(i - 1, j) + res(i + 1, j) + res(i, j - 1) + res(i, j + 1)) / 8 +
          (res(i - 1, j - 1) + res(i - 1, j + 1) + res(i + 1, j - 1) + res(i + 1, j + 1)) / 16;
    }
  }
  v_cycle(p - 1, e, fc, make);
  // Bilinear prolongation: even columns first, then odd columns from them.
  Bs2dGrid ef(n);
  for (int I = 0; I <= nc; I++) {
    for (int J = 0; J <= nc; J++) ef(2 * I, 2 * J) = e(I, J);
    // The last coarse row has no row below it to average with.
    if (I < nc)
      for (int J = 0; J <= nc; J++) ef(2 * I + 1, 2 * J) = (e(I, J) + e(I + 1, J)) / 2;
  }
  // Runs over all rows, including the odd ones just filled, so a node odd in both indices gets the
  // mean of four coarse values.
  for (int i = 0; i <= n; i++)
    for (int j = 1; j < n; j += 2) ef(i, j) = (ef(i, j - 1) + ef(i, j + 1)) / 2;
  for (int i = 1; i < n; i++)
    for (int j = 1; j < n; j++) u(i, j) -= ef(i, j);
  // Smooths again after the correction, since interpolation brings back errors that oscillate from
  // node to node.
  gauss_seidel(u, f, op);
  gauss_seidel(u, f, op);
}

}  // namespace

int bs2d_fd_multigrid_size(int G) {
  // Beyond 2^24 intervals a grid of doubles is far over any budget.
  if (G < 0 || G > 23) {
    Fprintf(0,
            "The two-asset multigrid methods take from 0 to 23 grids (the finest has 2^(G+1) "
            "intervals a side): %d grids are beyond any memory budget\n",
            G);
    // Thrown, not returned, because the return value is the size itself: G = 0 gives 2 intervals,
    // G = 3 gives 16.
    throw QuorvelOverBudget();
  }
  return 1 << (G + 1);
}

// One V-cycle for an implicit step of length tau / M of the Brownian-coordinate equation, whose
// diffusion is half the Laplacian and which has no drift term. u must have 2^(p + 1) intervals a
// side.
void MGM2(int p, Bs2dGrid &u, const Bs2dGrid &f, int M, double tau, double r) {
  const double k = tau / M, L = BS2D_FD_CL * std::sqrt(tau);
  v_cycle(p, u, f, [&](int level) {
    // The width stays 2L while h doubles at each coarser level, so D and w are rebuilt for every
    // level; D + 4w = 1 + r k on each.
    const double h = 2 * L / (1 << (level + 1));
    LevelOperator op;
    op.D = 1 + r * k + 2 * k / (h * h);
    op.w = -k / (2 * h * h);
    return op;
  });
}

// V-cycle for the node-wise system of bs2d_fd_policy_system; N is the interval count of diag and
// weight, which are read at every level.
void MGM22(int p, Bs2dGrid &u, const Bs2dGrid &f, const Bs2dGrid &diag, const Bs2dGrid &weight,
           int N) {
  LevelOperator op;
  op.diag = &diag;
  op.weight = &weight;
  op.N = N;
  v_cycle(p, u, f, [&](int) { return op; });
}

int bs2d_fd_space_steps(const char *method, const char *param, int asked, const Bs2dInputs &in,
                        bool log_grid, int *N) {
  const double sq = std::sqrt(in.T);
  double width = 2 * BS2D_FD_CL;  // in standard deviations
  if (log_grid)
    for (double sigma_mu : {in.m.sigma1 > 0 ? std::fabs(in.m.mu1) / in.m.sigma1 : 0.0,
                            in.m.sigma2 > 0 ? std::fabs(in.m.mu2) / in.m.sigma2 : 0.0})
      width = std::max(width, 2 * (BS2D_FD_CL + sigma_mu * sq));
  long long least = quorvel_grid_min_intervals(width, 1.0, BS2D_FD_PER_SCALE, 2);
  // The count must be even for a node to lie at the spots, so the minimum is rounded up as the
  // request is below. The upper limit INT_MAX - 1 is even, so that rounding cannot overflow.
  least += least % 2;
  if (int e = quorvel_grid_count_check(method, param, asked, least, INT_MAX - 1, BS2D_FD_PER_SCALE,
                                       "a standard deviation of the law",
                                       log_grid ? std::fmin(in.m.sigma1, in.m.sigma2) * sq : sq))
    return e;
  *N = asked + asked % 2;
  return 0;
}

int bs2d_fd_time_steps(const char *method, const char *param, int M, int N) {
  // Computed in double, as the square would overflow an int for large N. The cap limits nodes
  // times steps to 2e9: N = 200 has 40401 nodes and allows about 49500 steps.
  const double nodes = (N + 1.0) * (N + 1.0);
  return quorvel_count_range_check(
      method, param, M, BS2D_FD_MIN_TIME_STEPS,
      std::min<long long>(quorvel_count_within(2e9, nodes), INT_MAX),
      "time steps (fewer leave the implicit steps several percent off; more would take over a "
      "minute on this grid)");
}

int bs2d_fd_multigrid_sizes(const char *method, const char *grids_param, int G,
                            const char *steps_param, int M) {
  if (int e = quorvel_count_range_check(
          method, grids_param, G, BS2D_FD_MIN_GRIDS, INT_MAX,
          "(the finest grid's 2^(G+1) intervals a side need two per standard deviation of the "
          "law over the grid)"))
    return e;
  // More grids than any budget holds are refused where the grid is sized.
  if (G > 23) return 0;
  // Reached only with G at most 23, so the shift stays within an int.
  return bs2d_fd_time_steps(method, steps_param, M, 1 << (G + 1));
}

// Implicit time stepping on the log-price grid, each step solving the nine-point system by GMRES
// when restart is positive and by BiCGSTAB when it is 0. The results are written only after the
// last step.
int bs2d_fd_krylov(const Bs2dInputs &in, const Bs2dKrylov &kr_asked, VAR *res) {
  Bs2dKrylov kr = kr_asked;
  if (int e = bs2d_fd_space_steps(kr.method, "SpaceStepNumber", kr_asked.N, in, true, &kr.N))
    return e;
  if (int e = bs2d_fd_time_steps(kr.method, "TimeStepNumber", kr.M, kr.N)) return e;
  const int N = kr.N, m = N - 1, n = m * m;
  if (kr.restart < 0) {
    Fprintf(0, "%s: the restart number must be at least 1\n", kr.method);
    return COMPUTATION_FAILED;
  }
  // Nine diagonals, the solution, the right-hand side, the boundary terms,
  // the preconditioner and the solvers' own work vectors; for GMRES its
  // Krylov basis and Hessenberg matrix.
  const long long R = kr.restart;
  // Must be kept in step with the vectors allocated below and in the solvers; the sum is reserved
  // before any of them is created.
  std::size_t bytes =
      quorvel_size_sum(quorvel_size_product({static_cast<long long>(n) + 1, 24,
                                             static_cast<long long>(sizeof(double))}),
                       bs2d_fd_grid_bytes(N, 2));
  if (R > 0)
    bytes =
        quorvel_size_sum(bytes, quorvel_size_product({R + 1, R + 1 + static_cast<long long>(n) + 1,
                                                      static_cast<long long>(sizeof(double))}));
  quorvel_reserve(bytes);
  const Bs2dLogGrid grid(in, N);
  const Bs2dLogStencil s = grid.stencil(in.T / kr.M);
  const Bs2dGrid pay = grid.payoff();
  std::vector<double> diag[10];
  for (auto &d : diag) d.assign(static_cast<std::size_t>(n) + 1, 0.0);
  std::vector<double> x(static_cast<std::size_t>(n) + 1), rhs(x.size()), bnd(x.size()),
      ex(x.size()), pre(x.size());
  // Neighbour offsets (row, column) of diagonals 1..9 and their coefficients.
  const int di[10] = {0, -1, -1, -1, 0, 0, 0, 1, 1, 1};
  const int dj[10] = {0, -1, 0, 1, -1, 0, 1, -1, 0, 1};
  const double coef[10] = {0, s.NW, s.No, s.NE, s.W, s.C, s.E, s.SW, s.So, s.SE};
  for (int i = 1; i < N; i++) {
    for (int j = 1; j < N; j++) {
      // Unknowns are numbered from 1, row by row, and entry 0 of each vector is unused: with N =
      // 4, m = 3, node (2, 1) is number 4.
      const int v = (i - 1) * m + j;
      for (int d = 1; d <= 9; d++) {
        const int ni = i + di[d], nj = j + dj[d];
        // An edge neighbour is no unknown: its value stays at the payoff for all steps, so its
        // term is gathered once in bnd and its matrix entry stays zero.
        if (ni == 0 || ni == N || nj == 0 || nj == N)
          bnd[v] += coef[d] * pay(ni, nj);
        else
          diag[d][v] = coef[d];
      }
      x[v] = ex[v] = pay(i, j);
    }
  }
  // Holds pointers into the diag vectors, which must not be resized while A is in use.
  NineDiagonalMatrix A{diag[0].data(), diag[1].data(), diag[2].data(), diag[3].data(),
                       diag[4].data(), diag[5].data(), diag[6].data(), diag[7].data(),
                       diag[8].data(), diag[9].data()};
  // The matrix is the same at every step, so the preconditioner is built once. The solvers get the
  // same precond value and must match this choice.
  if (kr.precond == 1)
    Diagonal_Precond(&A, n, pre.data());
  else
    ILU_Precond(&A, n, pre.data());
  std::vector<std::vector<double>> work(R > 0 ? R + 1 : 0,
                                        std::vector<double>(static_cast<std::size_t>(R) + 1));
  std::vector<double *> H;
  for (auto &row : work) H.push_back(row.data());
  for (int step = 1; step <= kr.M; step++) {
    // The previous level is the right-hand side, less the known edge terms; x still holds that
    // level when the solver is called.
    for (int v = 1; v <= n; v++) rhs[v] = x[v] - bnd[v];
    const int rc =
        R > 0 ? gmres(H.data(), &A, x.data(), rhs.data(), kr.restart, kr.precond, kr.tol, n,
                      kr.max_iter, pre.data())
              : bicgstab(&A, x.data(), rhs.data(), n, kr.max_iter, kr.precond, kr.tol, pre.data());
    if (rc != 0) return bs2d_fd_not_converged(kr.method, "the linear solver");
    // Early exercise is applied after the linear solve, not within it as in bs2d_fd_psor, so it
    // acts once per time step.
    if (in.american)
      for (int v = 1; v <= n; v++) x[v] = std::max(x[v], ex[v]);
  }
  // Starting from the payoff gives u its edge values; only the interior is replaced.
  Bs2dGrid u = pay;
  for (int i = 1; i < N; i++)
    for (int j = 1; j < N; j++) u(i, j) = x[(i - 1) * m + j];
  // N is even here, so (N - 1) / 2 + 1 equals N / 2, the node at the spots: N = 100 gives 49 + 1 =
  // 50.
  grid.read_off(u, (N - 1) / 2 + 1, &kBs2dResPrice(res),
                &kBs2dResDelta1(res), &kBs2dResDelta2(res));
  return bs2d_fd_finite(res);
}
