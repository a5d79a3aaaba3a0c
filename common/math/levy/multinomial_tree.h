// Multinomial tree for a one-dimensional exponential Levy model: in each of
// n steps the log-price moves by one of the 2n + 1 lattice offsets
// (j - n) dx, j = 0 .. 2n, with a one-step law built from the model's
// increment (or Levy) measure over the lattice cells. The terminal layer has
// 2n^2 + 1 nodes; European and American calls and puts roll back in
// O(n^3) operations.
#ifndef QUORVEL_COMMON_MATH_LEVY_MULTINOMIAL_TREE_H
#define QUORVEL_COMMON_MATH_LEVY_MULTINOMIAL_TREE_H

#include <functional>
#include <vector>

#include "common/payoff.h"

// One-step law on the lattice: x[j] = (j - n) dx and its mass p[j].
struct MultinomialLaw {
  long long n = 0;
  double dx = 0.0;
  std::vector<double> x, p;
};

// The law whose mass on offset j != n is cell_mass(x_j - dx/2, x_j + dx/2)
// and whose central offset takes the rest, 1 - sum of the others. Sizes its
// two arrays against the memory budget (throws as quorvel_reserve).
MultinomialLaw multinomial_cell_law(long long n, double dx,
                                    const std::function<double(double, double)> &cell_mass);

// Moves mass between the central offset and its two neighbours so that the
// law's mean and variance become the given ones: the cells misstate the
// small moves by an amount that shrinks only like dx, and the two nearest
// offsets carry that part of the law. Returns false, leaving the law
// changed, when a probability has come out negative (a lattice too coarse
// or too fine for the law); needs n >= 1.
bool multinomial_match_moments(MultinomialLaw &law, double mean, double variance);

// Sum of p_j x_j over the offsets with |x_j| <= bound.
double multinomial_mean(const MultinomialLaw &law, double bound);

// log E[exp(X - mean)] under the law: the drift correction per step that
// makes the tree's own price process a martingale.
double multinomial_log_moment(const MultinomialLaw &law, double mean);

// Rolls back the payoff on the tree built on law over maturity T:
// terminal node k (k = 0 .. 2n^2) has the spot
//   S exp(T g - n mean) exp((k - n^2) dx),
// each step discounts by exp(-r dt) and, for an American option, takes the
// larger of the continuation and the payoff at the node's spot. Writes the
// price, and the delta from the layer of 2n + 1 nodes one step before the
// root (left as it was when n = 1). Sizes the node arrays against the
// memory budget (throws as quorvel_reserve). Returns the price.
double multinomial_tree_rollback(const MultinomialLaw &law, double S, double T, double r,
                                 double mean, double g, bool american, NumFunc_1 *payoff,
                                 double *delta);

// 0 when the rolled-back price and delta are finite; otherwise a line naming
// the method and why, and COMPUTATION_FAILED. The terminal layer spans
// log-prices within n^2 dx of the spot; beyond kMultinomialMaxLogReach its
// spots and payoffs overflow, and the line gives the step count that stays
// within it when the step dx shrinks like n^-1/2, as sigma sqrt(T/n).
// e^709 is the largest double; the rest leaves room for the spot, the
// drift of the tree and the payoff.
constexpr double kMultinomialMaxLogReach = 600.0;
int multinomial_tree_outcome(const char *method, const MultinomialLaw &law, double price,
                             double delta);

#endif
