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

// The closed forms of the European floating-strike lookbacks (running
// minimum m of the call, maximum M of the put).
void floating_call_lookback(double *price, double *delta, double S, double m, double tau, double r,
                            double q, double sigma);
void floating_put_lookback(double *price, double *delta, double S, double M, double tau, double r,
                           double q, double sigma);

// The least step count of the lookback tree: the lattice's extremum misses
// the continuous one by about 0.5826 sigma sqrt(tau / N) of the spot, held
// to 5% of the European value (a floor under the American's), so N at least
// tau (0.5826 sigma S / (0.05 P))^2; 2 when the value is 0.
long long pad_babbs_min_steps(const Bs1dPadInputs &in, bool call);

#endif
