// Lattices of the single-barrier trees: Ritchken's stretched trinomial tree
// with a row of nodes on the limit, the Derman-Kani binomial tree with its
// interpolation at the limit, and the Rogers-Stapleton random-time walk.
#ifndef QUORVEL_MOD_BS1D_BS1D_LIM_BS1D_LIM_TREE_H
#define QUORVEL_MOD_BS1D_BS1D_LIM_BS1D_LIM_TREE_H

#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"

// Stretch of the Ritchken trees when the limit lies beyond the lattice.
constexpr double BS1D_LIM_RITCHKEN_LAMBDA = 1.22474;

// Ritchken's risk-neutral probabilities (not discounted) of a trinomial
// step of dt with stretch lambda >= 1: pu = nu sqrt(dt)/(2 lambda sigma) +
// 1/(2 lambda^2), pm = 1 - 1/lambda^2, pd = 1 - pu - pm, nu = r - q -
// sigma^2/2. At lambda^2 = 1.5 without drift they are 1/3 each.
struct Bs1dLimTrinomial {
  double pu, pm, pd;
};
Bs1dLimTrinomial bs1d_lim_ritchken_probabilities(double lambda, double nu, double sigma, double dt);

// The four Ritchken trees (down or up limit, knock-out or knock-in) with
// N steps; lambda_far is the stretch used when the limit lies more than N
// unstretched steps away. European or American by in.american; an American
// knock-in is exercisable only once activated (American vanilla value on
// the limit, no exercise before). Returns 0, STEP_NUMBER_TOO_SMALL when the
// spot is less than one unstretched step from the limit (or N < 2),
// NEGATIVE_PROBABILITY, or MEMORY_ALLOCATION_FAILURE.
int bs1d_lim_ritchken(const Bs1dLimInputs &in, int N, double lambda_far, bool up, bool knock_in,
                      double *price, double *delta);

// Derman-Kani binomial tree of a down-and-out option with N steps.
// Returns 0, STEP_NUMBER_TOO_SMALL (N < 2) or MEMORY_ALLOCATION_FAILURE.
int bs1d_lim_derman_kani(const Bs1dLimInputs &in, int N, double *price, double *delta);

// Moments of the time one move of the Rogers-Stapleton walk takes: the
// exit time of the Brownian motion with drift nu and volatility sigma from
// (-h, h). p is the chance of leaving upwards; mean, standard deviation
// and skewness of the exit time. All stay finite as nu goes to 0.
struct Bs1dLimExitTime {
  double p, mean, sd, skewness;
};
Bs1dLimExitTime bs1d_lim_exit_time(double h, double nu, double sigma);

// Rogers-Stapleton walk of a European down-and-out (up false) or
// up-and-out (up true) option with log-space step h. Returns 0,
// COMPUTATION_FAILED after a message for a step the walk cannot use, or
// MEMORY_ALLOCATION_FAILURE.
int bs1d_lim_rogers_stapleton(const Bs1dLimInputs &in, double h, bool up, double *price,
                              double *delta);

// European vanilla value of the option's payoff at the given spot with the
// given time to maturity: the Black-Scholes call or put at the strike (0
// for another payoff), the payoff itself at zero time.
double bs1d_lim_vanilla(const Bs1dLimInputs &in, double spot, double time);

#endif
