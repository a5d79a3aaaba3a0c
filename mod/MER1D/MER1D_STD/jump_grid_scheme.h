// What the three finite-difference schemes of MER1D_STD on the jump grid
// share: the truncated Gaussian jump law, the equation's coefficients, the
// uniform log-price grid widened by the jump range, the interior nodes whose
// jumps stay on the grid, the far-field values outside them, the exercise
// rule after each step and the price and delta at the spot.
#ifndef QUORVEL_MOD_MER1D_MER1D_STD_JUMP_GRID_SCHEME_H
#define QUORVEL_MOD_MER1D_MER1D_STD_JUMP_GRID_SCHEME_H

#include <vector>

#include "common/catalogue.h"
#include "common/math/finite_difference/jump_diffusion_grid.h"
#include "mod/MER1D/MER1D_STD/mer1d_std.h"

// Positions of the parameters the schemes share: the node count first, the
// far-field choice last.
enum JumpGridParam { JUMP_GRID_NODES = 0 };

struct JumpGridScheme {
  JumpDiffusionProblem pb;
  LogPriceGrid grid;
  JumpReach reach;
  int J = 0;           // nodes
  int lo = 0, hi = 0;  // interior nodes [lo, hi)
  int nj = 0;          // jump kernel length
  bool american = false;
  NumFunc_1 *payoff = nullptr;  // exercise value at any spot
  double cap = 0.0;             // exercise cap of an American option (0: none)
  std::vector<double> V;        // values
  std::vector<double> E;        // exercise values
  std::vector<double> B;        // far-field values outside [lo, hi)
};

// Builds the scheme for nodes (rounded up to even) and the far-field choice
// boundary (0 payoff, 1 lines in the spot through a jump-free solution).
// Returns 0, or UNTREATED_CASE with a message (a jump law without variance
// while jumps occur, a grid too coarse to hold interior nodes around the
// spot), MEMORY_ALLOCATION_FAILURE over the memory budget.
// The node count is the method's parameter JUMP_GRID_NODES of met: a count
// whose grid step exceeds jump_grid_resolving_step is refused (by met's
// name) with the smallest count that resolves the law, before any work.
int jump_grid_setup(const PricingMethod *met, const Mer1dInputs &in, bool american, int nodes,
                    int boundary, double extra_doubles, JumpGridScheme *s);
// The largest grid step that resolves the law of the log-return over the
// maturity: a fifth of its standard deviation sqrt((sigma^2 + lambda (m^2 +
// v)) T), and a fifth of the size of a typical jump (m^2 + v)/E|Y| when
// jumps occur.
double jump_grid_resolving_step(const Mer1dInputs &in);
// The fewest time steps the grid's schemes resolve the option with: 8 (over
// fewer, Crank-Nicolson's step does not damp the payoff's kink, and the
// price swings by 5 to 10% between 2 and 6 steps whatever the volatility
// or the maturity), and enough that the explicit jump term sees at most an
// eighth of a jump a step (lambda dt <= 1/8).
long long jump_grid_least_steps(const Mer1dInputs &in);
// 0 when steps lies from jump_grid_least_steps to the time steps of
// work_per_step each that take about a minute at most; otherwise the
// refusal of met's parameter at param with that range, and
// COMPUTATION_FAILED.
int jump_grid_steps_check(const PricingMethod *met, const Mer1dInputs &in, int param,
                          long long steps, double work_per_step);

// Jump density at the offsets (k - lo) dx of the nodes the jump integral
// reads, k = 0..count-1: the node i sees the jump to node i - lo + k.
// Returns 0, or MEMORY_ALLOCATION_FAILURE.
int jump_grid_density(JumpGridScheme *s, int count, std::vector<double> *g);

// Far-field values outside the interior, then early exercise.
void jump_grid_after_step(JumpGridScheme *s);

// Price and delta at S0 from the quadratic in the spot through the nodes
// around log S0; an American price is at least the exercise value at S0
// (the nodes are, but the spot lies between them), and where exercise
// binds the delta is the exercise value's slope. At or above an exercise
// cap the price is the exercise value and the delta 0. Returns
// COMPUTATION_FAILED when they are not finite.
int jump_grid_results(const JumpGridScheme &s, double S0, double *price, double *delta);

#endif
