// What the two-asset finite-difference methods share: the two square grids
// (Brownian coordinates and log-prices), their start, boundary and exercise
// values, the read-off of price and deltas, and the grid solvers (tridiagonal
// lines, projected SOR, policy iteration, multigrid V-cycles).
#ifndef QUORVEL_MOD_BS2D_BS2D_STD2D_BS2D_FD_H
#define QUORVEL_MOD_BS2D_BS2D_STD2D_BS2D_FD_H

#include <cstddef>
#include <vector>

#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"

// Truncation constant of both grids: half-widths are c_L standard
// deviations at maturity.
constexpr double BS2D_FD_CL = 4.0147348170157295;

// (N + 1) x (N + 1) reals, row i and column j, 0 <= i, j <= N.
struct Bs2dGrid {
  int N = 0;
  std::vector<double> v;
  Bs2dGrid() = default;
  explicit Bs2dGrid(int n, double value = 0.0)
      : N(n), v(static_cast<std::size_t>(n + 1) * (n + 1), value) {}
  double &operator()(int i, int j) { return v[static_cast<std::size_t>(i) * (N + 1) + j]; }
  double operator()(int i, int j) const { return v[static_cast<std::size_t>(i) * (N + 1) + j]; }
};

// The space steps N of a two-asset grid from the count asked: at least
// BS2D_FD_PER_SCALE steps per standard deviation of the law over the
// grid's width (the Brownian grid 2 c_L deviations wide, the log-price grid
// 2 (c_L + |mu_k| sqrt(tau) / sigma_k) on either axis), else the refusal
// with the range; an odd count takes the next even one, which puts the spot
// on the middle node the price is read from. 0 with *N set, or
// COMPUTATION_FAILED.
constexpr double BS2D_FD_PER_SCALE = 2;
int bs2d_fd_space_steps(const char *method, const char *param, int asked, const Bs2dInputs &in,
                        bool log_grid, int *N);

// The time steps of an implicit two-asset scheme: at least
// BS2D_FD_MIN_TIME_STEPS (2 and 3 implicit steps priced 5% to 9% low, 5
// steps 5.5% for the American put on the minimum, 10 steps within 2%) and
// the node-steps on N + 1 points a side within about a minute; else the
// refusal with the range, and COMPUTATION_FAILED.
constexpr int BS2D_FD_MIN_TIME_STEPS = 10;
int bs2d_fd_time_steps(const char *method, const char *param, int M, int N);

// Bytes of count grids of N + 1 points per axis: for the memory budget.
std::size_t bs2d_fd_grid_bytes(int N, int count);

// 0 when the model suits the grid; otherwise prints why and returns
// UNTREATED_CASE. Both grids need positive spots; the Brownian grid's
// read-off needs positive volatilities and |rho| < 1, the log-price grid
// positive half-widths.
int bs2d_fd_check_brownian(const Bs2dInputs &in);
int bs2d_fd_check_log(const Bs2dInputs &in);

// The Brownian grid: column j is x = -L + j h, row i is y = L - i h, with
// L = c_L sqrt(tau), h = 2L/N. At elapsed time t node (i, j) stands for the
// prices S1 e^(mu1 t + sigma1 x) and S2 e^(mu2 t + sigma2 (rho x + rhobar y)),
// mu_k = r - q_k - sigma_k^2/2.
struct Bs2dBrownianGrid {
  const Bs2dInputs *in = nullptr;
  int N = 0;
  double L = 0, h = 0, mu1 = 0, mu2 = 0, rhobar = 0;
  std::vector<double> e1;  // S1 e^(sigma1 x_j), by column
  Bs2dGrid e2;             // S2 e^(sigma2 (rho x_j + rhobar y_i))

  Bs2dBrownianGrid(const Bs2dInputs &inputs, int n);
  // Payoffs of the interior nodes at elapsed time t into g (boundary 0).
  void exercise(double t, Bs2dGrid &g) const;
  // Start values: the payoffs at maturity, boundary 0.
  Bs2dGrid start() const;
  // Price and deltas from the node c = floor(N/2).
  void read_off(const Bs2dGrid &u, double *price, double *delta1, double *delta2) const;
};

// Implicit Euler coefficients of one step of length k on the log-price grid,
// neighbours named by compass (north = row i - 1, east = column j + 1).
struct Bs2dLogStencil {
  double C, E, W, No, So, NE, NW, SE, SW;
};

// The log-price grid: column j is x = ln S1 - L1 + j h1, row i is
// y = ln S2 + L2 - i h2, with L_k = |mu_k| tau + c_L sigma_k sqrt(tau).
struct Bs2dLogGrid {
  const Bs2dInputs *in = nullptr;
  int N = 0;
  double L1 = 0, L2 = 0, h1 = 0, h2 = 0, mu1 = 0, mu2 = 0;

  Bs2dLogGrid(const Bs2dInputs &inputs, int n);
  Bs2dLogStencil stencil(double k) const;
  // Payoff at every node (boundary included).
  Bs2dGrid payoff() const;
  // Price and deltas from the node (c, c).
  void read_off(const Bs2dGrid &u, int c, double *price, double *delta1, double *delta2) const;
};

