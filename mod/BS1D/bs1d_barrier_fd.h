// Finite-difference set-up shared by the single- and double-barrier
// schemes of the one-dimensional Black-Scholes model: the methods'
// parameters, the theta-scheme rows on a uniform log grid, the three
// solvers of one time step (elimination, projected over-relaxation,
// Cryer's complementarity algorithm) and the value a knock-out holds on a
// limit.
#ifndef QUORVEL_MOD_BS1D_BS1D_BARRIER_FD_H
#define QUORVEL_MOD_BS1D_BS1D_BARRIER_FD_H

#include <vector>

#include "common/catalogue.h"
#include "common/param_binder.h"
#include "common/record_builder.h"

// Parameters of the over-relaxation methods, by position, and their
// defaults.
enum Bs1dBarrierPsorParam {
  BARRIER_PSOR_SPACE_STEP_NUMBER,
  BARRIER_PSOR_TIME_STEP_NUMBER,
  BARRIER_PSOR_THETA,
  BARRIER_PSOR_OMEGA,
  BARRIER_PSOR_EPSILON,
  BARRIER_PSOR_NPAR
};
inline constexpr QuorvelVarList bs1d_barrier_psor_params =
    quorvel_list({quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_real_var("Theta", QUORVEL_HALFTOONETYPE, 0.5),
                  quorvel_real_var("Omega", QUORVEL_ONETOTWOTYPE, 1.5),
                  quorvel_real_var("Epsilon", QUORVEL_UNITRANGETYPE, 1e-7)});
static_assert(bs1d_barrier_psor_params.n == BARRIER_PSOR_NPAR);
inline constexpr auto kBarrierPsorSpaceStepNumber =
    quorvel_param<int>(bs1d_barrier_psor_params, BARRIER_PSOR_SPACE_STEP_NUMBER, "SpaceStepNumber");
inline constexpr auto kBarrierPsorTimeStepNumber =
    quorvel_param<int>(bs1d_barrier_psor_params, BARRIER_PSOR_TIME_STEP_NUMBER, "TimeStepNumber");
inline constexpr auto kBarrierPsorTheta =
    quorvel_param<double>(bs1d_barrier_psor_params, BARRIER_PSOR_THETA, "Theta");
inline constexpr auto kBarrierPsorOmega =
    quorvel_param<double>(bs1d_barrier_psor_params, BARRIER_PSOR_OMEGA, "Omega");
inline constexpr auto kBarrierPsorEpsilon =
    quorvel_param<double>(bs1d_barrier_psor_params, BARRIER_PSOR_EPSILON, "Epsilon");

// Parameters of the Cryer methods.
enum Bs1dBarrierCryerParam {
  BARRIER_CRYER_SPACE_STEP_NUMBER,
  BARRIER_CRYER_TIME_STEP_NUMBER,
  BARRIER_CRYER_NPAR
};
inline constexpr QuorvelVarList bs1d_barrier_cryer_params =
    quorvel_list({quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 100)});
static_assert(bs1d_barrier_cryer_params.n == BARRIER_CRYER_NPAR);
inline constexpr auto kBarrierCryerSpaceStepNumber = quorvel_param<int>(
    bs1d_barrier_cryer_params, BARRIER_CRYER_SPACE_STEP_NUMBER, "SpaceStepNumber");
inline constexpr auto kBarrierCryerTimeStepNumber =
    quorvel_param<int>(bs1d_barrier_cryer_params, BARRIER_CRYER_TIME_STEP_NUMBER, "TimeStepNumber");

// Parameters of the elimination methods; the defaults of "Theta" and
// "TimeStepNumber" are the family's.
enum Bs1dBarrierGaussParam {
  BARRIER_GAUSS_SPACE_STEP_NUMBER,
  BARRIER_GAUSS_TIME_STEP_NUMBER,
  BARRIER_GAUSS_THETA,
  BARRIER_GAUSS_NPAR
};
constexpr QuorvelVarList bs1d_barrier_gauss_params(double theta, int time_steps = 100) {
  return quorvel_list({quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                       quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, time_steps),
                       quorvel_real_var("Theta", QUORVEL_HALFTOONETYPE, theta)});
}
static_assert(bs1d_barrier_gauss_params(0.5).n == BARRIER_GAUSS_NPAR);

// Rows of the theta scheme on a uniform log grid of step h with time step
// dt: implicit (lo, di, up) and explicit (elo, edi, eup) coefficients of
// alpha (V_(i+1) - 2 V_i + V_(i-1)) + beta (V_(i+1) - V_(i-1)) - r V_i,
// alpha = a'/h^2, beta = mu/(2h), mu = r - q - sigma^2/2; with `raise` the
// diffusion a = sigma^2/2 becomes a' = a + |mu| h / 2 when |mu| h > a.
struct Bs1dBarrierRows {
  double lo, di, up, elo, edi, eup;
};
Bs1dBarrierRows bs1d_barrier_theta_rows(double r, double q, double sigma, double h, double dt,
                                        double theta, bool raise);

