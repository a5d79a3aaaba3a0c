// Finite-difference set-up shared by the single- and double-barrier
// schemes of the one-dimensional Black-Scholes model: the value a
// knock-out holds on a limit.
#ifndef QUORVEL_MOD_BS1D_BARRIER_FD_H
#define QUORVEL_MOD_BS1D_BARRIER_FD_H

#include "common/catalogue.h"

// Value of a knock-out on a limit at `level`: the rebate; for an American
// option the larger of the rebate and the payoff there, since the holder
// can exercise at any time before the limit is reached (the value next to
// the limit tends to that number, so the obstacle stays continuous at the
// grid's or tree's end).
double bs1d_knock_out_limit_value(NumFunc_1 *payoff, bool american, double level, double rebate);

#endif
