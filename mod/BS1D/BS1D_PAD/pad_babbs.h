// The lattice that the floating-strike lookback trees share: values in units
// of the spot on a main lattice of the spot (paths that keep the running
// extremum) coupled to a reflected lattice of the distance between the spot
// and its extremum (paths that have set a new one).
#ifndef QUORVEL_MOD_BS1D_BS1D_PAD_PAD_BABBS_H
#define QUORVEL_MOD_BS1D_BS1D_PAD_PAD_BABBS_H

#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

// Price and delta of a floating-strike lookback call (running minimum) when
// call is true, of a put (running maximum) otherwise, on a tree of N steps.
// Returns 0, STEP_NUMBER_TOO_SMALL for N < 2, NEGATIVE_PROBABILITY when the
// risk-neutral probability of an up move leaves (0, 1), COMPUTATION_FAILED
// for a running extremum that is not positive, or MEMORY_ALLOCATION_FAILURE.
int pad_babbs_tree(const Bs1dPadInputs &in, bool call, int N, double *price, double *delta);

#endif
