// What the regression Monte Carlo methods for American fixed-strike Asian
// options on Alfonsi paths share: the common start (clamp of the number of
// exercise dates, the averaging period's start, the checks), the path
// tables, the control features built from the Black-Scholes Asian value of
// the remaining option, and the backward Longstaff-Schwartz regression.
//
// The option is priced as the one on the average of the scaled spot
// (1 - alpha) S0 over [t, maturity] with the effective strike K - alpha A0;
// the payoff's "Strike" holds the effective strike while a run lasts (the
// caller keeps a Hes1dPadStrikeSwap). Exercise dates t_i = i h, h = tau/(m -
// 1), i = 0 .. m - 1, in the time tau = maturity - t since the current date.
#ifndef QUORVEL_MOD_HES1D_PAD_AMERMC_H
#define QUORVEL_MOD_HES1D_PAD_AMERMC_H

#include <vector>

#include "mod/HES1D/HES1D_PAD/hes1d_pad.h"
#include "mod/HES1D/HES1D_STD/hes1d_amermc.h"

struct Hes1dPadAm {
  Hes1dPadInputs in;
  Hes1dPadSeason season;
  Hes1dAmSettings s;
  double tau = 0, h = 0, disc_step = 1;  // disc_step = exp(-r h)

  // The payoff of the (scaled) spot S and average A, with the strike in
  // force.
  double payoff(double S, double A) const { return in.payoff->Compute(in.payoff->Par, S, A); }
  // Control features of the state (S, V, A) at t_i with discount factor
  // D_i: the Black-Scholes Asian price p and delta d of the remaining option
  // at the volatility sqrt((V - theta) e^(-kappa (tau - t_i)) + theta) (the
  // expected variance at maturity), x = (p D_i/S0', d D_i S sqrt(V)/S0').
  void features(double S, double V, double A, double t_i, double D_i, double x[2]) const;
  // Simulates n paths from (S0, V0) over T on `dates` dates into the tables
  // (resized to dates x n): spot, variance and the running average since the
  // start. Returns the simulator's status.
  int simulate(KovaMat *S, KovaMat *V, KovaMat *A, double S0, double V0, double T, long n,
               int dates) const;
};

// The common start: reads the settings at their positions (raising "N
// Exercise Dates" to 2 in the record when smaller), refuses an averaging
// period that begins after the current date ("T_0 < t_0, untreated case",
// COMPUTATION_FAILED) and what the simulation cannot run
// (COMPUTATION_FAILED after a message), and fills *am. Returns 0 or the
// error index.
int hes1d_pad_am_start(const void *Opt, const void *Mod, PricingMethod *met,
                       const Hes1dAmPositions &pos, Hes1dPadAm *am);

// The backward regression over n paths, drawn with the generator already
// initialised: Y receives the discounted cash flows of the exercise policy
// (n values); when coefs is not null, row i - 1 of it (dims values per row)
// receives the coefficients of date i, i = 1 .. m - 2. Returns 0 or an
// error index.
int hes1d_pad_am_backward(const Hes1dPadAm &am, long n, std::vector<double> &Y,
                          std::vector<double> *coefs);

// Option check of both methods: 0 for "AsianCallFixedAmer" and
// "AsianPutFixedAmer", 1 otherwise.
int hes1d_pad_am_option(Option *opt);

extern PricingMethod HES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_hes1d;
extern PricingMethod HES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_hes1d;

#endif
