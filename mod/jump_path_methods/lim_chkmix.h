// The consistency checks shared by the pricings of the jump models: the
// model's current date against the option's maturity, and the barrier (or the
// running extremum of a lookback) at that date against the spot.
#ifndef QUORVEL_MOD_JUMP_PATH_METHODS_LIM_CHKMIX_H
#define QUORVEL_MOD_JUMP_PATH_METHODS_LIM_CHKMIX_H

#include "common/var.h"

// The number of failed checks, each with its message: the current date not
// before maturity (an equal date or a NaN fails too); a down barrier above
// the spot; an up barrier below it. opt is the option's parameters (family
// LIM).
int lim_date_barrier_chkmix(const VAR *opt, double now, double spot);

// The number of failed checks, each with its message: the current date not
// before maturity (an equal date or a NaN fails too); a running minimum above
// the spot ("Minimum greater than spot!"); a spot above the running maximum
// ("Maximum lower than spot!"). Averages are checked for the date only. opt
// is the option's parameters (family PAD).
int pad_date_extreme_chkmix(const VAR *opt, double now, double spot);

#endif
