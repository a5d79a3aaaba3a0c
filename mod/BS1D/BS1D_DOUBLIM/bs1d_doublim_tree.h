// Ritchken's trinomial tree for the double-barrier options, shared by the
// knock-out and knock-in methods.
#ifndef QUORVEL_MOD_BS1D_BS1D_DOUBLIM_BS1D_DOUBLIM_TREE_H
#define QUORVEL_MOD_BS1D_BS1D_DOUBLIM_BS1D_DOUBLIM_TREE_H

#include "common/param_binder.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim.h"

// Parameters of the two Ritchken methods. The lattice's spacing grows with
// the time step, so that 100 steps leave about eight nodes between limits
// 90 and 110 and price the default double knock-outs 10% low (first order
// in the step); 4000 steps are within 0.3% in a few hundredths of a second.
enum Bs1dDoublimRitchkenParam { DOUBLIM_TR_STEP_NUMBER, DOUBLIM_TR_LAMBDA, DOUBLIM_TR_NPAR };
inline constexpr QuorvelVarList bs1d_doublim_ritchken_params =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_ATLEASTTWOTYPE, 4000),
                  quorvel_real_var("Lambda", QUORVEL_ONETOTWOTYPE, 1.22474)});
static_assert(bs1d_doublim_ritchken_params.n == DOUBLIM_TR_NPAR);
inline constexpr auto kDoublimTrStepNumber =
    quorvel_param<int>(bs1d_doublim_ritchken_params, DOUBLIM_TR_STEP_NUMBER, "StepNumber");
inline constexpr auto kDoublimTrLambda =
    quorvel_param<double>(bs1d_doublim_ritchken_params, DOUBLIM_TR_LAMBDA, "Lambda");

// Ritchken tree with N steps between the limits read at time 0: the
// stretch is set so that the upper limit lies on a row of nodes (lambda is
// used when it is more than N steps away) and the lowest row reaches the
// lower limit by a stretched down move. Knock-outs pay the rebate at
// either limit when it is reached; knock-ins become the vanilla (American
// when the option is) and pay the rebate at maturity otherwise; a knock-in
// is not exercised before activation. Returns 0, STEP_NUMBER_TOO_SMALL
// when fewer than two steps fit below the upper limit or none above the
// lower one (or N < 2), NEGATIVE_PROBABILITY, COMPUTATION_FAILED for a
// spot outside the limits or no volatility or time, or
// MEMORY_ALLOCATION_FAILURE; writes price and delta only on success.
int bs1d_doublim_ritchken(const Bs1dDoublimInputs &in, int N, double lambda, bool knock_in,
                          double *price, double *delta);

#endif
