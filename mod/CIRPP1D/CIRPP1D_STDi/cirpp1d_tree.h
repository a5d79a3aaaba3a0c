// The recombining trinomial tree of the CIR++ short rate, built in
// y = sqrt(x), where the CIR factor's volatility is the constant sigma / 2,
// from x(0) = 0, and fitted to the zero-coupon curve by forward induction
// with one shift per time step. The steps may differ in length, so that the
// dates of a product (resets, payments, expiry, the current date) are grid
// times.
#ifndef QUORVEL_MOD_CIRPP1D_CIRPP1D_STDI_CIRPP1D_TREE_H
#define QUORVEL_MOD_CIRPP1D_CIRPP1D_STDI_CIRPP1D_TREE_H

#include <vector>

#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_stdi.h"

struct CirPP1dTree {
  int N = 0;
  // The grid times t_0 = 0 < t_1 < ... < t_N.
  std::vector<double> t;
  // Nodes of step i are first[i] .. first[i] + count[i] - 1 of the flat
  // arrays, in increasing y.
  std::vector<int> first, count;
  std::vector<double> y, x, r;
  // For the nodes of steps 0 .. N-1: the branch probabilities and the index
  // (within step i + 1) of the middle successor.
  std::vector<double> pu, pm, pd;
  std::vector<int> mid;
  std::vector<double> phi;

  // Builds the tree on the grid times (t[0] = 0, increasing) and fits it to
  // the curve. Returns 0, or COMPUTATION_FAILED after a message (4 k theta
  // <= sigma^2 or k dt >= 2, where the lowest level of y is not defined; a
  // successor out of its step; a grid that is not increasing),
  // MEMORY_ALLOCATION_FAILURE over the budget.
  int build(const CirPP1dInputs &m, const std::vector<double> &times, const ZCMarketData *zc);
  // The same on N equal steps over [0, S].
  int build(const CirPP1dInputs &m, double S, int N, const ZCMarketData *zc);
  double time(int i) const { return t[i]; }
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

// The grid times of a tree through the given dates (each of them in
// (0, end], in any order; the last grid time is the largest): every span
// between consecutive dates (and from 0 to the first) is cut into equal
// steps of about h, at least one. Returns 0, or COMPUTATION_FAILED after a
// message when the grid would exceed 10^7 steps or h is not positive.
int cirpp1d_tree_grid(std::vector<double> dates, double h, std::vector<double> *times);

#endif
