// Recombining lattices shared by the tree methods of BS1D_STD: backward
// induction with optional early exercise, price and delta from step 1.
#ifndef QUORVEL_MOD_BS1D_TREE_H
#define QUORVEL_MOD_BS1D_TREE_H

#include "BS1D/BS1D_STD/bs1d_std.h"

// error_msg index of a branch probability outside (0, 1).
constexpr int BS1D_NEGATIVE_PROBABILITY = 10;

// Binomial lattice of N steps whose node i of step n has the spot
// S D^(n-i) U^i, with up and down probabilities pu and pd. With
// log_levels the lattice must have D = 1/U: the payoff is then evaluated
// once per price level S U^k instead of at every node. Returns 0 or 2.
int bs1d_binomial_tree(const Bs1dInputs &in, int N, double U, double D, double pu, double pd,
                       bool log_levels, double *price, double *delta);

// Trinomial lattice whose node j (0..2n) of step n has the spot
// S m^n u^(j-n), with probabilities pu, pm, pd. With log_levels (m = 1) the
// payoff is evaluated once per level. Returns 0 or 2.
int bs1d_trinomial_tree(const Bs1dInputs &in, int N, double m, double u, double pu, double pm,
                        double pd, bool log_levels, double *price, double *delta);

// Cox-Ross-Rubinstein lattice rooted two steps before time 0: price at the
// middle time-0 node, delta from the outer two. Returns 0 or 2.
int bs1d_extended_crr_tree(const Bs1dInputs &in, int N, double u, double pu, double *price,
                           double *delta);

// Initialiser of the StepNumber parameter shared by the tree methods.
#define BS1D_STEPNUMBER {"StepNumber", QUORVEL_ATLEASTTWOTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr}

#endif