// Explicit part of the inner rows 1..n-1 applied to V, into b[0..n-2].
void bs1d_barrier_explicit_part(const Bs1dBarrierRows &t, const std::vector<double> &V, int n,
                                std::vector<double> &b);

// Elimination of the implicit rows on nodes 0..n, factored once from the
// last row upwards.
struct Bs1dBarrierElimination {
  int n;
  std::vector<double> dd, y;
  Bs1dBarrierElimination(const Bs1dBarrierRows &t, int n_);
  // Solves the inner nodes of V from the explicit part b, the end nodes
  // already holding their new values (b is changed).
  void solve(const Bs1dBarrierRows &t, std::vector<double> &b, std::vector<double> &V);
};

// One time step of projected successive over-relaxation on the inner nodes
// of V (ends at their new values): sweeps in increasing node order, each
// value held at or above g when `project`, until the weighted change
// (weight i + 1) is at most eps times max(1, norm), at most `max_sweeps`.
// Returns true when the cap stopped it (the last sweep stands).
bool bs1d_barrier_psor_step(const Bs1dBarrierRows &t, const std::vector<double> &b,
                            const std::vector<double> &g, std::vector<double> &V, int n,
                            double omega, double eps, bool project, int max_sweeps);

// Complementarity step of a problem on nodes 0..n with fixed end values:
// V >= o on the inner nodes, solved by Cryer's algorithm for the excess
// x = V - o, warm-started from the previous step's excess.
struct Bs1dBarrierCryer {
  int n;
  std::vector<double> a, d, c, Ao, q, x, z;
  Bs1dBarrierCryer(int n_, const Bs1dBarrierRows &t, const std::vector<double> &o);
  // Solves the inner nodes of V (ends already at their new values) from
  // the explicit part b; first is the first step (no warm start). Returns 0
  // or MEMORY_ALLOCATION_FAILURE.
  int solve(const Bs1dBarrierRows &t, const std::vector<double> &b, const std::vector<double> &o,
            std::vector<double> &V, bool first);
};

// Value of a knock-out on a limit at `level`: the rebate; for an American
// option the larger of the rebate and the payoff there, since the holder
// can exercise at any time before the limit is reached (the value next to
// the limit tends to that number, so the obstacle stays continuous at the
// grid's or tree's end).
double bs1d_knock_out_limit_value(NumFunc_1 *payoff, bool american, double level, double rebate);

// What a barrier grid resolves: the law's volatility, the time to maturity,
// the rates, the log width of the grid, whether it lies between two limits,
// and whether its value is a European knock-out's between two limits (the
// decay of the first mode of the limits' gap, which nothing holds up).
struct Bs1dBarrierGridLaw {
  double sigma, tau, r, q, width;
  bool two_limits, decaying;
};

// Smallest interval count of a barrier grid: a step of at most a quarter
// of sigma sqrt(tau) (the spot, the strike and the limit's distance are
// then resolved within a few percent) and, between two limits, a first
// mode whose decay rate the grid has within 5% over the maturity.
long long bs1d_barrier_fd_min_intervals(const Bs1dBarrierGridLaw &law);

// Smallest time step count: 10 (fewer leave the steps across the payoff's
// kink several percent off), 60 sigma sqrt(tau) when theta < 1 (the
// undamped oscillation of the jump at a limit leaves up to about 3 sigma
// sqrt(tau) over the step count of the value) and, for a decaying knock-out, the
// count at which the scheme's decay of the first mode over tau is within
// 5%.
long long bs1d_barrier_fd_min_time_steps(const Bs1dBarrierGridLaw &law, double theta);

// Smallest step count of a barrier tree: 60 (with fewer the limit's and
// the strike's places on the lattice leave up to 6% at volatility 0.1 over
// three years and 5% at 0.2 over one, an out-of-the-money knock-out the
// worst) and, for a decaying knock-out between two limits, the steps its
// decay needs as a fully implicit grid's.
long long bs1d_barrier_tree_min_steps(const Bs1dBarrierGridLaw &law);

// 0 when the tree's "StepNumber" `steps` lies from that least to INT_MAX - 1;
// otherwise the refusal with the range and COMPUTATION_FAILED.
int bs1d_barrier_tree_steps_check(const char *method, const Bs1dBarrierGridLaw &law, int steps);

// 0 when the space step count n_space (the grid has n_space + offset
// intervals) and the time step count n_time resolve the law (for a decaying
// knock-out under theta < 1 also at least sigma sqrt(tau) over the space
// step time steps); otherwise the refusal of the first that does not, with
// its range, and COMPUTATION_FAILED.
int bs1d_barrier_fd_sizes_check(const char *method, const Bs1dBarrierGridLaw &law, int n_space,
                                int offset, int n_time, double theta);

#endif
