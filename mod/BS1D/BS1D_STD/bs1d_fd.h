// Shared pieces of the finite-difference methods of BS1D_STD: the
// log-price grid centred on ln S, its upwind rule, the theta-scheme row
// coefficients, input validation and the centred read-out.
#ifndef QUORVEL_MOD_BS1D_FD_H
#define QUORVEL_MOD_BS1D_FD_H

#include <vector>

#include "mod/BS1D/BS1D_STD/bs1d_std.h"

// error_msg indices used by the finite-difference methods.
constexpr int BS1D_FD_FAILED = 1;           // bad model input, or an iteration cap reached
constexpr int BS1D_FD_NO_MEMORY = 2;        // allocation failure
constexpr int BS1D_FD_NO_FILE = 3;          // data file missing or unreadable
constexpr int BS1D_FD_TOO_FEW_STEPS = 5;    // grid too small for the scheme
constexpr int BS1D_FD_IRRELEVANT = 20;      // spot or payoff outside what the method handles

// Multiplier of sigma sqrt(T) in the grid half-width.
constexpr double BS1D_FD_WIDTH = 4.0147348170157295;

// 0 when spot, volatility, maturity and rates allow a grid; BS1D_FD_FAILED
// otherwise (zero or negative volatility or spot, non-finite values).
int bs1d_fd_check_inputs(const Bs1dInputs &in);

// Half-width |mu T| + 4.0147... sigma sqrt(T) of the grid, mu = r - q - sigma^2/2.
double bs1d_fd_half_width(const Bs1dInputs &in);

// Effective half-variance: a, widened to a + |mu| h / 2 when |mu| h > a.
double bs1d_fd_upwind(double a, double mu, double h);

// The log-price grid with N (even) intervals and the theta-scheme
// coefficients for time step k: new level (L, D, U), old level (Lp, Dp, Up).
struct Bs1dFdGrid {
  int N;
  double mu, l, h, a, k, theta, r;
  double L, D, U, Lp, Dp, Up;
  std::vector<double> S;  // S_i = exp(ln S - l + i h), i = 0..N

  // Builds everything for the inputs; N is raised to the next even number.
  void build(const Bs1dInputs &in, int n_intervals, double k_step, double theta_);
};

// Price V_(N/2) and delta (V_(N/2+1) - V_(N/2-1)) / (2 S h).
void bs1d_fd_readout(const Bs1dInputs &in, const Bs1dFdGrid &g, const std::vector<double> &V,
                     double *price, double *delta);

// Parameter initialisers.
#define BS1D_FD_INT(name) {name, QUORVEL_ATLEASTTWOTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr}
#define BS1D_FD_REAL(name, type) {name, type, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr}

// The "Boundary Condition" enumeration of FD_Gauss.
extern QuorvelEnum BoundaryCondition;

// Tells the user on the error stream that a relaxation loop stopped at its
// cap in `capped` time steps (the last iterate is kept).
void bs1d_fd_report_cap(const char *method, int cap, int capped);

// Solves the linear complementarity problem x >= 0, w = M x + q >= 0,
// x_j w_j = 0 for the tridiagonal Minkowski matrix M with rows
// (a_j, b_j, c_j), unknowns j = 1..n-1 stored at index j - 1 of x, a, b, c,
// q and z (a_1 and c_(n-1) unused). flag 0: cold start (z is set to zeros);
// flag 1: warm start from the previous solution z (dropped, and z zeroed,
// when its blocks do not solve to positive values). Returns 0, or 1 when
// n < 2 or work storage cannot be allocated (x is then not written).
int AlgCrayer(int n, double *x, int flag, double *a, double *b, double *c, double *q, double *z);

// Cap on the relaxation sweeps of one time step (SOR, PSOR, Galerkin).
constexpr int BS1D_FD_MAX_SWEEPS = 5000;

// Theta scheme stepped back from maturity, each implicit step solved by
// successive over-relaxation (projected onto the payoff when `project`).
// Returns 0 or an error index; *capped counts the time steps whose sweeps
// stopped at the cap.
int bs1d_fd_sor(const Bs1dInputs &in, int n_space, int n_time, double theta, double omega,
                double eps, bool project, double *price, double *delta, int *capped);

// Validation and error mapping shared by the SOR-type compute functions.
int bs1d_fd_sor_method(void *Opt, void *Mod, PricingMethod *met, bool project, const char *name);

// Cap on the policy iterations of one time step (Howard, FMGH): policy
// iteration ends within N + 1 iterations in exact arithmetic.
inline int bs1d_fd_policy_cap(int N) { return 2 * N + 100; }

// Solves rows 1..N-1 of lower x_(j-1) + main x_j + upper x_(j+1) = rhs
// (lower of row 1 and upper of row N-1 ignored) by factorising from the
// bottom and substituting from node 1; x_0 and x_N untouched. main and rhs
// are used as work space.
void bs1d_fd_tridiag_bottom_up(int N, const std::vector<double> &lower, std::vector<double> &main,
                               const std::vector<double> &upper, std::vector<double> &rhs,
                               std::vector<double> &x);

// Transparent-boundary theta scheme on [S_Min, S_Max] (FD_Trasparent);
// writes price and delta only on success. Returns 0, 3 when
// "InterpolationParameters.txt" cannot be read, 20 when the spot has no grid
// points on both sides after the American truncation.
int Trasparent(int american, double s0, NumFunc_1 *payoff, double T, double r, double q, double sigma,
               int N, int M, double theta, double S_Min, double S_Max, int n_min, int n_max,
               double *price, double *delta);

#endif