// Solves in place, for every interior line of the grid, the tridiagonal
// system (a, b, c) on nodes 1 .. N - 1 with the line's boundary nodes taken
// as 0. Direction 1 runs along the row index (each interior column),
// direction 2 along the column index (each interior row).
void tri(Bs2dGrid &u, int direction, int N, double a, double b, double c);

// Projected SOR for one implicit step on the log-price grid: sweeps u in
// place for the right-hand side v (interior nodes), raising each value to
// ex when american. Stops when sum |new - old| / max(1, sum |new|) <= eps;
// returns the number of sweeps, or -1 when max_sweeps pass without that.
int bs2d_fd_psor(Bs2dGrid &u, const Bs2dGrid &v, const Bs2dGrid &ex, const Bs2dLogStencil &s,
                 double omega, double eps, bool american, int max_sweeps);

// Policy iteration (exercise or continue) for one implicit step on the
// Brownian grid: operator D u + w (four neighbours) = b on continuation
// nodes, u = g on exercise nodes; each policy's system solved by
// Gauss-Seidel sweeps. Returns 0, or 1 when a policy's sweeps or the policy
// iterations reach their caps without meeting eps.
struct Bs2dHowardCaps {
  int policies = 100;
  int sweeps = 10000;
};
int bs2d_fd_howard_step(Bs2dGrid &u, const Bs2dGrid &b, const Bs2dGrid &g, double D, double w,
                        double eps, const Bs2dHowardCaps &caps);

// Policy of one node and the system it gives (exercise: g, 1, 0;
// continuation: b, D, w), for every interior node.
void bs2d_fd_policy_system(const Bs2dGrid &u, const Bs2dGrid &b, const Bs2dGrid &g, double D,
                           double w, Bs2dGrid &rhs, Bs2dGrid &diag, Bs2dGrid &weight);

// The sizes of a multigrid method on the Brownian grid: the grid count G
// (parameter grids_param) gives a finest grid of 2^(G + 1) intervals a side
// over the grid's 2 c_L standard deviations, which needs 16 intervals (two
// per deviation over the +-4 of the grid: 2 grids leave the best-of options
// 9% low, 3 grids within 1.5%), so G from BS2D_FD_MIN_GRIDS (more than 23
// are refused by bs2d_fd_multigrid_size, over any memory budget); the time
// steps M (parameter steps_param) as bs2d_fd_time_steps on that grid. 0, or
// the refusal with the range and COMPUTATION_FAILED.
constexpr int BS2D_FD_MIN_GRIDS = 3;
int bs2d_fd_multigrid_sizes(const char *method, const char *grids_param, int G,
                            const char *steps_param, int M);

// Intervals per axis of the finest multigrid grid with G grids, 2^(G + 1);
// throws QuorvelOverBudget when that grid could not be held.
int bs2d_fd_multigrid_size(int G);

// One multigrid V-cycle at level p (n_p = 2^(p + 1) intervals on
// [-L, L]^2, L = c_L sqrt(tau)) on u for the right-hand side f, for the
// operator D_p = 1 + r k + 2k/h_p^2, w_p = -k/(2 h_p^2), k = tau/M.
void MGM2(int p, Bs2dGrid &u, const Bs2dGrid &f, int M, double tau, double r);
// The same for node-wise coefficients given on the finest grid (N
// intervals): level p reads them at the node's place on that grid.
void MGM22(int p, Bs2dGrid &u, const Bs2dGrid &f, const Bs2dGrid &diag, const Bs2dGrid &weight,
           int N);

// Time steps of "FD_Explicit" with N space steps (its step length in *k):
// k = h^2/(2 - r h^2) and floor(tau/k) steps, the remainder not stepped.
long bs2d_fd_explicit_steps(int N, double tau, double r, double *k);

// Half-width, in log-price units, of the domain of "FD_FVExpl": where the
// normal tails of both assets at maturity fall below a target set by the
// payoff's scale.
double bs2d_fd_fv_width(const Bs2dInputs &in);

// COMPUTATION_FAILED unless the price and both deltas in res are finite.
int bs2d_fd_finite(const VAR *res);

// Implicit Euler on the log-price grid with each step's nine-point system
// solved by a preconditioned Krylov method: BiCGStab when restart is 0,
// GMRES restarted every restart steps otherwise. precond 1 is the diagonal
// preconditioner, any other key the incomplete LU factor. Writes price and
// deltas into res; a solve that stops short of tol is reported under the
// method's name.
struct Bs2dKrylov {
  const char *method;
  int N, M, max_iter;
  double tol;
  int precond, restart;
};
int bs2d_fd_krylov(const Bs2dInputs &in, const Bs2dKrylov &kr, VAR *res);

// Prints that a method's iterative solve stopped short and returns
// COMPUTATION_FAILED.
int bs2d_fd_not_converged(const char *method, const char *what);

#endif
