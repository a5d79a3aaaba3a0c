// The recombining trinomial tree of the CIR++ short rate, built in
// y = sqrt(x), where the CIR factor's volatility is the constant sigma / 2,
// from x(0) = 0, and fitted to the zero-coupon curve by forward induction
// with one shift per time step.
#ifndef QUORVEL_MOD_CIRPP1D_TREE_H
#define QUORVEL_MOD_CIRPP1D_TREE_H

#include <vector>

#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_stdi.h"

struct CirPP1dTree {
  int N = 0;
  double S = 0.0, dt = 0.0;
  // Nodes of step i are first[i] .. first[i] + count[i] - 1 of the flat
  // arrays, in increasing y.
  std::vector<int> first, count;
  std::vector<double> y, x, r;
  // For the nodes of steps 0 .. N-1: the branch probabilities and the index
  // (within step i + 1) of the middle successor.
  std::vector<double> pu, pm, pd;
  std::vector<int> mid;
  std::vector<double> phi;

  // Builds the tree of N steps on [0, S] and fits it to the curve. Returns
  // 0, or COMPUTATION_FAILED after a message (4 k theta <= sigma^2 or
  // k dt >= 2, where the lowest level of y is not defined; a successor out
  // of its step), MEMORY_ALLOCATION_FAILURE over the budget.
  int build(const CirPP1dInputs &m, double S, int N, const ZCMarketData *zc);
  double time(int i) const { return i * dt; }
  // The last grid index whose time is at most s (within rounding), 0..N.
  int index_at_most(double s) const;
  // Rolls the node values v of step from back to step to (to <= from),
  // never below 0: v then holds count[to] values.
  void rollback(std::vector<double> &v, int from, int to) const;
  // The value at the current date t with the short rate r, from the values
  // v of step index_at_most(t): the middle node of step 0 at t = 0,
  // otherwise v interpolated linearly in the node rates. A rate outside the
  // step's rates prints "WARNING : Instantaneous futur spot rate is out of
  // tree" and returns COMPUTATION_FAILED.
  int value_at(const std::vector<double> &v, double t, double rate, double *value) const;
};

// The tree's step count p * periods, checked: STEP_NUMBER_TOO_SMALL below 1,
// COMPUTATION_FAILED after a message above 10^7 steps.
int cirpp1d_tree_steps(long p, long periods, int *N);

#endif
