// What the nodes of a lattice or a grid in the log-spot hold for a
// one-asset payoff: the maturity value of a node whose cell holds a jump of
// the payoff, and the exercise cap of an American payoff that stays at its
// maximum from some level on (a call spread above its upper strike, a
// digital above its strike).
#ifndef QUORVEL_COMMON_MATH_LATTICE_PAYOFF_NODES_H
#define QUORVEL_COMMON_MATH_LATTICE_PAYOFF_NODES_H

#include "common/payoff.h"

// Maturity value of a node at spot s whose cell is [s_lo, s_hi]
// (s_lo <= s <= s_hi, bounds midway in the log-spot between the node and its
// neighbours): the payoff at s, except where the payoff jumps inside the
// cell, where the node holds the payoff averaged over the cell in the
// log-spot (for a digital, the rebate times the share of the cell at or
// above the strike). A jump on a node is then paid half, a jump midway
// between two nodes is paid as the payoff at the nodes pays it, so that the
// price no longer depends on where the strike falls between the nodes.
double payoff_cell_value(NumFunc_1 *f, double s, double s_lo, double s_hi);

// True when the payoff jumps (a digital with a non-zero rebate); only then
// does payoff_cell_value differ from the payoff at the node.
bool payoff_has_jump(const NumFunc_1 *f);

// The exercise cap of an American payoff: a level from which the payoff
// stays at its maximum, so that exercising there at once is optimal when
// the interest rate r is not negative (no later payment can be larger).
// A call spread has it at its upper strike (value: the difference of the
// strikes), a digital at its strike (value: the rebate). Returns false for
// every other payoff, a negative rate or a cap of no value.
struct PayoffCap {
  double level;  // spot of the cap
  double value;  // payoff at and above it
};
bool payoff_exercise_cap(NumFunc_1 *f, double r, PayoffCap *cap);

// The cap on a lattice or grid whose nodes miss it: a node below the cap
// from which the next time level reaches a node at or above it is
// exercised there, late, and its value is low by a first-order amount.
// payoff_cap_row treats the cap as the boundary it is on one time level of
// nodes at spots s0 ratio^i, i = 0..n (ratio > 1), with values v: the nodes
// below the cap whose reach (spot times `reach`, the largest factor from a
// node to a node it depends on) is at or above it are set on the straight
// line, in the log-spot, from the highest node of the row that does not
// reach the cap to the cap's value at the cap. Nothing changes when every
// node below the cap reaches it.
void payoff_cap_row(double *v, int n, double s0, double ratio, double reach, const PayoffCap &cap);

// The same line for one node at spot s (below the cap), drawn from a lower
// node at spot s1 with value v1.
double payoff_cap_line(double s1, double v1, double s, const PayoffCap &cap);

#endif
