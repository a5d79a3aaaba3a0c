// Linear finite elements of the barrier knock-out options (single and
// double limit): the discounted value in a log coordinate that moves with
// the forward, on a mesh refined toward the limits that moves with them.
#ifndef QUORVEL_MOD_BS1D_BS1D_LIM_BS1D_LIM_FEM_H
#define QUORVEL_MOD_BS1D_BS1D_LIM_BS1D_LIM_FEM_H

#include "common/catalogue.h"

enum Bs1dFemBarrier { BS1D_FEM_DOWN, BS1D_FEM_UP, BS1D_FEM_DOUBLE };

struct Bs1dFemProblem {
  Bs1dFemBarrier kind;
  double s, sigma, r, q, tau;  // spot, volatility, continuous rates, time to maturity
  NumFunc_1 *payoff;
  double rebate;      // paid when a limit is hit
  double y_lo, y_hi;  // the domain at maturity, in y = ln(S/s) - (r - q) tau
  bool american;
  double dirichlet, neumann;     // weights of the far-node condition (single limit)
  const char *method = nullptr;  // whose sizes are checked against the law (none: unchecked)
};

// Mesh of N + 1 nodes on [0, 1] for the given barrier kind and
// "Refinement" (elements next to a limit that many times shorter than
// uniform ones; 1 gives the uniform mesh).
void bs1d_fem_mesh(Bs1dFemBarrier kind, int N, double refinement, double *unit_nodes);

// Prices the option on N elements and M theta-scheme time steps. Returns
// 0, STEP_NUMBER_TOO_SMALL, COMPUTATION_FAILED (after a message for an
// undefined far-node condition, or for inputs without a mesh) or
// MEMORY_ALLOCATION_FAILURE; writes price and delta only on success. With
// a `method` the sizes are checked as the barrier grids' (refused with their
// range).
int bs1d_fem(const Bs1dFemProblem &pb, int N, int M, double theta, double refinement, double *price,
             double *delta);

#endif
