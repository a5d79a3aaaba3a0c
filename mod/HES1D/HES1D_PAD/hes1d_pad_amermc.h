// What the regression Monte Carlo methods for American fixed-strike Asian
// options on Alfonsi paths share: the common start (clamp of the number of
// exercise dates, the averaging period's start, the checks) and the two
// regressors built from the Black-Scholes Asian value of the remaining
// option; the regressions are the kit of common/math/mc_regression/alfonsi_amer_mc.h.
//
// The option is priced as the one on the average of the scaled spot
// (1 - alpha) S0 over [t, maturity] with the effective strike K - alpha A0;
// the payoff's "Strike" holds the effective strike while a run lasts (the
// caller keeps a Hes1dPadStrikeSwap).
#ifndef QUORVEL_MOD_HES1D_HES1D_PAD_HES1D_PAD_AMERMC_H
#define QUORVEL_MOD_HES1D_HES1D_PAD_HES1D_PAD_AMERMC_H

#include "common/math/mc_regression/alfonsi_amer_mc.h"
#include "common/method_accepts.h"
#include "mod/HES1D/HES1D_PAD/hes1d_pad.h"
#include "mod/HES1D/HES1D_STD/hes1d_amermc.h"

// The regressors of the state (S, V, A) at t_i with DF_i = D, for the
// option of time to maturity T whose paths start from the spot m.S0: the
// Black-Scholes Asian price p and delta d of the remaining option at the
// volatility sqrt((V - theta) e^(-kappa (T - t_i)) + theta) (the expected
// variance at maturity), x = (p D/S0, A/S0): the value of holding on, and
// the average that the exercise value reads (the delta term d D S sqrt(V)/S0
// told the fit too little of the average, and the put's price fell as
// exercise dates were added).
void hes1d_pad_am_features(NumFunc_2 *payoff, const AlfonsiAmModel &m, double T, double t_i,
                           double S, double V, double A, double D, double x[2]);

// Fills the problem's payoff, average and regressors for the Asian payoff
// (its model, T and settings already set); the regressions take the paths
// in the money.
void hes1d_pad_am_problem(NumFunc_2 *payoff, AlfonsiAmProblem *p);

// The common start: reads the settings at their positions (raising "N
// Exercise Dates" to 2 in the record when smaller), refuses an averaging
// period that begins after the current date ("T_0 < t_0, untreated case",
// COMPUTATION_FAILED) and what the simulation cannot run
// (COMPUTATION_FAILED after a message), and fills the problem (paths from
// the scaled spot) and *season. Returns 0 or the error index.
int hes1d_pad_am_start(const void *Opt, const void *Mod, PricingMethod *met,
                       const Hes1dAmPositions &pos, AlfonsiAmProblem *p, NumFunc_2 **payoff,
                       Hes1dPadSeason *season);

// Option check of both methods: 0 for "AsianCallFixedAmer" and
// "AsianPutFixedAmer", 1 otherwise.
inline constexpr QuorvelAccepts hes1d_pad_am_option =
    quorvel_accepts({"AsianCallFixedAmer", "AsianPutFixedAmer"});

extern PricingMethod HES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_hes1d;
extern PricingMethod HES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_hes1d;

#endif
