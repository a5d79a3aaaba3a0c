// Shared pieces of the finite-difference methods of BS1D_STD: the
// log-price grid centred on ln S, its upwind rule, the theta-scheme row
// coefficients, input validation and the centred read-out.
#ifndef QUORVEL_MOD_BS1D_BS1D_STD_BS1D_FD_H
#define QUORVEL_MOD_BS1D_BS1D_STD_BS1D_FD_H

#include <vector>

#include "common/param_binder.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"

// Multiplier of sigma sqrt(T) in the grid half-width.
constexpr double BS1D_FD_WIDTH = 4.0147348170157295;

// 0 when spot, volatility, maturity and rates allow a grid; COMPUTATION_FAILED
// otherwise (zero or negative volatility or spot, non-finite values), after
// a line naming the method and the value.
int bs1d_fd_check_inputs(const char *method, const Bs1dInputs &in);

// Half-width |mu T| + 4.0147... sigma sqrt(T) of the grid, mu = r - q - sigma^2/2.
double bs1d_fd_half_width(const Bs1dInputs &in);

// Effective half-variance: a, widened to a + |mu| h / 2 when |mu| h > a.
double bs1d_fd_upwind(double a, double mu, double h);

// Layout of a log-price grid: N intervals of h from y0 = ln S - l, so that
// the spot is node N/2 when N is even. For an American payoff with an
// exercise cap inside the grid (a call spread's upper strike, a digital's
// strike, when r >= 0) a node also falls on the cap, where such an option is
// exercised (missing it by a fraction of a spacing makes the price low by a
// first-order amount):
// - BS1D_FD_CAP_NODE: the spacing becomes |ln(cap / S)| / m for the smallest
//   m that does not widen it, N raised to keep the half-width, so that the
//   spot stays a node; a cap within half a spacing of the spot takes the
//   centre node instead, the spot then lying between two nodes;
// - BS1D_FD_CAP_SHIFT: N and the spacing kept (the multigrid levels need
//   them), the grid shifted by less than half a spacing so that a node falls
//   on the cap, the spot lying between two nodes;
// - BS1D_FD_CAP_IGNORED: the grid centred on the spot whatever the payoff.
enum Bs1dFdCapRule { BS1D_FD_CAP_NODE, BS1D_FD_CAP_SHIFT, BS1D_FD_CAP_IGNORED };
struct Bs1dFdLayout {
  int N;
  double l, h, y0;
  int spot_node;  // node at the spot, -1 when it lies between two nodes
  int cap_node;   // node on the exercise cap, -1 when none
  double cap;     // the cap's spot when cap_node >= 0

  // N intervals (raised to the next even number when make_even), the
  // half-width of bs1d_fd_half_width, the cap taken by `rule`.
  void build(const Bs1dInputs &in, int n_intervals, bool make_even, Bs1dFdCapRule rule);
  // Spot of node i: exact at the spot's and the cap's nodes.
  double spot(const Bs1dInputs &in, int i) const;
};

// The log-price grid and the theta-scheme coefficients for time step k:
// new level (L, D, U), old level (Lp, Dp, Up).
struct Bs1dFdGrid {
  int N;
  double mu, l, h, a, k, theta, r;
  double L, D, U, Lp, Dp, Up;
  Bs1dFdLayout layout;
  std::vector<double> S;  // S_i = exp(y0 + i h), i = 0..N

  // Builds everything for the inputs; N is raised to the next even number
  // and the exercise cap is taken by `rule` (see Bs1dFdLayout).
  void build(const Bs1dInputs &in, int n_intervals, double k_step, double theta_,
             Bs1dFdCapRule rule = BS1D_FD_CAP_NODE);
  // Value of node i at maturity: the payoff, averaged over the node's cell
  // when the payoff jumps inside it (a digital's strike on a node is paid
  // half).
  double maturity(const Bs1dInputs &in, int i) const;
};

// Working storage of a grid method: `arrays` arrays of `points` doubles,
// checked against the shared memory budget before anything is allocated.
// Returns 0, or MEMORY_ALLOCATION_FAILURE after the budget's message.
inline int bs1d_fd_budget(long long points, int arrays) {
  return quorvel_check_budget(
      quorvel_size_product({points, arrays, static_cast<long long>(sizeof(double))}));
}

// Price V_(N/2) and delta (V_(N/2+1) - V_(N/2-1)) / (2 S h) when the spot
// is node N/2; otherwise the values linear in S between the nodes around
// the spot and around S e^(-h), S e^(h) (the side away from the cap when
// the cap is near).
void bs1d_fd_readout(const Bs1dInputs &in, const Bs1dFdGrid &g, const std::vector<double> &V,
                     double *price, double *delta);

// The "Boundary Condition" enumeration of FD_Gauss.
extern QuorvelEnum BoundaryCondition;

