// What the regression Monte Carlo methods for American options under Bates
// share, for the vanilla options and the American fixed-strike Asian ones:
// the checks and the problem handed to the regression kit of
// common/math/mc_regression/alfonsi_amer_mc.h (Bates paths of the Alfonsi scheme, the
// payoff, and the two regressors built from an approximate European value of
// the remaining option).
#ifndef QUORVEL_MOD_MERHES1D_MERHES1D_STD_MERHES1D_AMERMC_H
#define QUORVEL_MOD_MERHES1D_MERHES1D_STD_MERHES1D_AMERMC_H

#include "common/math/mc_regression/alfonsi_amer_mc.h"
#include "common/method_accepts.h"
#include "mod/HES1D/HES1D_PAD/hes1d_pad.h"
#include "mod/HES1D/HES1D_STD/hes1d_amermc.h"
#include "mod/MERHES1D/merhes1d.h"

// Refuses, with a message and COMPUTATION_FAILED, what the methods cannot
// run: a spot or a time to maturity that is not positive, the model values
// the Bates simulation refuses, a mean reversion that is not positive when
// the regressors come from Alos' approximation (vanilla) and the settings
// hes1d_am_check refuses; then fills the problem's model (paths from m.S),
// T and settings. Returns 0 or the error index.
int merhes1d_am_problem(const Merhes1dModelInputs &m, double T, const Hes1dAmSettings &s,
                        bool vanilla, AlfonsiAmProblem *p);

// The Asian methods' start: the averaging period of the option's "PathDep"
// must have begun ("T_0 < t_0, untreated case" and COMPUTATION_FAILED
// otherwise); then merhes1d_am_problem from the scaled spot, the Asian
// payoff and its regressors, *payoff and *season (the scaled spot and the
// effective strike the payoff holds while a run lasts).
int merhes1d_pad_am_start(const void *Opt, const void *Mod, const Hes1dAmSettings &s,
                          AlfonsiAmProblem *p, NumFunc_2 **payoff, Hes1dPadSeason *season);

// Option check of the Asian methods: 0 for "AsianCallFixedAmer" and
// "AsianPutFixedAmer", 1 otherwise.
inline constexpr QuorvelAccepts merhes1d_pad_am_option =
    quorvel_accepts({"AsianCallFixedAmer", "AsianPutFixedAmer"});

#endif
