// The hybrid-tree methods of the Bates model: the variance on the
// recombining tree of the Heston hybrid schemes, the log-price on a grid
// (finite differences) or simulated along the tree's variance paths.
#ifndef QUORVEL_MOD_MERHES1D_MERHES1D_STD_MERHES1D_HYBRID_H
#define QUORVEL_MOD_MERHES1D_MERHES1D_STD_MERHES1D_HYBRID_H

#include "common/math/lattice/hybrid_tree_mc.h"
#include "common/payoff.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"

// Parameter positions of the finite-difference method.
enum Merhes1dFdHybridParam {
  MERHES1D_FDHT_SPACE_STEP = 0,
  MERHES1D_FDHT_STEPS = 1,
  MERHES1D_FDHT_NPAR = 2
};

// Parameter positions of the Monte Carlo method.
enum Merhes1dMcHybridParam {
  MERHES1D_MCHT_STEPS = 0,
  MERHES1D_MCHT_PATHS = 1,
  MERHES1D_MCHT_GENERATOR = 2,
  MERHES1D_MCHT_CONFIDENCE = 3,
  MERHES1D_MCHT_NPAR = 4
};

// Price and delta of the call (bates.payoff->Compute == Call) or put (any
// other payoff) of maturity bates.T under the model bates.m by the hybrid tree with N >= 2 time
// steps and log-price step h > 0; american != 0 allows exercise at every tree date. r and q are
// continuous rates, vJ the variance of the log jump. Returns 0; STEP_NUMBER_TOO_SMALL for h <= 0 or
// N < 2, COMPUTATION_FAILED for a zero volatility of variance or a non-finite result,
// MEMORY_ALLOCATION_FAILURE over the memory budget (a message on each refusal; nothing written
// then).
int FdHybridTreeBates(const Merhes1dInputs &bates, int american, int N, double h, double *price,
                      double *delta);

// European price of bates.payoff(S_T) by run.paths paths of run.steps steps: the variance moves on
// the tree, the log-price is drawn conditionally on the variance path with
// Poisson numbers of Gaussian jumps per step. Writes the mean and the bounds
// of the confidence interval of the given level. Returns 0; the generator's
// status when it cannot be initialised; STEP_NUMBER_TOO_SMALL for N < 1 or
// M < 2; COMPUTATION_FAILED for a zero volatility of variance or a
// confidence outside (0, 1); MEMORY_ALLOCATION_FAILURE over the budget.
int MCHybridTree_Bates(const Merhes1dInputs &bates, const HybridTreeMcRun &run, double *price,
                       double *inf_price, double *sup_price);

#endif