// Tells the user on the error stream that a relaxation loop stopped at its
// cap in `capped` time steps (the last iterate is kept).
void bs1d_fd_report_cap(const char *method, int cap, int capped);

// Cap on the relaxation sweeps of one time step (SOR, PSOR, Galerkin).
constexpr int BS1D_FD_MAX_SWEEPS = 5000;

// Theta scheme stepped back from maturity, each implicit step solved by
// successive over-relaxation (projected onto the payoff when `project`).
// Returns 0 or an error index; *capped counts the time steps whose sweeps
// stopped at the cap.
struct Bs1dSorScheme {
  int n_space, n_time;
  double theta, omega, eps;  // theta weight, relaxation factor, sweep tolerance
  bool project;
};
int bs1d_fd_sor(const Bs1dInputs &in, const Bs1dSorScheme &scheme, double *price, double *delta,
                int *capped);

// The sizes of a log-price grid method against the law: at least
// BS1D_FD_PER_SCALE intervals per standard deviation sigma sqrt(T) over the
// grid's 2 bs1d_fd_half_width, at least BS1D_FD_MIN_TIME_STEPS time steps,
// and the two together within about a minute; else the refusal naming the
// parameter and its range, and COMPUTATION_FAILED. With 4 intervals per
// deviation and 10 time steps the theta schemes price within 2.5% at
// volatilities 0.1 to 0.4 and maturities 0.25 to 3 (20 intervals leave 5%,
// 10 intervals 22%; 5 Crank-Nicolson steps 7%).
constexpr double BS1D_FD_PER_SCALE = 4;
constexpr int BS1D_FD_MIN_TIME_STEPS = 10;
int bs1d_fd_sizes_check(const char *method, const Bs1dInputs &in, int n_space, int n_time);

// The least interval count of the log-price grid by that rule.
long long bs1d_fd_min_intervals(const Bs1dInputs &in);

// The same rule for the multigrid methods, whose finest grid has 2^(G+1)
// intervals: "Number of Grids" from the least G whose finest grid resolves
// the law to 23, and "TimeStepNumber" from BS1D_FD_MIN_TIME_STEPS to what the
// minute leaves for the finest grid.
int bs1d_fd_grids_check(const char *method, const Bs1dInputs &in, int n_grids, int n_time);

// Parameters of the methods that read only the grid's sizes, by position,
// and their list with the method's defaults.
enum Bs1dFdStepsParam { BS1D_FD_SPACE_STEPS, BS1D_FD_TIME_STEPS, BS1D_FD_STEPS_NPAR };
constexpr QuorvelVarList bs1d_fd_steps_params(int space_steps, int time_steps) {
  return quorvel_list({quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, space_steps),
                       quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, time_steps)});
}

// Parameters of the SOR-type methods (FD_Sor, FD_Psor), by position, and
// their record list at the defaults.
enum Bs1dFdSorParam {
  SOR_SPACE_STEP_NUMBER,
  SOR_TIME_STEP_NUMBER,
  SOR_THETA,
  SOR_OMEGA,
  SOR_EPSILON,
  SOR_NPAR
};
inline constexpr QuorvelVarList bs1d_fd_sor_params =
    quorvel_list({quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_real_var("Theta", QUORVEL_HALFTOONETYPE, 0.5),
                  quorvel_real_var("Omega", QUORVEL_ONETOTWOTYPE, 1.5),
                  quorvel_real_var("Epsilon", QUORVEL_UNITRANGETYPE, 1e-6)});
static_assert(bs1d_fd_sor_params.n == SOR_NPAR);
inline constexpr auto kSorSpaceStepNumber =
    quorvel_param<int>(bs1d_fd_sor_params, SOR_SPACE_STEP_NUMBER, "SpaceStepNumber");
inline constexpr auto kSorTimeStepNumber =
    quorvel_param<int>(bs1d_fd_sor_params, SOR_TIME_STEP_NUMBER, "TimeStepNumber");
inline constexpr auto kSorTheta = quorvel_param<double>(bs1d_fd_sor_params, SOR_THETA, "Theta");
inline constexpr auto kSorOmega = quorvel_param<double>(bs1d_fd_sor_params, SOR_OMEGA, "Omega");
inline constexpr auto kSorEpsilon =
    quorvel_param<double>(bs1d_fd_sor_params, SOR_EPSILON, "Epsilon");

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
// The scheme's sizes: N space nodes, M time steps, the theta weight, the
// interval and the numbers of Pade terms at its two ends.
struct Bs1dTrasparentGrid {
  int N, M;
  double theta, S_Min, S_Max;
  int n_min, n_max;
};
int Trasparent(const Bs1dInputs &in, const Bs1dTrasparentGrid &grid, double *price, double *delta);

#endif
